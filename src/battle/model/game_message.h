#pragma once

#include <new>

#include "base/base.h"
#include "battle/model/cc_clonable.h"
#include "battle/model/message_type.h"
#include "battle/model/message_values.h"

struct BattleSnapShot;
struct GameMaster;

// One step of what an action did. The engine answers each action with a tree of these and the view plays it in order.
// The view plays long after the engine has moved on, so a message carries clones of what it shows.
//
//   parent->Add(master, MessageType::Heal)->Card(card->ID)->Set("Recover", amount);
//   int64_t amount = message->GetInt64("Recover");
//
// The few values that the rules read back from their own messages are kept in fields of their own, under a
// `RuleValue`, and are found in Params under its name as well. A replay that no screen watches keeps nothing else.
//
//   hit->Set(RuleValue::Damage, damage);
//   if (hit->Has(RuleValue::Damage)) gain = hit->Get(RuleValue::Damage);
enum class RuleValue : uint8_t {
  Damage,
  RealDamage,
  DamageOnHealth,
  RealRecover,
  DamageType,
  Atb,
  MonID,
  IsDodge,
  Missed,
  Dodge,
  DamagedByMonster,
};

struct GameMessage : Object {
  static constexpr int kRuleValues = static_cast<int>(RuleValue::DamagedByMonster) + 1;
  static std::string_view NameOf(RuleValue key);  // its name in Params: "Damage", "IsDodge"

  MessageValues Params;
  MessageType Type = MessageType::General;
  int Param1 = 0;
  int Param2 = 0;
  // Rises in creation order across all the engines of the process, so a replay gives other ids. Only a screen reads
  // it: a message of an engine that no screen watches takes none and keeps 0.
  int ID = 0;           // [no-digest]
  int ActionIndex = 0;  // the length of the action log when the message was made
  List<Ref<GameMessage>> children;
  int CardID = 0;
  int TargetMonID = 0;
  bool Crit = false;
  int ActorID = 0;  // the monster, component, artifact or pop-up box that acts
  List<int> ExtraIntParams;

  explicit GameMessage(MessageType type = MessageType::General);  // outside any battle
  explicit GameMessage(const GameMaster& master, MessageType type = MessageType::General);
  explicit GameMessage(const Ref<BattleSnapShot>& battleStatus, MessageType type = MessageType::General);

  // An action makes and frees some hundred messages together: they are cut side by side from a piece of their
  // thread's (`TreeBlocks`).
  static void* operator new(size_t size) { return TreeBlocks::Take(size); }
  static void operator delete(GameMessage* message, std::destroying_delete_t, size_t size) noexcept;
  // The leaf that an engine no screen watches hands out for every leaf: it shows nothing, so it takes no values, and
  // it lasts as long as the engine. It is made apart from the steps' pieces, each of which it would keep from being
  // given back.
  static Ref<GameMessage> UnwatchedLeaf();

  // Building the tree. Both return the child. Under a leaf that only the screen reads nothing is added (ArgumentError).
  Ref<GameMessage> Add(const Ref<GameMessage>& child);  // an empty one is left out, and an unwatched leaf
  Ref<GameMessage> Add(const GameMaster& master, MessageType type = MessageType::General);

  // Filling in. All return this message. In a replay that no screen watches, Set keeps nothing: what the rules read
  // goes under a `RuleValue` (setting one by its name throws ArgumentError).
  Ref<GameMessage> Set(const MessageKey& key, Value value);
  template <class T>  // a text, list or record is made a Value only where a screen watches
    requires(!std::is_arithmetic_v<std::remove_cvref_t<T>> && !std::is_enum_v<std::remove_cvref_t<T>> &&
             !std::is_same_v<std::remove_cvref_t<T>, Value>)
  [[gnu::always_inline]] Ref<GameMessage> Set(const MessageKey& key, T&& value) {
    return shown_ ? Set(key, Value(std::forward<T>(value))) : Ref<GameMessage>(this);
  }
  template <class T>
    requires std::integral<T> || std::is_enum_v<T>
  [[gnu::always_inline]] Ref<GameMessage> Set(RuleValue key, T value) {
    if (leaf_) ThrowReadLeaf();
    kept_[static_cast<int>(key)] = static_cast<int64_t>(value);
    keptMask_ |= KeptBit(key);
    if (shown_) Put(KeyOf(key), value);
    return this;
  }
  // A number under a rule's name that only the screen reads from this message, as a leaf's: shown where a screen
  // watches and kept for no rule, so that a rule asking for it finds it missing whether a screen watches or not.
  template <class T>
    requires std::integral<T> || std::is_enum_v<T>
  Ref<GameMessage> Show(RuleValue key, T value) {
    if (shown_) Put(KeyOf(key), value);
    return this;
  }
  // For what only the screen reads: a replay that no screen watches neither makes nor keeps it. The engine may read
  // nothing that these set, and making the value may draw no number and take no id.
  template <class F>
  Ref<GameMessage> SetShown(const MessageKey& key, F make) {
    if (shown_) Set(key, make());
    return this;
  }
  template <class T>
  Ref<GameMessage> Show(const MessageKey& key, const Ref<T>& record) {  // a clone of the record as it is now
    return SetShown(key, [&] { return Clone(record); });
  }
  // A clone of a record that the rules read back by its name, such as the monster that a duel passes to the other
  // side: kept whether a screen watches or not.
  template <class T>
  Ref<GameMessage> Keep(const MessageKey& key, const Ref<T>& record) {
    if (leaf_) ThrowReadLeaf();
    Put(key, Value(Clone(record)));
    return this;
  }
  template <class T>
  Ref<GameMessage> ShowAll(const MessageKey& key, const List<Ref<T>>& records) {
    return SetShown(key, [&] { return CloneAll(records); });
  }
  // False in a replay that no screen watches.
  bool Shown() const { return shown_; }
  // How many messages of the type TimeTravel the process has made so far, on every thread: an engine that has seen
  // the count stand still since it began need not search its trees for one.
  static uint64_t TimeTravelsMade();
  Ref<GameMessage> Card(int cardID);
  Ref<GameMessage> Target(int monsterID);
  Ref<GameMessage> Actor(int actorID);
  Ref<GameMessage> Numbers(int param1, int param2 = 0);

