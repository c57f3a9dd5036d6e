/*
 * Builds, fills, reads and searches the message trees that tell what an action did. A message
 * decides at construction whether it is shown, and that flag steers the rest: a shown one takes an
 * ID and keeps named values in Params, while an unshown one drops what Set is given and refuses to
 * read names it does not hold. Values for the rules go to a fixed array indexed by RuleValue
 * instead, so they survive either way. The ID and time travel counters are shared by all threads;
 * the trees themselves are not guarded.
 */
#include "battle/model/game_message.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"

namespace {

// KeyOf uses the RuleValue as an index here, so the names must stand in the order of the
// enumeration. The assertion below checks that each is a rule's name, not that it is in its place.
constexpr MessageKey kRuleValueNames[GameMessage::kRuleValues] = {
    "Damage", "RealDamage", "DamageOnHealth", "RealRecover", "DamageType",       "Atb",
    "MonID",  "IsDodge",    "Missed",         "Dodge",       "DamagedByMonster",
};
static_assert(std::ranges::all_of(kRuleValueNames, &MessageKey::NamesRuleValue),
              "RuleValue's names and MessageKey::IsRuleName agree");

// Atomic because the server replays battles on several threads.
std::atomic<int> IDMaker{0};
// Only the number matters and no other data is published through it, so relaxed order is enough.
std::atomic<uint64_t> TimeTravels{0};

// A parent is added before its children, and the search goes on below a match, so nested messages
// of the type are found too.
void CollectMessages(GameMessage& message, MessageType type, List<Ref<GameMessage>>& found) {
  if (message.Type == type) found.Add(&message);
  for (const auto& child : message.children) CollectMessages(*child, type, found);
}

// Numbers that are 0 are left out. A Heal one level down with CardID 7 and a Recover of 50 reads
// "Heal CardID=7 Recover:50" after two spaces.
void DescribeTree(const GameMessage& message, int depth, std::string& text) {
  text.append(2 * depth, ' ');
  text += EnumName(message.Type);
  const std::pair<const char*, int> numbers[] = {
      {"Param1", message.Param1},           {"Param2", message.Param2},   {"CardID", message.CardID},
      {"TargetMonID", message.TargetMonID}, {"ActorID", message.ActorID}, {"Crit", message.Crit},
  };
  for (const auto& [name, number] : numbers) {
    if (number != 0) text += Format(" {0}={1}", name, number);
  }
  for (const auto& [key, value] : message.Params) {
    // Lists of records would bury the tree.
    const std::string shown = value.IsList()  ? Format("[{0} items]", value.AsList().Count())
                              : value.IsMap() ? Format("[{0} entries]", value.AsMap().Count())
                                              : value.ToString();
    text += Format(" {0}:{1}", key.Text(), shown);
  }
  text += '\n';
  for (const auto& child : message.children) DescribeTree(*child, depth + 1, text);
}

}  // namespace

GameMessage::GameMessage(MessageType type, bool shown, int actionIndex)
    : Object(OneThread{}),
      Type(type),
      // The count is shared by every thread: an engine that no screen watches, as a room's referee, leaves it alone.
      ID(shown ? IDMaker.fetch_add(1, std::memory_order_relaxed) : 0),
      ActionIndex(actionIndex),
      shown_(shown) {
  // Counted whether the message is shown or not, since engines without a screen rely on the count
  // as well.
  if (type == MessageType::TimeTravel) TimeTravels.fetch_add(1, std::memory_order_relaxed);
}

void GameMessage::operator delete(GameMessage* message, std::destroying_delete_t, size_t size) noexcept {
  // Read before the destructor runs, as the field is gone afterwards. It decides where the memory
  // goes back to: a block from the general allocator must not be given to TreeBlocks.
  const bool apart = message->apart_;
  message->~GameMessage();
  if (apart) return ::operator delete(message, size);
  TreeBlocks::Give(message, size);
}

Ref<GameMessage> GameMessage::UnwatchedLeaf() {
  // The global operator new passes by the class's own, which would cut the leaf from a TreeBlocks
  // piece. The constructor makes an ordinary shown message, so the flags are set afterwards.
  auto* leaf = ::new (::operator new(sizeof(GameMessage))) GameMessage(MessageType::General);
  leaf->apart_ = true;
  leaf->leaf_ = true;
  leaf->shown_ = false;
  return Ref<GameMessage>(leaf, leaf);
}

uint64_t GameMessage::TimeTravelsMade() { return TimeTravels.load(std::memory_order_relaxed); }

GameMessage::GameMessage(MessageType type) : GameMessage(type, true, 0) {}

GameMessage::GameMessage(const GameMaster& master, MessageType type)
    : GameMessage(type, !master.Unwatched(), master.battleStatus->userActions.Count()) {}

// A snapshot does not tell whether a screen watches, so a message made from one counts as shown.
GameMessage::GameMessage(const Ref<BattleSnapShot>& battleStatus, MessageType type)
    : GameMessage(type, true, battleStatus->userActions.Count()) {}

