/*
 * Answers questions about skill slots, preset decks and skill limits from the records' own fields.
 * IsLimited only reads the use count that UseSkill raises, and UseSkill itself refuses nothing, so
 * a caller has to ask first.
 */
#include "battle/model/card_records.h"

#include "data/master/master_skill.h"
#include "data/master/master_table.h"

SkillMetaData::SkillMetaData(int masterSkillID, int level, int btSkillLevel)
    : MasterSkillID(masterSkillID), Level(level), BTSkillLevel(btSkillLevel) {}

Ref<MasterSkill> SkillMetaData::GetMasterSkill() const { return MasterTable::Instance().MasterSkill[MasterSkillID]; }

int DeckOverideInfo::TotalCardCount() const { return PresetDeck.Count() + ExtraCardTier.Sum(); }

int DeckOverideInfo::GetNumOfExtraCard() const {
  return ExtraCardList.Empty() ? ExtraCardTier.Sum() : ExtraCardList.Count();
}

// Extra cards are numbered tier by tier, lowest first. With counts 2, 0, 1, indexes 0 and 1 give
// tier 0, index 2 gives tier 2, and anything beyond gives 3.
int DeckOverideInfo::CalcTier(int extraCardIndex) const {
  constexpr int kHighestTier = 3;
  int cardsSoFar = 0;
  for (int tier = 0; tier < kHighestTier; ++tier) {
    cardsSoFar += ExtraCardTier.GetOr(tier);
    if (cardsSoFar > extraCardIndex) return tier;
  }
  return kHighestTier;
}

LimitSkillGroupInfo::LimitSkillGroupInfo(const Ref<LimitSkillGroupInfoBase>& group) : LimitSkillGroupInfoBase(*group) {}

bool LimitSkillGroupInfo::IsLimited(int masterSkillID) const {
  return SkillMIDs.Contains(masterSkillID) && LimitCount != -1 && ActiveCount >= LimitCount;
}

bool LimitSkillGroupInfo::ShowDesc(int masterSkillID) const {
  if (!SkillMIDs.Contains(masterSkillID) || LimitCount == -1) return false;
  // With LimitCount 3 and ShowDescCount 1, two uses leave 1 and the text shows; one use leaves 2
  // and it doesn't.
  return ShowDescCount == -1 || ShowDescCount >= LimitCount - ActiveCount;
}

void LimitSkillGroupInfo::UseSkill(int masterSkillID) {
  if (SkillMIDs.Contains(masterSkillID)) ++ActiveCount;
}

LimitSkillGroup::LimitSkillGroup(List<int> masterSkillIDs, int count)
    : SkillMIDs(std::move(masterSkillIDs)), Count(count) {}
