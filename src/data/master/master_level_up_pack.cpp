/*
 * Works out which rewards of a level-up pack a user has left and which can be taken now. A pack
 * owns the reward rows that carry its Step, and its counts are sums of what those rows answer.
 * Each row has a paid and a free part, tracked in separate records of the user, so one row can
 * count twice. Nothing here marks a reward as taken.
 */
#include "data/master/master_level_up_pack.h"

#include "data/master/general_reward.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"

List<Ref<MasterLvUPPackageReward>> MasterLevelUpPackShopItem::GetPackageRewards() const {
  return RowsWhere(Tables().MasterLvUPPackageReward, [this](const auto& row) { return row.Step == Step; });
}

int MasterLevelUpPackShopItem::GetRemainRewardCnt(const Ref<UserInfo>& user) const {
  return GetPackageRewards().Sum([&](const auto& row) { return row->RemainRewardCnt(user); });
}

int MasterLevelUpPackShopItem::GetCanTakeRewardCnt(const Ref<UserInfo>& user) const {
  return GetPackageRewards().Sum([&](const auto& row) { return row->CanTakeRewardCnt(user, ShareRow(this)); });
}

int MasterLevelUpPackShopItem::GetTotalCash() const {
  const auto cashOf = [](const Ref<GeneralReward>& reward) {
    // Rewards of other types add 0, since their RewardValue is not an amount of cash.
    return reward->RewardType == "Cash" ? reward->RewardValue : 0;
  };
  return GetPackageRewards().Sum(
      [&](const auto& row) { return row->Reward.Sum(cashOf) + row->FreeReward.Sum(cashOf); });
}

bool MasterLvUPPackageReward::CanTakeReward(const Ref<UserInfo>& user, const Ref<MasterLevelUpPackShopItem>& item,
                                            bool isFree) const {
  if ((isFree ? user->LevelUpPackFreeRewardRecord : user->LevelUpPackRewardRecord).Contains(ID)) return false;
  // Only the paid part needs the purchase; the free part goes straight on to the progress check.
  if (!isFree && !user->LevelUpPackShopHistory.Contains(item->ID)) return false;
  // Reaching the condition is enough: with Condition 10, level 10 passes and level 9 does not.
  return (item->IsChapter ? user->GetLastClearOutpostChapterNumber() : user->Level) >= Condition;
}

int MasterLvUPPackageReward::RemainRewardCnt(const Ref<UserInfo>& user) const {
  const bool paidRemains = !Reward.Empty() && !user->LevelUpPackRewardRecord.Contains(ID);
  const bool freeRemains = !FreeReward.Empty() && !user->LevelUpPackFreeRewardRecord.Contains(ID);
  // The two flags add up as integers, giving 0, 1 or 2.
  return paidRemains + freeRemains;
}

int MasterLvUPPackageReward::CanTakeRewardCnt(const Ref<UserInfo>& user,
                                              const Ref<MasterLevelUpPackShopItem>& item) const {
  // CanTakeReward does not look at the contents, so an empty part has to be ruled out here.
  const bool paidReady = !Reward.Empty() && CanTakeReward(user, item, false);
  const bool freeReady = !FreeReward.Empty() && CanTakeReward(user, item, true);
  return paidReady + freeReady;
}
