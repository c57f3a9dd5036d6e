/*
 * Builds the list of skills a card brings and answers questions about it: levels, upgrades,
 * transformation and which deck slots the card may take. SetSkills fills skillIDs and skillLVs,
 * GiveSkill extends them, and most queries read them by position. The two lists run in parallel,
 * so any change must touch both. UpdateBasicInfo calls SetSkills, and until then the lists do not
 * reflect the card's own skill levels.
 */
#include "battle/model/card_info.h"
#include "battle/model/tr_skill.h"
#include "data/master/master_card.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"

namespace {

const Ref<MasterSkill>& SkillRow(int id) { return MasterTable::Instance().MasterSkill[id]; }

bool IsTransformation(const Ref<MasterSkill>& skill) { return skill->CardMagic.starts_with("Transform"); }

bool TransformsItsCaster(const Ref<MasterSkill>& skill) { return IsTransformation(skill) && skill->CardTarget == "Me"; }

// A card may take another form under the red moon; lists show the one for every other day.
bool IsEverydayTransformation(const Ref<MasterSkill>& skill) {
  // "!RedMoonDay" contains "RedMoonDay" as well, so conditions of both kinds get past this line,
  // and the next one keeps only the negated kind.
  if (!Text::Contains(skill->ActivateCondition, "RedMoonDay")) return TransformsItsCaster(skill);
  return IsTransformation(skill) && Text::Contains(skill->ActivateCondition, "!RedMoonDay");
}

}  // namespace

void CardInfo::SetSkills(int trSkillIdx) {
  const Ref<MasterCard> row = GetMasterCard();
  // Looks at how many grades the row offers, not at the card's present grade. A third skill that
  // cannot be learnt gets level 0, which GetMasterSkills(true) leaves out.
  const bool canLearnThird = IsTr || row->LvLimit.Count() >= row->Skill3ReqGrade;
  // A slot that the row leaves at -1 holds the empty skill.
  skillIDs = {std::max(row->Skill1, 0), std::max(row->Skill2, 0), std::max(row->Skill3, 0)};
  skillLVs = {SkillLevel1, SkillLevel2, canLearnThird ? SkillLevel3 : 0};
  // Caps each level at its skill's MaxLv, so a stored 12 with a maximum of 10 becomes 10.
  // GetSkillLevel reads both lists, which is why they are filled first.
  for (int i = 0; i < SKILL_COUNT; ++i) skillLVs[i] = GetSkillLevel(i);
  skillCosts = {0, 0};

  const auto trSkill = IsTr ? GetTrSkill(trSkillIdx) : nullptr;
  if (!trSkill) return;
  curTrSkillIdx = trSkillIdx;
  // The transcendence skill goes after the three ordinary ones, at index 3. SkillParam1 is the
  // master skill it grants and SkillParam2 the level of that skill.
  skillIDs.Add(ToInt32(trSkill->SkillParam1));
  skillLVs.Add(ToInt32(trSkill->SkillParam2));
  skillCosts[0] = trSkill->GetCost();
}

List<Ref<MasterSkill>> CardInfo::GetMasterSkills(bool checkLevel) const {
  List<Ref<MasterSkill>> rows;
  for (int i = 0; i < skillIDs.Count(); ++i) {
    if (!checkLevel || skillLVs[i] > 0) rows.Add(SkillRow(skillIDs[i]));
  }
  return rows;
}

List<Ref<MasterSkill>> CardInfo::MasterSkills() const { return GetMasterSkills(false); }

// An index past the list gives -1, which sets a missing skill apart from an unlearnt one at 0.
int CardInfo::GetSkillLevel(int index) const {
  return index < skillLVs.Count() ? std::min(skillLVs[index], SkillRow(skillIDs[index])->MaxLv) : -1;
}

int CardInfo::GetBTSkillLevel(int index) const { return index == 0 ? BTSkill1Lv : index == 1 ? BTSkill2Lv : 0; }

void CardInfo::GiveSkill(const ExtraSkill& skill) {
  skillIDs.Add(skill.skillID);
  skillLVs.Add(skill.skillLevel);
}

int CardInfo::GetSkillReqGrade(int index) const {
  const Ref<MasterCard> row = GetMasterCard();
  return List<int>{row->Skill1ReqGrade, row->Skill2ReqGrade, row->Skill3ReqGrade}.GetOr(index);
}

// TrGrade is -1 until the card is transcended, so the grade that unlocks a skill allows level 1.
int CardInfo::SkillLevelAllowedByGrade(int index) const { return TrGrade + Grade - GetSkillReqGrade(index) + 2; }

bool CardInfo::IsSkillUpgradable(int index) const {
  const Ref<MasterCard> row = GetMasterCard();
  const int skillID = List<int>{row->Skill1, row->Skill2, row->Skill3}.GetOr(index);
  // An empty slot has no skill to raise, whatever the grade allows.
  if (skillID <= 0) return false;
  const int skillLevel = List<int>{SkillLevel1, SkillLevel2, SkillLevel3}[index];
  // With Grade 5, TrGrade -1 and a required grade of 3, the grade allows level 3 (-1 + 5 - 3 + 2),
  // so a skill at 2 can rise unless its MaxLv is 2.
  return skillLevel < std::min(SkillLevelAllowedByGrade(index), SkillRow(skillID)->MaxLv);
}

// The first skill with a sub-skill that transforms the caster decides the result; -1 means the
// card never transforms.
int CardInfo::GetTransformableMasterCardId() const {
  for (const int skillID : skillIDs) {
    const auto skill = MasterTable::Instance().MasterSkill.GetOr(skillID);
    if (!skill || skill->SubSkillIDs.Empty()) continue;
    const auto subSkills = skill->GetSubSkills();
    if (!subSkills.Any(TransformsItsCaster)) continue;
    // The found row is read directly, so the master data must give a skill with a red-moon form an
    // everyday form too.
    return subSkills.Find(IsEverydayTransformation)->ExtraParams["TransformCardID"].To<int>();
  }
  return -1;
}

// Returns true when the card may not stand in the slot. A myth fits anywhere, and a card that is
// not wild fits its own slot at once.
bool CardInfo::CheckInvalidCardIndex(int slot) const {
  if (tier() == MYTH_TIER) return false;
  const Ref<MasterCard> row = GetMasterCard();
  const auto ownElement = ParseEnum<CardAttribute>(row->Element);
  const auto ownJob = ParseEnum<Job>(row->Job);
  if (slot == static_cast<int>(ownElement) * JOB_COUNT + static_cast<int>(ownJob) && !IsWildCard()) return false;

  const auto slotElement = static_cast<CardAttribute>(slot / JOB_COUNT);
  const auto slotJob = static_cast<Job>(slot % JOB_COUNT);
  const bool otherElement = ownElement != CardAttribute::Wild && ownElement != slotElement;
  // A row whose job stands for a whole category matches any job here; the next line still holds it
  // to that category.
  const bool otherJob = !row->IsJobWildCard() && ownJob != slotJob;
  const bool otherCategory = ownJob <= Job::Faith && jobCatagory() != GetJobCategory(slotJob);

  // Only learnt skills can lift the limits: an element-wild skill excuses another element, a
  // job-wild skill another job or category, and a slot that differs in both needs both.
  const auto learnt = GetMasterSkills(true);
  if (otherElement && !learnt.Any(&MasterSkill::IsAtbWildSkill)) return true;
  return (otherJob || otherCategory) && !learnt.Any(&MasterSkill::IsJobWildSkill);
}
