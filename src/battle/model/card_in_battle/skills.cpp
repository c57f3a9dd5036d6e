/*
 * Keeps the two kinds of skill a battle card has: the slots in SkillMetaDatas, which say what it
 * was given, and the list behind `skills`, which holds what is in effect on it. Methods that add
 * or remove slots end in SlotsChanged, which drops the answers cached in timings_; the next
 * question about timings gathers them again from the slots. The skills in effect have a cached
 * flag of their own, noSkills, lowered whenever a skill is added or the list replaced. When
 * SkillIndex::ChecksAgainstWalk() is on, cached answers are compared with the real lists and a
 * mismatch throws.
 */
#include "battle/model/card_info_in_battle.h"

#include <algorithm>

#include "base/format.h"
#include "battle/model/skill.h"
#include "battle/model/skill_index.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"

namespace {

// The slot that holds the skill, itself or as a sub-skill.
Ref<SkillMetaData> FindSlot(const CardInfoInBattle& card, int masterSkillID, bool copied) {
  return card.SkillMetaDatas.Find([&](const Ref<SkillMetaData>& slot) {
    // A sub-skill has no level of its own here: if skill 10 lists sub-skill 11, asking for 11
    // finds the slot of 10, and callers read that slot's level.
    return (slot->MasterSkillID == masterSkillID || slot->GetMasterSkill()->SubSkillIDs.Contains(masterSkillID)) &&
           slot->Copied == copied;
  });
}

List<Ref<Skill>> SkillsWithMagic(const CardInfoInBattle& card, std::string_view cardMagic) {
  return card.skills->Where([cardMagic](const Ref<Skill>& skill) { return skill->CardMagic == cardMagic; });
}

}  // namespace

Ref<SkillMetaData> CardInfoInBattle::GiveSKill(int skillID, int skillLevel, int index, int btSkillLevel) {
  // Only the upper end is limited: level 8 of a skill whose MaxLv is 5 becomes 5, while 0 stays 0.
  const int level = std::min(skillLevel, MasterTable::Instance().MasterSkill[skillID]->MaxLv);
  auto slot = New<SkillMetaData>(skillID, level, btSkillLevel);
  // An index of -1 appends; another index puts the slot there and shifts the later ones, so
  // positions read before this call may no longer fit.
  SkillMetaDatas.Insert(index == -1 ? SkillMetaDatas.Count() : index, slot);
  SlotsChanged();
  return slot;
}

void CardInfoInBattle::GiveSkill(const ExtraSkill& skill) { GiveSKill(skill.skillID, skill.skillLevel); }

void CardInfoInBattle::RemoveAllSkills() {
  SkillMetaDatas.Clear();
  SlotsChanged();
}

void CardInfoInBattle::RemoveSkill(int masterSkillID) { RemoveSkills({masterSkillID}); }

void CardInfoInBattle::RemoveSkillByIndex(int index) {
  if (!SkillMetaDatas.HasIndex(index)) return;
  SkillMetaDatas.RemoveAt(index);
  SlotsChanged();
}

// Removes every slot whose own skill is listed, duplicates and copied ones included. Unlike
// FindSlot it ignores sub-skills, so naming a sub-skill does not remove the slot that brings it.
void CardInfoInBattle::RemoveSkills(const List<int>& masterSkillIDs) {
  const int removed = SkillMetaDatas.RemoveAll(
      [&](const Ref<SkillMetaData>& slot) { return masterSkillIDs.Contains(slot->MasterSkillID); });
  // When nothing matched, the gathered timings still hold and are kept.
  if (removed > 0) SlotsChanged();
}

void CardInfoInBattle::RemoveSkillsRemovedWhenUsed() {
  const int removed =
      SkillMetaDatas.RemoveAll([&table = MasterTable::Instance().MasterSkill](const Ref<SkillMetaData>& slot) {
        return table[slot->MasterSkillID]->IsTrueExtraParam("RemoveWhenUsed");
      });
  if (removed > 0) SlotsChanged();
}

// Must follow every change to SkillMetaDatas. Without it GatheredSlots would go on answering from
// the old slots.
void CardInfoInBattle::SlotsChanged() {
  Written();
  timings_.gathered = false;
  slotsChangedAt_.mark = SkillIndex::Changed();
}

// Assignment takes a fresh mark instead of the other card's, because being assigned over counts as
// a change of this card's slots.
CardInfoInBattle::ChangeMark& CardInfoInBattle::ChangeMark::operator=(const ChangeMark&) {
  mark = SkillIndex::Changed();
  return *this;
}

List<Ref<MasterSkill>> CardInfoInBattle::GetSkills() const {
  return SkillMetaDatas.Select(&SkillMetaData::GetMasterSkill);
}

