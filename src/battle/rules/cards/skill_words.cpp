// The words that work on skills, buffs, time and summons.

#include "battle/rules/cards/card_magic.h"
#include "data/master/master_skill.h"

using namespace EngineSupport;

namespace {

constexpr int kOdinBlessSkillID = 206;

Ref<MasterSkill> SkillRow(int id) { return MasterTable::Instance().MasterSkill[id]; }

// Another skill for the same caster, at this skill's levels.
Ref<Skill> Cast(const CardMagicStep& step, const Ref<MasterSkill>& row, bool copied) {
  return New<Skill>(step.State(), row, step.Caster(), step.skill->level, copied, step.skill->btSkillLevel);
}

// Activates the skill whose row is P1, P2 times over, and gathers the results in one message that
// joins the parent at the end. RepeatSkillCheckCondition runs through here too and is told apart
// by its word.
WordResult RepeatSkill(const CardMagicStep& step) {
  // Held until the method returns, so it spans the activations below, which may themselves lead
  // back to this word.
  const GameMaster::DepthGuard guard(step.master);
  const auto row = SkillRow(ToInt32(step.P1()));
  // Read once, so the rounds can't change their own number. A fraction adds a round: 2.5 runs
  // rounds 0, 1 and 2.
  const double repeats = step.P2();
  const auto message = step.master.NewMessage(MessageType::RepeatSkillReady);
  // Starts from what happened on earlier targets, so one success there keeps this target from
  // counting as a failure.
  bool applied = step.appliedBefore;
  for (int round = 0; round < repeats; ++round) {
    CheckRound(round);
    // Asked again in each round, because the round before may have changed the answer. A refusal
    // skips that round and not the ones after it.
    if (step.WordHas("CheckCondition") && !step.master.CheckActivateCondition(row, step.Caster(), step.skill->Copied))
      continue;
    // The |= operator has no short circuit, so the skill is activated even when an earlier round
    // has already succeeded.
    applied |= step.master.ActivateSkill(Cast(step, row, step.skill->Copied), message);
  }
  // On failure the RepeatSkillReady message itself is dropped and its children move straight to
  // the parent.
  if (!applied) {
    // What a repetition that failed on a later target did to the earlier ones is told all the same.
    for (const Ref<GameMessage>& done : message->children) step.parent->Add(done);
    return WordResult::Failed;
  }
  step.parent->Add(message);
  return WordResult::Done;
}

WordResult ActivateByChance(const CardMagicStep& step) {
  const GameMaster::DepthGuard guard(step.master);
  const auto skillID = step.Extra("ActivateSkillID");
  if (!skillID) return WordResult::Failed;
  // The draw comes after the check for a skill ID, so a skill without one uses up no random
  // number. With P2 = 0.3 a draw of 0.25 or exactly 0.3 goes on, and 0.31 fails.
  if (const double draw = step.master.RandomValue(); draw > step.P2()) return WordResult::Failed;
  step.master.ActivateSkill(Cast(step, SkillRow(skillID->To<int>()), step.skill->Copied), step.parent);
  return WordResult::Done;
}

// Picks the source card's slots by the TargetSkill word: one slot by its Index, or the leader
// skills. Another word, or Index without a number, gives an empty list, which CopySkill treats as
// nothing found. Slots at level 0 are dropped in either case.
List<Ref<SkillMetaData>> SlotsToCopy(const CardMagicStep& step, const Ref<CardInfoInBattle>& source) {
  const std::string choice = step.Extra("TargetSkill").value_or(Value()).ToString();
  List<Ref<SkillMetaData>> slots;
  if (const auto index = step.Extra("Index"); choice == "Index" && index) {
    if (const auto slot = source->SkillMetaDatas.GetOr(index->To<int>())) slots.Add(slot);
  } else if (choice == "LeaderSkill") {
    slots = source->SkillMetaDatas.Where([](const auto& slot) { return slot->GetMasterSkill()->LeaderSkill; });
  }
  return slots.Where([](const auto& slot) { return slot->Level > 0; });
}

WordResult CopySkill(const CardMagicStep& step) {
  // Both parameters are read in statements of their own, because C++ leaves the order in which a
  // call's arguments are evaluated open.
  const double param1 = step.P1();
  const double param2 = step.P2();
  const List<int> sources =
      step.master.GetTargetCards(step.State(), step.Caster(), step.skill->masterSkillID, param1, param2,
                                 step.Extra("CopyTargetCard").value_or(Value()).ToString());
  // Earlier copies go before the new ones are looked up, so a failed copy still leaves the target
  // without them. Slots of this very skill are spared, or a copied CopyCardSkill would remove
  // itself.
  RemoveCopiedSlots(step.target, step.skill->masterSkillID);
  List<Ref<SkillMetaData>> slots;
  for (const auto& source : CardsOf(step.master, sources)) slots.AddRange(SlotsToCopy(step, source));
  if (slots.Empty()) return WordResult::Failed;

  // The new slots are marked Copied, which is how RemoveCopiedSlots finds them later.
  for (const auto& slot : slots)
    step.target->GiveSKill(slot->MasterSkillID, slot->Level, -1, slot->BTSkillLevel)->Copied = true;
  step.parent->Add(step.master, MessageType::UpdateCardSkill)->Numbers(step.target->ID)->Show("CardInfo", step.target);
  return WordResult::Done;
}

void ClearCopiedSkills(const CardMagicStep& step) { RemoveCopiedSlots(step.target); }

// Gives the target a slot for the skill and returns a lasting instance of it, not yet attached.
Ref<Skill> Bestow(const CardMagicStep& step, int skillID) {
  step.master.GiveCardSkill(step.target, skillID, step.skill->level, nullptr, step.skill->btSkillLevel);
  const auto gift = Cast(step, SkillRow(skillID), false);
  gift->permanent = true;
  // The skill keeps the original caster, but the target becomes its owner and its affected card.
  gift->OwnerCardID = step.target->ID;
  gift->affectedCardIds.Add(step.target->ID);
  return gift;
}

void GiveSkill(const CardMagicStep& step) {
  const auto gift = Bestow(step, step.OwnExtra("GiveSkillID").To<int>());
  // The gift's own word may turn these flags on; the |= leaves a flag that is already set alone.
  gift->untilUsed |= Text::Contains(gift->CardMagic, "UntilUsed");
  gift->whileNextAppear |= Text::Contains(gift->CardMagic, "WhileNextAppear");
  // The gift takes the giving skill's parameters as they work out now, in place of those from its
  // own row.
  gift->Param1 = step.P1();
  gift->Param2 = step.P2();
  step.State()->User->GiveSkillInEffect(*step.target, gift);
}

// Unlike GiveSkill, this leaves the blessing's own parameters and flags as its row made them.
void OdinBless(const CardMagicStep& step) {
  const auto blessing = Bestow(step, kOdinBlessSkillID);
  step.State()->User->GiveSkillInEffect(*step.target, blessing);
  step.Report(MessageType::OdinBless)->Card(step.skill->CasterCardID)->Show("BuffedCard", step.target);
}

void RemoveSkill(const CardMagicStep& step) {
  step.target->RemoveSkill(ToInt32(step.P1()));
  const double skillID = step.P1();
  // Removing the slot and dropping the skills already held are two steps, and both go by the same
  // ID.
  DropSkills(step.target, [&](const Ref<Skill>& held) { return held->masterSkillID == skillID; });
}

// Only the request: the engine rewinds once the action is over.
void TimeTravel(const CardMagicStep& step) {
  const auto message =
      step.Report(MessageType::TimeTravel)->Card(step.skill->CasterCardID)->Numbers(ToInt32(step.P1()));
  if (const auto removed = step.Extra("RemoveSkillIDs")) message->ExtraIntParams = removed->To<List<int>>();
  if (const auto hold = step.Extra("HoldCasterCard")) message->Set("HoldCasterCard", hold->To<bool>());
  const auto user = step.master.User();
  // Hit points of 0 or less are lifted to 1; a higher value stays as it is.
  user->currentHP = std::max<int64_t>(user->currentHP, 1);
}

void RemoveBuffs(const CardMagicStep& step, const List<Ref<UserBuff>>& buffs) {
  step.master.User()->userBuffList.RemoveAll([&](const Ref<UserBuff>& buff) { return buffs.Contains(buff); });
}

void RemoveRandomDebuff(const CardMagicStep& step) {
  // The pool is a list of its own. Drawing takes buffs out of it, so none is chosen twice, and the
  // player's list stays whole until RemoveBuffs. With P1 = 3 and two debuffs in the pool, the loop
  // ends after two draws.
  auto pool =
      step.master.User()->userBuffList.Where([](const auto& buff) { return buff->fromEnemy && buff->isDebuff; });
  List<Ref<UserBuff>> chosen;
  while (chosen.Count() < step.P1() && !pool.Empty())
    chosen.Add(pool.RemoveAt(step.master.RandomRange(0, pool.Count())));
  RemoveBuffs(step, chosen);
  step.parent->Add(step.master.UpdateUserBuff(false, false));
}

// Removes up to P1 random buffs of the kind asked for. Each candidate gets a random number, and
// sorting by it shuffles them, so taking from the front is a random choice without repeats.
WordResult RemoveUserBuff(const CardMagicStep& step) {
  using Drawn = std::pair<double, Ref<UserBuff>>;
  const std::string kind = step.OwnExtra("RemoveType").ToString();
  List<Drawn> drawn;
  for (const auto& buff : step.master.User()->userBuffList) {
    // Buffs with a lifeTime of -1 and half-turn buffs can't be chosen, whatever the kind.
    if (buff->lifeTime == -1 || buff->isHalfTurnBuff) continue;
    // TargetSkillID is read for the SkillID kind alone. A kind that is neither of the two matches
    // nothing, and the word fails.
    if (kind == "FromEnemy" ? buff->fromEnemy
                            : kind == "SkillID" && buff->skillID == step.OwnExtra("TargetSkillID").To<int>()) {
      drawn.Add({step.master.RandomValue(), buff});
    }
  }
  drawn.SortBy(&Drawn::first);
  const auto chosen = drawn.Take(ToInt32(step.P1())).Select(&Drawn::second);
  // Stored before the check for an empty choice, so a failed removal writes 0 over the count of an
  // earlier one.
  if (step.Extra("SetSkillExtraValue") == Value("RemoveCount"))
    step.target->Set(&CardInfoInBattle::SkillExtraValue, chosen.Count());
  if (chosen.Empty()) return WordResult::Failed;
  RemoveBuffs(step, chosen);
  step.parent->Add(step.master.MakeUserBuffPacket());
  return WordResult::Done;
}

WordResult SummonMonster(const CardMagicStep& step) {
  return step.parent->Add(step.master.SummonMonster(step.skill)) ? WordResult::Done : WordResult::Failed;
}

}  // namespace

