/*
 * Works out progress and unclaimed rewards for the season, raid and card growth passes. A pass id
 * of -1 means that no season or raid pass is active, and most methods then return a neutral answer
 * instead of failing. Season rewards are counted from step numbers and the lists of taken steps,
 * raid rewards from points per boss and the ids of claimed rewards.
 */
#include "data/player/player_support.h"

namespace {

// Steps start at 0, so reaching step 4 unlocks five rewards; with three taken, two remain.
int UntakenUpTo(int step, const List<int>& taken) { return std::max(step + 1 - taken.Count(), 0); }

int UntakenBeyond(int lastStep, int step, const List<int>& taken) {
  // Only steps past lastStep count on both sides: with a last step of 30, step 33 reached and step
  // 31 taken, two remain.
  return std::max(step - lastStep - taken.Count([&](int takenStep) { return takenStep > lastStep; }), 0);
}

}  // namespace

Ref<MasterSeasonPass> SeasonPassInfo::GetMasterSeasonPass() const {
  return MasterSeasonPassID == -1 ? nullptr : FindByID(Tables().MasterSeasonPass, MasterSeasonPassID);
}

TimeSpan SeasonPassInfo::GetRemainTime() const { return EndDate - GetServerTime(); }

bool SeasonPassInfo::IsMaxStep() const {
  const Ref<MasterSeasonPass> pass = GetMasterSeasonPass();
  // Without a pass the answer is true, as if there were nothing left to climb. A pass without
  // LimitStep never reaches a maximum.
  return !pass || (pass->LimitStep && SeasonPassStep >= pass->MaxStep);
}

bool SeasonPassInfo::IsOverPointInWeek() const {
  const Ref<MasterSeasonPass> pass = GetMasterSeasonPass();
  // A weekly limit of -1 means no limit, and a missing pass counts as over it.
  return !pass || (pass->PointLimitInWeek != -1 && EarnPointInWeek >= pass->PointLimitInWeek);
}

int SeasonPassInfo::GetRemainPoint() const {
  if (!GetMasterSeasonPass()) return 0;
  // These are the points gathered within the current step, not those still missing: 250 points at
  // step 2 with 100 per step give 50. At the maximum step it returns a full step.
  return IsMaxStep() ? PointPerStep : SeasonPassPoint - SeasonPassStep * PointPerStep;
}

bool SeasonPassInfo::IsRemainRewards() const { return GetRemainRewardCnt() > 0; }

int SeasonPassInfo::GetRemainRewardCnt() const {
  // The second track adds to the count only once it has been bought, even if its steps have been
  // reached.
  return UntakenUpTo(SeasonPassStep, RewardedSteps) + (BuyDiaPass ? UntakenUpTo(SeasonPassStep, RewardedDiaSteps) : 0);
}

int SeasonPassInfo::GetOverStepFreeRewardCnt() const {
  // Unlike the counts above, this needs a master row, so a pass must be active.
  return UntakenBeyond(GetMasterSeasonPass()->MaxStep, SeasonPassStep, RewardedSteps);
}

int SeasonPassInfo::GetOverStepDiaRewardCnt() const {
  return UntakenBeyond(GetMasterSeasonPass()->MaxStep, SeasonPassStep, RewardedDiaSteps);
}

Ref<MasterRaidPass> RaidPassInfo::GetMasterRaidPass() const {
  return MasterPassID == -1 ? nullptr : FindByID(Tables().MasterRaidPass, MasterPassID);
}

TimeSpan RaidPassInfo::GetRemainTime() const {
  const Ref<MasterRaidPass> pass = GetMasterRaidPass();
  return pass ? pass->EndDate - GetServerTime() : TimeSpan{};
}

int RaidPassInfo::GetPoint(int bossID) const { return NumberUnder(PassPoints, bossID); }

List<Ref<MasterRaidPassReward>> RaidPassInfo::GetRemainRewards(const Ref<UserInfo>& user) const {
  const Ref<MasterRaidPass> pass = GetMasterRaidPass();
  if (!pass) return {};
  return RowsWhere(pass->GetRewards(), [&](const MasterRaidPassReward& reward) { return reward.CanTake(user, pass); });
}

int RaidPassInfo::GetRemainRewardCnt(const Ref<UserInfo>& user) const { return GetRemainRewards(user).Count(); }

// Counts unclaimed repeats of the rewards that can be earned again past their score. Points and
// claims are read from the user's current raid pass, while the pass row comes from this object.
int RaidPassInfo::GetOverStepRewardCnt(const Ref<UserInfo>& user, int targetBoss) const {
  const Ref<MasterRaidPass> pass = GetMasterRaidPass();
  if (!pass) return 0;
  const List<Ref<MasterRaidPassReward>> rewards = pass->GetRewards();
  const Ref<RaidPassInfo> current = user->CurRaidPassInfo;
  int untaken = 0;
  for (const int bossID : pass->BossID) {
    // A negative targetBoss adds up all bosses of the pass.
    if (targetBoss >= 0 && bossID != targetBoss) continue;
    const auto repeated =
        FindRow(rewards, [&](auto& reward) { return reward.BossID == bossID && reward.RepeatScore > 0; });
    if (!repeated) continue;
    // Points exactly at the reward's score count no step beyond it: that first claim is the remaining count's.
    const int surplus = current->GetPoint(bossID) - repeated->Score;
    if (surplus <= 0) continue;
    // With a score of 1000, a repeat of 200 and 1450 points, the surplus is 450 and gives 450 /
    // 200 + 1 = 3 claims.
    const int earned = surplus / repeated->RepeatScore + 1;
    // The history can hold the same reward id several times, one for each claim, so its
    // occurrences are counted rather than its presence.
    untaken += earned - current->RewardedHistory.Count([&](int id) { return id == repeated->ID; });
  }
  return std::max(untaken, 0);
}

Ref<MasterCardGrowthPass> CardGrowthPassInfo::GetMasterData() const {
  return FindByID(Tables().MasterCardGrowthPass, MasterID);
}

Ref<MasterCard> CardGrowthPassInfo::GetTargetCard() const {
  const Ref<MasterCardGrowthPass> pass = GetMasterData();
  // A missing pass row gives no card instead of a failure.
  return pass ? pass->GetTargetCard() : nullptr;
}
