/*
 * Gathers the rewards of a raid pass and decides which of them a user can take. RewardGroup and
 * BossID tie rewards to a pass, while points and claims come from the user's CurRaidPassInfo,
 * which must be set before a reward is checked.
 */
#include "data/master/master_raid_pass.h"

#include "data/master/record_helpers.h"
#include "data/player/user_info.h"

List<Ref<MasterRaidPassReward>> MasterRaidPass::GetRewards() const {
  return RowsWhere(Tables().MasterRaidPassReward, [this](const auto& reward) {
    return reward.Group == RewardGroup && BossID.Contains(reward.BossID);
  });
}

Map<int, List<Ref<MasterRaidPassReward>>> MasterRaidPass::GetSortedRewards() const {
  const auto rewards = GetRewards();
  List<int> scores = rewards.Select(&MasterRaidPassReward::Score).Distinct();
  // Scores enter the map in this order, which puts the highest first.
  scores.Sort(std::greater<>());

  Map<int, List<Ref<MasterRaidPassReward>>> byScore;
  for (const int score : scores) {
    for (const int boss : BossID) {
      // One row is taken for each score and boss, so a second row with the same pair doesn't
      // appear; a boss without one is skipped.
      const auto reward = FindRow(rewards, [&](const auto& row) { return row.Score == score && row.BossID == boss; });
      if (reward) byScore.GetOrAdd(score).Add(reward);
    }
  }
  return byScore;
}

bool MasterRaidPass::IsUpgraded(const Ref<UserInfo>& user) const { return user->RaidPassUpgradeHistory.Contains(ID); }

bool MasterRaidPassReward::CanTake(const Ref<UserInfo>& user, const Ref<MasterRaidPass>& pass) const {
  if (IsPaidReward && !pass->IsUpgraded(user)) return false;
  const auto progress = user->CurRaidPassInfo;
  return !progress->RewardedHistory.Contains(ID) && progress->GetPoint(BossID) >= Score;
}

bool MasterRaidPassReward::Taken(const Ref<UserInfo>& user) const {
  // A reward with a RepeatScore of 1 or more never reads as taken, even with its ID in the
  // history.
  return user->CurRaidPassInfo->RewardedHistory.Contains(ID) && RepeatScore < 1;
}

std::string MasterRaidPassScore::GetDesc() const { return FormatLocal("CODE_FORM_RAID_PASS_SCORE", Score, MinDamage); }
