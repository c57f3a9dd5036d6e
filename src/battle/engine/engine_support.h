#pragma once

// What the engine's own source files share.

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/rules/artifacts/artifact.h"
#include "battle/rules/components/extra_component.h"
#include "battle/rules/monsters/monster_info.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"

namespace EngineSupport {

template <class T, class... Rest>
List<T> Concat(const List<T>& first, const Rest&... rest) {
  List<T> joined;
  joined.Reserve((first.Count() + ... + rest.Count()));  // the zones are joined many times a turn: one allocation
  auto& items = joined.Items();
  items.insert(items.end(), first.Items().begin(), first.Items().end());
  (items.insert(items.end(), rest.Items().begin(), rest.Items().end()), ...);
  return joined;
}

inline void AddToSet(List<int>& set, int id) {
  if (!set.Contains(id)) set.Add(id);
}

inline List<int> Without(List<int> ids, int id) {
  std::erase(ids.Items(), id);
  return ids;
}

// The records that are a T, subclasses included, in list order.
template <class T, class Base>
List<Ref<T>> OfKind(const List<Ref<Base>>& records) {
  List<Ref<T>> found;
  for (const Ref<Base>& record : records.Items()) {
    if (Ref<T> match = record.template As<T>()) found.Add(std::move(match));
  }
  return found;
}

// Ends some of a card's active skills. The list is replaced, so a walk that has begun goes on over the old one.
template <class Test>
void DropSkills(const Ref<CardInfoInBattle>& card, Test ends) {
  if (card->HoldsNoSkills() || !card->skills->Any(ends)) return;
  card->skills = NewSkillsInEffect(card->skills->Where([&](const Ref<Skill>& skill) { return !ends(skill); }));
}

// Ends some of the skills in effect on every card of the player's; cards that hold none since the last such walk are
// not visited.
template <class Test>
void DropSkillsOfEveryCard(BattleUser& user, Test ends) {
  if (!user.MayHoldSkillsInEffect()) return;
  bool held = false;
  for (const auto& card : user.cardinfos) {
    DropSkills(card, ends);
    held = held || !card->skills->Empty();
  }
  if (!held) user.HoldsNoSkillsInEffect();
}

[[noreturn]] void ThrowRunaway();

// Throws once a loop that master data can prolong has clearly run away.
inline void CheckRound(int round) {
  constexpr int kMaxRounds = 2000;
  if (round >= kMaxRounds) [[unlikely]]
    ThrowRunaway();
}

List<Ref<CardInfoInBattle>> CardsOf(const GameMaster& engine, const List<int>& ids);  // without the empty slots
// Puts the cards' attack and recovery back to what they are at the start of a turn. Without `skillsInEffect`, for a
// player whose cards hold none, the card's list is left unread.
void ResetCurrentStats(const Ref<BattleSnapShot>& state, const Ref<CardInfoInBattle>& card, bool skillsInEffect = true);
// Whether the player holds a buff that raises attack lastingly, which every card's reset reads.
bool HoldsLastingRaise(const BattleUser& user);
// The same reset, given what HoldsLastingRaise says now: a card that holds no skill in effect, of a player without such
// a buff, has nothing to walk and is put back at once. True when the reset walked the card's skills and buffs, whose
// numbers may have changed the player's buffs.
bool ResetCurrentStats(const Ref<BattleSnapShot>& state, const Ref<CardInfoInBattle>& card, bool skillsInEffect,
                       bool raised);
// The same for every card of the player, in their order. While the cards are at rest (BattleUser::StatsAtRest), with
// no skill in effect and no lasting raise among the buffs, each holds what its reset would write, and they are passed
// by; where the index of skills is checked against a walk, each card's reset is then checked against what it holds.
void ResetEveryCardsStats(const Ref<BattleSnapShot>& state, bool skillsInEffect);

// Fires one timing card by card, each card finishing before the next is tested.
void ActivateEach(GameMaster& engine, const List<int>& ids, SkillTiming timing, const Ref<GameMessage>& parent);
void ActivateFieldThenHand(GameMaster& engine, SkillTiming timing, const Ref<GameMessage>& parent);
// Runs the player's own skills (runes, equipment, guild) that wait for the timing.
void RunUserSkills(GameMaster& engine, std::string_view timing, const Ref<GameMessage>& parent);
void RaiseOnUntreatedMonsters(GameMaster& engine, MonsterEvent event, const Ref<GameMessage>& parent);

}  // namespace EngineSupport
