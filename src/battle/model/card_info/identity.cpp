/*
 * Answers what a card is: its level and grade, master row, element, job, cost and place in a
 * sorted list. Normal and transcended progress lie in separate fields, and the getters and setters
 * here pick between them by IsTr, so IsTr must be settled before a level or grade is set. Element
 * and job come from cardIndex while the card has one, and from its own fields otherwise.
 */
#include "battle/model/card_info.h"
#include "battle/model/tr_skill.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"

namespace {

// The part of the cost that plus enchants have bought off a hero or a legend.
int PlusDiscount(const MasterCard& row, int plus) {
  constexpr int kHeroTier = 2;
  constexpr int kLegendTier = 3;
  constexpr int kLargestDiscount = 5;
  const Ref<ConstValue> tunables = MasterTable::Const();
  if (!tunables->PlusToCost || (row.Tier != kHeroTier && row.Tier != kLegendTier)) return 0;
  const double ratio = row.Tier == kHeroTier ? tunables->PlusToCostHeroRatio : tunables->PlusToCostLegendRatio;
  // The discount rounds down and stops at 5: with a ratio of 0.1, plus 35 takes off 3 and plus 80
  // still takes off 5.
  return std::min(kLargestDiscount, FloorToInt(ratio * plus));
}

}  // namespace

CardInfo::CardInfo() { ID = NOT_OWNED_ID; }

CardInfo::CardInfo(const Ref<CardInfoBase>& stored) : CardInfoBase(*stored) {
  // A borrowed card cannot grow, and the battle set-up reads the overrides from the stored record.
  BTExp = 0;
  BTCurrentExp = 0;
  TRSkillSlotStates.Clear();
  JobOverride.clear();
  AtbOverride.clear();
}

// A transcended card whose TrLevel is still 0 counts as level 1.
int CardInfo::level() const { return IsTr ? std::max(TrLevel, 1) : Level; }

// For a transcended card this also pins the normal Level at the row's maximum, so the
// untranscended side always reads as complete. SetGrade does the same with the number of level
// limits.
void CardInfo::SetLevel(int value) {
  if (IsTr) TrLevel = value;
  Level = IsTr ? GetMasterCard()->MaxLv : value;
}

int CardInfo::grade() const { return IsTr ? TrGrade : Grade; }

void CardInfo::SetGrade(int value) {
  if (IsTr) TrGrade = value;
  Grade = IsTr ? GetMasterCard()->LvLimit.Count() : value;
}

int CardInfo::currentExp() const { return IsTr ? TrCurrentExp : CurrentExp; }

void CardInfo::SetCurrentExp(int value) { (IsTr ? TrCurrentExp : CurrentExp) = value; }

// Depends on the grade, so anyone who raises a card to its top level must set the grade first.
int CardInfo::maxLevel() const { return GetMasterCard()->GetMaxLv(grade()); }

Ref<MasterCard> CardInfo::GetMasterCard() const {
  // The server may know a card that this copy of the tables does not have yet.
  const auto& rows = MasterTable::Instance().MasterCard;
  return rows[MasterCardID < rows.Count() ? MasterCardID : 0];
}

// A negative MasterCardID names no row to look up, so the card carries its tier itself.
int CardInfo::tier() const { return MasterCardID < 0 ? cardTier : GetMasterCard()->Tier; }

int CardInfo::subTier() const { return GetMasterCard()->SubTier; }

int CardInfo::GetAtkCnt() const { return GetMasterCard()->AtkCnt; }

int CardInfo::GetRcvCnt() const { return GetMasterCard()->RcvCnt; }

// A cardIndex is element * JOB_COUNT + job, and -1 means the card has none. If JOB_COUNT were 12,
// index 29 would split into element 2 and job 5.
CardAttribute CardInfo::GetAtb() const {
  return cardIndex == -1 ? atb : static_cast<CardAttribute>(cardIndex / JOB_COUNT);
}

Job CardInfo::GetJob() const { return cardIndex == -1 ? job : static_cast<Job>(cardIndex % JOB_COUNT); }

JobCategory CardInfo::GetClass() const { return GetJobCategory(GetJob()); }

JobCategory CardInfo::GetJobCategory(Job job) {
  const int number = static_cast<int>(job);
  if (job < Job::Knight || job > Job::Faith) return JobCategory::Wild;
  // Below JOB_COUNT, three jobs in a row make one category, so job 4 falls in category 1. The jobs
  // from JOB_COUNT on stand for whole categories, the first of them for category 0.
  return static_cast<JobCategory>(number < JOB_COUNT ? number / 3 : number - JOB_COUNT);
}

JobCategory CardInfo::GetJobCategory(const std::string& jobName) { return GetJobCategory(ParseEnum<Job>(jobName)); }

// Reads the card's own field, not GetAtb(), so a card placed in a slot still shows as wild.
// IsJobWildCard does likewise.
bool CardInfo::IsAtbWildCard() const { return atb == CardAttribute::Wild; }

bool CardInfo::IsJobWildCard() const {
  return job == Job::Sword || job == Job::Magic || job == Job::Faith || job == Job::Wild;
}

bool CardInfo::IsJobCaregoryWild() const { return jobCatagory() == JobCategory::Wild; }

bool CardInfo::IsWildCard() const { return IsAtbWildCard() || IsJobWildCard() || IsJobCaregoryWild(); }

// Guild members' cards can have negative IDs too, and the flag keeps them apart.
bool CardInfo::IsFriendCard() const { return ID < 0 && !isGuildUserCard; }

int CardInfo::GetOriginalCost() const { return GetMasterCard()->Cost; }

int CardInfo::GetCost() const { return GetOriginalCost() + GetExtraCost(); }

// Adds to the cost rather than replacing it. Entry 1 collects these changes until Clear() or
// SetSkills() zeroes it; entry 0 belongs to the transcendence skill.
void CardInfo::SetCost(int change) { skillCosts[1] += change; }

int CardInfo::GetExtraCost() const {
  int cost = skillCosts.Sum() - PlusDiscount(*GetMasterCard(), Plus) - BTDecCost;
  if (IsTr) {
    const Ref<ConstValue> tunables = MasterTable::Const();
    // Grades past the end of the table use its last entry: with five entries, TrGrade 7 reads
    // index 4.
    cost += tunables->TrCostByGrade[std::min(TrGrade, tunables->TrCostByGrade.Count() - 1)];
  }
  return cost;
}

int CardInfo::CompareCardInfo(const Ref<CardInfo>& other) const {
  const auto sortKey = [](const CardInfo& card) {
    const Ref<MasterCard> row = card.GetMasterCard();
    // Taken from the master row and not from atb and job, so a skill that makes the card wild does
    // not move it in the list.
    const int slot = static_cast<int>(ParseEnum<CardAttribute>(row->Element)) * JOB_COUNT +
                     static_cast<int>(ParseEnum<Job>(row->Job));
    // Smaller keys come first, so the negated fields sort from high to low, and !IsTr puts
    // transcended cards ahead of the others in the same slot.
    return std::tuple(slot, !card.IsTr, -card.level(), -card.Plus, -card.MasterCardID, -card.exp());
  };
  const auto order = sortKey(*this) <=> sortKey(*other);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}