  // Reading what the rules keep: the number (a flag is 0 or 1). Without a fallback a missing key throws KeyError.
  bool Has(RuleValue key) const { return (keptMask_ & KeptBit(key)) != 0; }
  int64_t Get(RuleValue key) const;
  int64_t Get(RuleValue key, int64_t fallback) const { return Has(key) ? kept_[static_cast<int>(key)] : fallback; }
  bool GetBool(RuleValue key) const { return Get(key, 0) != 0; }  // a missing flag is false

  // Reading what the screen is shown: only where one watches (reading it in a replay throws ArgumentError, unless it
  // was kept with Keep). Any kind of number or enumeration serves as any other. Without a fallback a missing key
  // throws.
  bool Has(const MessageKey& key) const;
  const Value& Get(const MessageKey& key) const;
  template <class T>
  T Get(const MessageKey& key) const {  // Get<Ref<MonsterInfo>>("MonsterInfo"), Get<List<int>>("Order")
    return Get(key).As<T>();
  }
  template <class T>
  T Get(const MessageKey& key, T fallback) const {
    return Has(key) ? Get<T>(key) : fallback;
  }
  int GetInt(const MessageKey& key) const;
  int GetInt(const MessageKey& key, int fallback) const;
  int64_t GetInt64(const MessageKey& key) const;
  int64_t GetInt64(const MessageKey& key, int64_t fallback) const;
  double GetDouble(const MessageKey& key) const;
  double GetDouble(const MessageKey& key, double fallback) const;
  float GetFloat(const MessageKey& key) const;
  float GetFloat(const MessageKey& key, float fallback) const;
  std::string GetString(const MessageKey& key) const;
  std::string GetString(const MessageKey& key, const std::string& fallback) const;
  bool GetBool(const MessageKey& key) const;  // a missing flag is false

  // The rules' one way of asking a message's type, in a tree they walk or in a message they are handed: only a type
  // that `RulesReadBack` lists may be asked (any other throws ArgumentError), since where no screen watches the
  // others may not have been made.
  bool Is(MessageType type) const {
    if (!RulesReadBack(type)) ThrowNotReadBack(type);
    return Type == type;
  }
  // For a walk that asks every message for several types at once: false for a type that no rule reads back, which
  // the walk then passes by as if it were not there.
  bool ReadBack() const { return RulesReadBack(Type); }

  // Searching the tree below and including this message, in the order of play.
  Ref<GameMessage> Find(MessageType type);  // empty when there is none
  List<Ref<GameMessage>> FindAll(MessageType type);

  // The tree as indented lines, for logs and failing tests.
  std::string Describe() const;

 private:
  friend struct GameMaster;  // makes the leaves that only the screen reads (`ScreenMessage`)

  static constexpr uint16_t KeptBit(RuleValue key) { return static_cast<uint16_t>(1u << static_cast<int>(key)); }
  static_assert(kRuleValues <= 16);
  static const MessageKey& KeyOf(RuleValue key);
  void RequireShown(const MessageKey& key) const;
  void Put(const MessageKey& key, Value value);
  [[noreturn]] void ThrowReadLeaf() const;
  [[noreturn]] static void ThrowNotReadBack(MessageType type);

  // A message's own constructor, which takes an id only where a screen may watch.
  GameMessage(MessageType type, bool shown, int actionIndex);

  bool shown_ = true;
  bool leaf_ = false;
  bool apart_ = false;  // its memory is the general allocator's
  uint16_t keptMask_ = 0;
  // Read only under its bit in keptMask_, so it is written only where a value is set: most messages keep none, and
  // the last line of the message then stays untouched.
  int64_t kept_[kRuleValues];
};
