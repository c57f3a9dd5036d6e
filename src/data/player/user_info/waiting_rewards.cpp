/*
 * Reads a player's record against the master tables to tell whether something waits to be taken:
 * quest rewards, the new player's present, a bought pack's rewards, runes and cards to collect, an
 * evolution that can be paid for. Counts give 0 and the pack step gives -1 when nothing waits. The
 * questions are const and work out their answer afresh at each call; SetAchieveProgress is the one
 * method here that changes the record.
 */
#include "data/player/player_support.h"

namespace {

// A card of the group that the player lacks adds nothing. One held with Grade 0 and TrGrade -1
// adds 0 - 1 + 2 = 1 star, and each grade of either kind adds one more.
int StarsOfGroup(const UserInfo& user, const MasterCardGroup& group) {
  return group.Cards.Sum([&](int masterCardID) {
    const Ref<CardInfo> card = FindBy(user.allCards, &CardInfo::MasterCardID, masterCardID);
    return card ? card->Grade + card->TrGrade + 2 : 0;
  });
}

bool IsFullyGrown(const CardInfo& card) {
  // At the top level, experience up to 2 short of the requirement still counts as full: with 100
  // required, 98 passes and 97 does not.
  constexpr int kExpSlack = 2;
  return card.level() > card.maxLevel() ||
         (card.level() == card.maxLevel() && card.currentExp() >= card.GetReqExp(card.maxLevel()) - kExpSlack);
}

}  // namespace

int64_t UserInfo::GetAchieveProgress(int achievementID) const { return AchievementProgress.GetOr(achievementID); }

// The list is indexed by achievement ID, so it is padded with zeros up to that ID first. Setting
// ID 5 on a list of three entries adds three zeros, then writes the last.
void UserInfo::SetAchieveProgress(int achievementID, int64_t count) {
  while (AchievementProgress.Count() <= achievementID) AchievementProgress.Add(0);
  AchievementProgress[achievementID] = count;
}

int UserInfo::RewardableQuestCount() const {
  return CurQuests.Count([&](const Ref<UserQuestInfo>& quest) { return quest->IsRewardable(ShareRow(this)); });
}

int UserInfo::RewardableQuestCountInDiary() const {
  return CurQuests.Count([&](const Ref<UserQuestInfo>& quest) {
    return quest->IsRewardable(ShareRow(this)) && !quest->GetMasterQuest()->HideInDiary;
  });
}

int UserInfo::GetFinishedSeasonPassQuestCnt() const {
  if (CurSeasonPassQuests.Empty() || !CurSeasonPass) return 0;
  if (CurSeasonPass->EndDate <= GetServerTime() || CurSeasonPass->IsMaxStep()) return 0;
  const bool weekIsFull = CurSeasonPass->IsOverPointInWeek();
  return CurSeasonPassQuests.Count([&](const Ref<SeasonPassQuestInfo>& quest) {
    if (!quest->IsFinished() || quest->IsRewarded) return false;
    const std::string type = quest->GetMasterSeasonPassQuest()->Type;
    // Once the week's points are full, finished Daily and Weekly quests stop counting; quests of
    // other types still do.
    return !weekIsFull || (type != "Daily" && type != "Weekly");
  });
}

Ref<DayProgressEventInfo> UserInfo::GetDayProgressInfo(const std::string& type) const {
  return type == "MythQuest" ? MythQuest : type == "JumpingQuest" ? JumpingQuest : nullptr;
}

List<Ref<MasterNewUserPresent>> UserInfo::GetNewUserPresentList() const {
  const auto plan = FindByID(Tables().NewUserPresentType, NewUserPresentTypeID);
  // Without a plan the type becomes -1, so no present of a real plan is listed.
  const int type = plan ? plan->NewUserPresentTypeID : -1;
  return RowsWhere(Tables().NewUserPresent,
                   [&](const MasterNewUserPresent& present) { return present.TypeID == type; });
}