Ref<GameMessage> GameMessage::Add(const Ref<GameMessage>& child) {
  if (leaf_) throw ArgumentError(Format("{0} only shows, and takes nothing under it", EnumName(Type)));
  Ref<GameMessage> added = child;  // the argument may live in `children`
  // The child is returned even when it is not attached, so that calls chained on the result go on
  // working. The unwatched leaf must stay out because the same one is handed out again and again.
  if (!added || (added->leaf_ && !added->shown_)) return added;
  // Most messages that take children take a few, and an action's and an attack's take more: room for them at once
  // spares growing the list one by one.
  constexpr int kUsualChildren = 8;
  if (children.Empty()) children.Reserve(kUsualChildren);
  children.Add(added);
  return added;
}

void GameMessage::ThrowReadLeaf() const {
  throw ArgumentError(Format("{0} only shows: a value that the rules read has no place on it", EnumName(Type)));
}

void GameMessage::ThrowNotReadBack(MessageType type) {
  throw ArgumentError(
      Format("{0} is only the screen's: a rule that finds it by its type must be listed in "
             "RulesReadBack, where no screen watches it may not have been made",
             EnumName(type)));
}

Ref<GameMessage> GameMessage::Add(const GameMaster& master, MessageType type) {
  return Add(New<GameMessage>(master, type));
}

std::string_view GameMessage::NameOf(RuleValue key) { return KeyOf(key).Text(); }

const MessageKey& GameMessage::KeyOf(RuleValue key) { return kRuleValueNames[static_cast<int>(key)]; }

int64_t GameMessage::Get(RuleValue key) const {
  // The array is not initialised, so a slot may be read only after its bit has been checked.
  if (!Has(key)) ThrowKey("missing key", NameOf(key));
  return kept_[static_cast<int>(key)];
}

void GameMessage::RequireShown(const MessageKey& key) const {
  // An unshown message may still hold a key that Keep stored, and that one may be read. For a
  // shown message a missing key passes here and is left to the caller.
  if (!shown_ && !Params.Contains(key))
    throw ArgumentError(Format("{0} reads \"{1}\", which only a watched battle keeps", EnumName(Type), key.Text()));
}

void GameMessage::Put(const MessageKey& key, Value value) { Params.Set(key, std::move(value)); }

Ref<GameMessage> GameMessage::Set(const MessageKey& key, Value value) {
  // Returns before the name is checked, so the error below can arise only on a shown message.
  if (!shown_) return this;
  // Set by its name, a value that the rules read would be lost in every replay that no screen watches.
  if (key.NamesRuleValue()) {
    throw ArgumentError(Format("\"{0}\" is read by the rules: set it as RuleValue::{0}", key.Text()));
  }
  Params.Set(key, std::move(value));
  return this;
}

// This and the three setters below write plain fields without asking whether the message is shown,
// so the values are there in an unwatched replay too.
Ref<GameMessage> GameMessage::Card(int cardID) {
  CardID = cardID;
  return this;
}

Ref<GameMessage> GameMessage::Target(int monsterID) {
  TargetMonID = monsterID;
  return this;
}

Ref<GameMessage> GameMessage::Actor(int actorID) {
  ActorID = actorID;
  return this;
}

Ref<GameMessage> GameMessage::Numbers(int param1, int param2) {
  Param1 = param1;
  Param2 = param2;
  return this;
}

bool GameMessage::Has(const MessageKey& key) const {
  // On an unshown message a missing key throws here instead of giving false. The getters with a
  // fallback go through Has, so their fallback does not help there either.
  RequireShown(key);
  return Params.Contains(key);
}

const Value& GameMessage::Get(const MessageKey& key) const {
  RequireShown(key);
  return Params[key];
}
int GameMessage::GetInt(const MessageKey& key) const { return Get<int>(key); }
int GameMessage::GetInt(const MessageKey& key, int fallback) const { return Get(key, fallback); }
int64_t GameMessage::GetInt64(const MessageKey& key) const { return Get<int64_t>(key); }
int64_t GameMessage::GetInt64(const MessageKey& key, int64_t fallback) const { return Get(key, fallback); }
double GameMessage::GetDouble(const MessageKey& key) const { return Get<double>(key); }
double GameMessage::GetDouble(const MessageKey& key, double fallback) const { return Get(key, fallback); }
float GameMessage::GetFloat(const MessageKey& key) const { return Get<float>(key); }
float GameMessage::GetFloat(const MessageKey& key, float fallback) const { return Get(key, fallback); }
bool GameMessage::GetBool(const MessageKey& key) const { return Get(key, false); }
std::string GameMessage::GetString(const MessageKey& key) const { return Get(key).ToString(); }

std::string GameMessage::GetString(const MessageKey& key, const std::string& fallback) const {
  return Has(key) ? GetString(key) : fallback;
}

Ref<GameMessage> GameMessage::Find(MessageType type) {
  // The message itself is tried first, then each child with all that lies below it before the next
  // child. An earlier branch therefore wins over a match that lies less deep in a later one.
  if (Type == type) return this;
  for (const auto& child : children) {
    if (Ref<GameMessage> found = child->Find(type)) return found;
  }
  return nullptr;
}

List<Ref<GameMessage>> GameMessage::FindAll(MessageType type) {
  List<Ref<GameMessage>> found;
  CollectMessages(*this, type, found);
  return found;
}

std::string GameMessage::Describe() const {
  std::string text;
  DescribeTree(*this, 0, text);
  return text;
}