// Goes one level deep: each row is followed by its direct sub-skills, but not by theirs. A slot
// below level 1 is left out together with its sub-skills, whereas GetSkills keeps it.
List<Ref<MasterSkill>> CardInfoInBattle::GetSkillsRecursive() const {
  const auto& table = MasterTable::Instance().MasterSkill;
  List<Ref<MasterSkill>> rows;
  for (const Ref<SkillMetaData>& slot : SkillMetaDatas.Items()) {
    if (slot->Level < 1) continue;
    const Ref<MasterSkill>& row = table[slot->MasterSkillID];
    rows.Add(row);
    for (const int subSkillID : row->SubSkillIDs) rows.Add(table[subSkillID]);
  }
  return rows;
}

// Takes a position in the slots, while the overload with `copied` takes a master skill ID. A
// position past the end reads as level 0.
int CardInfoInBattle::GetSkillLevel(int index) const {
  return index < SkillMetaDatas.Count() ? SkillMetaDatas[index]->Level : 0;
}

int CardInfoInBattle::GetBTSkillLevel(int index) const {
  return index < SkillMetaDatas.Count() ? SkillMetaDatas[index]->BTSkillLevel : 0;
}

int CardInfoInBattle::GetSkillLevel(int masterSkillID, bool copied) const {
  const auto slot = FindSlot(*this, masterSkillID, copied);
  return slot ? slot->Level : 0;
}

int CardInfoInBattle::GetBTSkillLevel(int masterSkillID, bool copied) const {
  const auto slot = FindSlot(*this, masterSkillID, copied);
  return slot ? slot->BTSkillLevel : 0;
}

namespace {

bool HasTiming(const std::vector<std::string>& timings, std::string_view timing) {
  return std::ranges::any_of(timings, [timing](const std::string& each) { return each == timing; });
}

}  // namespace

const CardInfoInBattle::Timings& CardInfoInBattle::GatheredSlots() const {
  if (!timings_.gathered) {
    Timings& timings = timings_.timings = GatherTimings();
    static_assert(SkillIndex::kMaxKeys < Timings::kNotInPlace);
    // The keys are a faster form of the texts, used only if every timing fits and has a nonzero
    // key. Otherwise timings.keys is left as GatherTimings returned it, and the texts remain the
    // full record.
    if (timings.each.size() <= timings.keys.size()) {
      std::array<uint16_t, std::tuple_size_v<decltype(timings.keys)>> keys{};
      bool numbered = true;
      for (size_t at = 0; numbered && at < timings.each.size(); ++at) {
        keys[at] = static_cast<uint16_t>(SkillIndex::KeyOf(timings.each[at]));
        numbered = keys[at] != 0;
      }
      if (numbered) timings.keys = keys;
    }
    timings_.gathered = true;
  }
  return timings_.timings;
}

bool CardInfoInBattle::MayFireAtAsked(SkillTiming timing) const {
  const Timings& timings = GatheredSlots();
  const auto answer = [&] {
    if (timings.any) return true;
    // Key 0 must be compared by text, since zeros also fill the unused places in keys and would
    // match there. The first place is enough to tell whether keys were stored, as the
    // static_assert keeps real keys below kNotInPlace.
    if (timing.Key() == 0 || timings.keys[0] == Timings::kNotInPlace) return HasTiming(timings.each, timing.Text());
    return std::ranges::find(timings.keys, timing.Key()) != timings.keys.end();
  };
  const bool may = answer();
  if (SkillIndex::ChecksAgainstWalk()) CheckMayFireAt(timing, may);
  return may;
}

// Gathers the timings afresh, so it notices slots that were changed without SlotsChanged.
void CardInfoInBattle::CheckMayFireAt(std::string_view timing, bool may) const {
  if (may != MayFireAtByWalk(timing)) {
    throw Error(Format("A change of card {0}'s slots went past it: at {1} it answers {2}", ID, timing, may));
  }
}

bool CardInfoInBattle::MayTakeMythPlace() const {
  const bool may = GatheredSlots().mythPlace;
  if (SkillIndex::ChecksAgainstWalk() && may != GatherTimings().mythPlace) {
    throw Error(Format("A change of card {0}'s slots went past it: it answers {1} for the myth's place", ID, may));
  }
  return may;
}

bool CardInfoInBattle::MayFireAtByWalk(std::string_view timing) const {
  const Timings walked = GatherTimings();
  return walked.any || HasTiming(walked.each, timing);
}

