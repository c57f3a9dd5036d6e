#pragma once

// What the source files of the card-skill interpreter share.

#include "battle/engine/engine_support.h"

enum class WordResult {
  Done,
  Skipped,  // this target does not count, but the others are still visited
  Failed,   // the whole skill stops; what it already did stays
};

// A skill's card word at work on one of its targets.
struct CardMagicStep {  // [no-reflect]
  GameMaster& master;
  Ref<Skill> skill;
  Ref<GameMessage> parent;
  Ref<CardInfoInBattle> target;
  Ref<Skill> attached;  // the frozen copy of the skill that the target has just received
  int targetIndex;
  int targetCount;
  bool appliedBefore;  // an earlier target was done

  Ref<BattleSnapShot> State() const { return master.battleStatus; }
  Ref<CardInfoInBattle> Caster() const { return skill->getCaster(State()); }
  bool WordHas(std::string_view part) const { return Text::Contains(skill->CardMagic, part); }
  bool TargetIsInBattle() const { return master.GetBCB(target->ID) != nullptr; }

  // Worked out anew at each call, since a word may change what they depend on.
  double P1() const { return skill->GetParam1(State()); }
  double P2() const { return skill->GetParam2(State()); }

  // Extra parameters. Another skill of the owner may override the first two; never OwnExtra, which must exist.
  std::optional<Value> Extra(std::string_view key) const { return skill->FindExtraParam(State(), key); }
  bool Flag(std::string_view key) const { return skill->GetBooleanExtraParam(State(), key); }
  Value OwnExtra(std::string_view key) const { return skill->ExtraParams[key]; }

  // Appends a message about the target.
  Ref<GameMessage> Report(MessageType type) const { return parent->Add(master, type)->Card(target->ID); }
  // An attack outside the turn's order.
  Ref<GameMessage> ForceAttack(int cardID, bool useMultiplier = true, bool ignoreDie = false) const;
};

using CardMagicWord = WordResult (*)(const CardMagicStep& step);
using CardMagicWords = Map<std::string, CardMagicWord>;

// Each family's words. One that ends in "*" matches by its beginning.
CardMagicWords StatWords();
CardMagicWords IdentityWords();
CardMagicWords AttackWords();
CardMagicWords MovementWords();
CardMagicWords CreationWords();
CardMagicWords SkillWords();
CardMagicWords PresentationWords();

// For the words that cannot fail or skip.
template <void (*effect)(const CardMagicStep&)>
WordResult Always(const CardMagicStep& step) {
  effect(step);
  return WordResult::Done;
}

// A monster that stops every blow aimed at the whole stage; empty when there is none, or it cannot act.
Ref<MonsterInfo> FindExplosionBlocker(const List<Ref<MonsterInfo>>& monsters);

// Removes the skill slots that the card took over from other cards, except those of one skill.
void RemoveCopiedSlots(const Ref<CardInfoInBattle>& card, int keptSkillID = -1);