void RemoveCopiedSlots(const Ref<CardInfoInBattle>& card, int keptSkillID) {
  // Runs from the last slot down, so that a removal doesn't shift slots still to be visited. Going
  // upwards, removing slot 0 would move slot 1 into its place and the loop would pass it by.
  for (int slot = card->SkillMetaDatas.Count() - 1; slot >= 0; --slot) {
    const auto held = card->SkillMetaDatas[slot];
    if (held->Copied && held->MasterSkillID != keptSkillID) card->RemoveSkillByIndex(slot);
  }
}

CardMagicWords SkillWords() {
  return {
      {"CopyCardSkill", CopySkill},
      {"ClearCopiedSkill", Always<ClearCopiedSkills>},
      {"GiveSkill", Always<GiveSkill>},
      {"RemoveSkill", Always<RemoveSkill>},
      {"OdinBless", Always<OdinBless>},
      {"RepeatSkill", RepeatSkill},
      {"RepeatSkillCheckCondition", RepeatSkill},
      {"ActivateSkillByChance", ActivateByChance},
      {"TimeTravel", Always<TimeTravel>},
      {"RemoveRandomDebuff", Always<RemoveRandomDebuff>},
      {"RemoveUserBuff", RemoveUserBuff},
      {"SummonMonster", SummonMonster},
  };
}