// Errs towards yes: `any` makes the card answer yes for every timing, so a doubtful slot costs a
// needless walk rather than a missed skill.
CardInfoInBattle::Timings CardInfoInBattle::GatherTimings() const {
  const auto& rows = MasterTable::Instance().MasterSkill;
  Timings timings;
  // So many slots are only made by a rule that repeats without end: the engine's walk stops it.
  constexpr int kMostSlots = 1000;
  timings.any = SkillMetaDatas.Count() > kMostSlots;
  for (const Ref<SkillMetaData>& slot : SkillMetaDatas.Items()) {
    // An empty slot, or one without its row, is left to the walk, which fails on it as it always has.
    const Ref<MasterSkill>* row = slot && rows.HasIndex(slot->MasterSkillID) ? &rows[slot->MasterSkillID] : nullptr;
    if (!row || !*row) {
      timings.any = timings.mythPlace = true;
      continue;
    }
    if ((*row)->CardMagic == "UseMythPlace") timings.mythPlace = true;
    if (!(*row)->SubSkillIDs.Empty()) {
      // Sub-skills are not looked up for their timings; having them is enough to set `any`.
      timings.any = true;
    } else if (!HasTiming(timings.each, (*row)->ActivateTiming)) {
      timings.each.push_back((*row)->ActivateTiming);
    }
  }
  return timings;
}

void CardInfoInBattle::ResetBaseStat() { skills->Clear(); }

void CardInfoInBattle::AddSkillInEffect(const Ref<Skill>& skill) {
  skills->Add(skill);
  // False means not known, not that skills exist; ReadsNoSkills then looks at the list.
  timings_.noSkills = false;
}

Ref<List<Ref<Skill>>> NewSkillsInEffect(List<Ref<Skill>> skills) {
  return NewOnOneThread<List<Ref<Skill>>>(std::move(skills));
}

void CardInfoInBattle::SetSkillsInEffect(Ref<List<Ref<Skill>>> list) {
  skills = std::move(list);
  timings_.noSkills = false;
}

bool CardInfoInBattle::ReadsNoSkills() const {
  if (timings_.noSkills) {
    if (SkillIndex::ChecksAgainstWalk() && !skills->Empty()) {
      throw Error(
          Format("A skill took effect past the card: card {0} holds {1}", ID, skills->First()->CardMagic.str()));
    }
    return true;
  }
  // Only an empty list is remembered. While the card holds skills, each call looks again, so
  // emptying the list needs no notice.
  timings_.noSkills = skills->Empty();
  return timings_.noSkills;
}

bool CardInfoInBattle::HasSkill(std::string_view cardMagic, int casterMasterID) const {
  if (HoldsNoSkills()) return false;
  return std::ranges::any_of(skills->Items(), [&](const Ref<Skill>& skill) {
    // A negative casterMasterID accepts a skill from any caster.
    return skill->CardMagic == cardMagic && (casterMasterID < 0 || skill->CasterCardMasterID == casterMasterID);
  });
}

// Looks at the skills in effect and at the slots, but not at the slots' sub-skills.
bool CardInfoInBattle::HasSkill(int masterSkillID) const {
  return skills->Any([=](const Ref<Skill>& skill) { return skill->masterSkillID == masterSkillID; }) ||
         SkillMetaDatas.Any([=](const Ref<SkillMetaData>& slot) { return slot->MasterSkillID == masterSkillID; });
}

List<double> CardInfoInBattle::GetSkillParam1(const Ref<BattleSnapShot>& battleStatus,
                                              std::string_view cardMagic) const {
  return SkillsWithMagic(*this, cardMagic).Select([&](const Ref<Skill>& skill) {
    return skill->GetParam1(battleStatus);
  });
}

List<double> CardInfoInBattle::GetSkillParam2(const Ref<BattleSnapShot>& battleStatus,
                                              std::string_view cardMagic) const {
  return SkillsWithMagic(*this, cardMagic).Select([&](const Ref<Skill>& skill) {
    return skill->GetParam2(battleStatus);
  });
}

List<Ref<Skill>> CardInfoInBattle::GetIncreaseParamSkills(std::string_view cardMagicPrefix, int targetSkillID) const {
  List<Ref<Skill>> raising;
  for (const Ref<Skill>& skill : skills->Items()) {
    if (skill->CardMagic.starts_with(cardMagicPrefix) && Skill::RaisesParamsOf(skill->ExtraParams, targetSkillID)) {
      raising.Add(skill);
    }
  }
  return raising;
}

bool CardInfoInBattle::noAttack() const { return skills->Any(&Skill::NoAttack); }

bool CardInfoInBattle::noHeal() const { return skills->Any(&Skill::NoHeal); }

bool CardInfoInBattle::IsArmorPierce() const { return HasSkill("ArmorPierce"); }

CardInfoInBattle::AttackType CardInfoInBattle::GetAttackType() const {
  return HasSkill("MassAttack") ? AttackType::Mass : AttackType::Single;
}