bool UserInfo::CheckNewUserPresent() const {
  // NewUserPresentDay counts from 1: day 1 looks at index 0, and a day past the end of the list
  // has no present.
  return GetNewUserPresentList().HasIndex(NewUserPresentDay - 1) && !Util::IsToday(NewUserPresentTakenDate);
}

// Gives the step only if it is above 6, its pack is disabled, the history shows that pack, and at
// least one reward of the step is not yet recorded as taken.
int UserInfo::GetOldLevelUpPackStep() const {
  constexpr int kLastCurrentStep = 6;
  if (LevelUpPackStep <= kLastCurrentStep) return -1;
  const auto pack =
      FindRow(Tables().LevelUpPackShop, [&](auto& row) { return !row.Enabled && row.Step == LevelUpPackStep; });
  if (!pack || !LevelUpPackShopHistory.Contains(pack->ID)) return -1;
  const bool rewardWaits = Tables().MasterLvUPPackageReward.Any([&](const auto& reward) {
    return reward->Step == LevelUpPackStep && !LevelUpPackRewardRecord.Contains(reward->ID);
  });
  return rewardWaits ? LevelUpPackStep : -1;
}

bool UserInfo::ExistCollectableRune() const {
  constexpr int kRunesToCollect = 3;
  Map<int, int> counts;
  return allRunes.Any([&](const Ref<RuneInfo>& rune) {
    const Ref<MasterRune> row = rune->GetMasterRune();
    if (row->IsExpRune() || row->IsArtificialRune()) return false;
    // The count is compared with ==, so the collection bit is looked up once for each kind of
    // rune, at its third copy. The map must outlive the single calls of the lambda for the count
    // to build up.
    return ++counts.GetOrAdd(rune->MasterID) == kRunesToCollect && !CheckBitArray(RuneCollection, rune->MasterID);
  });
}

bool UserInfo::ExistCardCollectionReward() const {
  const List<int> collected = GetHistory(CardCollection);
  const auto isUncollected = [&](const Ref<CardInfo>& card) {
    // The binary search needs the collected IDs in ascending order.
    return card->GetMasterCard()->Collectable && !std::ranges::binary_search(collected.Items(), card->MasterCardID);
  };
  const auto hasStepToClaim = [&](const Ref<MasterCardGroup>& group) {
    return group->Enabled && CardGroupCollection.GetOr(group->ID) <
                                 Divide(StarsOfGroup(*this, *group), MasterTable::Const()->CardGroupCollectionStepStar);
  };
  return allCards.Any(isUncollected) || Tables().MasterCardGroup.Any(hasStepToClaim);
}

bool UserInfo::IsShowFreeMythEnchantNoti() const { return allCards.Any(&CardInfo::IsShowFreeMythEnchantNoti); }

bool UserInfo::IsShowCanEvolveNoti(int cardID) const {
  const Ref<CardInfo> card = GetCardInfo(cardID);
  if (!card) return false;  // a free place of a deck
  const Ref<MasterCard> row = card->GetMasterCard();
  if (!IsFullyGrown(*card) || card->IsTr || card->TrGrade >= 0 || !row->TRable) return false;
  // Cards with TrGrade 0 or more have already left, so a card past its ordinary grades, with
  // TrGrade -1, reads entry 0 of TrEvolveConditions.
  const int conditionID = card->Grade < row->LvLimit.Count() ? row->EvolveConditions[card->Grade]
                                                             : row->TrEvolveConditions[card->TrGrade + 1];
  const Ref<EvolveCondition> needs = Tables().EvolveCondition[conditionID];
  static const List<std::string> kResources = {"FireGem", "WaterGem", "EarthGem", "SuperGem", "Plus", "TrPiece"};
  return kResources.All([&](const std::string& type) {
    // A resource that the condition does not ask for passes without a look at the player's stock.
    return needs->Get(type) <= 0 || needs->Get(type) <= GetResourceCount(type, card);
  });
}
