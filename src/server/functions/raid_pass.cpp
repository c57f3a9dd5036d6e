/*
 * Pays raid pass rewards, one by ID or all that are due, while the player's current pass runs.
 * Both calls check everything first: that the pass has not ended, that the reward is claimable,
 * and that the player owns the hero whose pieces it gives. TakePassReward then grants the reward
 * and adds its ID to RewardedHistory, from which later claims of a repeating reward are counted.
 */
#include "data/master/general_reward.h"
#include "data/master/master_raid_pass.h"
#include "server/calls/cloud_call.h"
#include "server/calls/ranked_profile.h"
#include "server/calls/wallet.h"

// The raid pass's rewards, claimed one by one or all that are due at once.

namespace {

Ref<MasterRaidPass> RunningPass(CloudCall& call) {
  const Ref<MasterRaidPass> pass = call.user()->CurRaidPassInfo->GetMasterRaidPass();
  call.Require(pass && call.now < pass->EndDate.ToServerTime(), "RAID_PASS_ENDED");
  return pass;
}

bool OwnsHero(const Ref<UserInfo>& user, int masterCardID) {
  return user->allCards.Any([&](const Ref<CardInfo>& card) { return card->MasterCardID == masterCardID; });
}

// Times a repeating reward can still be taken.
int RepeatsLeft(const UserInfo& user, const MasterRaidPassReward& reward) {
  const RaidPassInfo& progress = *user.CurRaidPassInfo;
  const int points = progress.GetPoint(reward.BossID);
  // Also keeps the division below from dividing by zero.
  if (reward.RepeatScore < 1 || points < reward.Score) return 0;
  const int taken = progress.RewardedHistory.Count([&](int id) { return id == reward.ID; });
  // The first claim comes at Score, another with each further RepeatScore. With Score 100,
  // RepeatScore 50, 230 points and one taken: 130 / 50 + 1 - 1 = 2 left.
  return std::max(0, (points - reward.Score) / reward.RepeatScore + 1 - taken);
}

bool Claimable(const Ref<UserInfo>& user, const Ref<MasterRaidPass>& pass, const MasterRaidPassReward& reward) {
  if (reward.IsPaidReward && !pass->IsUpgraded(user)) return false;
  if (reward.RepeatScore > 0) return RepeatsLeft(*user, reward) > 0;
  return reward.CanTake(user, pass);
}

// The ID is added once per payment, so a repeating reward stands in the history as often as it was
// taken.
void TakePassReward(CloudCall& call, const MasterRaidPassReward& reward, List<Value>& rewards) {
  if (reward.Reward) rewards.AddRange(GrantEach(call, *reward.Reward));
  call.user()->CurRaidPassInfo->RewardedHistory.Add(reward.ID);
}

}  // namespace

CLOUD_FUNCTION(ReqRaidPassReward) {
  const int rewardID = call.params.Int("RewardID");
  const Ref<UserInfo> user = call.user();
  const Ref<MasterRaidPass> pass = RunningPass(call);
  const Ref<MasterRaidPassReward> reward =
      pass->GetRewards().Find([&](const Ref<MasterRaidPassReward>& row) { return row->ID == rewardID; });
  // An ID that the pass doesn't have gets the same error as a reward already taken.
  call.Require(reward != nullptr, "ERROR_ALREADY_TAKEN");
  call.Require(Claimable(user, pass, *reward), "ERROR_ALREADY_TAKEN");
  call.Require(!reward->Reward || reward->Reward->RewardType != "HeroPiece" || OwnsHero(user, reward->Reward->Extra),
               "CantGetHeroPiece_NoCard");
  List<Value> rewards;
  TakePassReward(call, *reward, rewards);
  call.reply.Set("Rewards", rewards);
}

CLOUD_FUNCTION(ReqRaidPassRemainRewards) {
  const Ref<UserInfo> user = call.user();
  const Ref<MasterRaidPass> pass = RunningPass(call);
  List<Ref<MasterRaidPassReward>> due;
  List<int> repeats;
  for (const Ref<MasterRaidPassReward>& reward : pass->GetRewards()) {
    if (!Claimable(user, pass, *reward)) continue;
    // One due hero piece without its hero refuses the whole claim, before anything is granted.
    call.Require(!reward->Reward || reward->Reward->RewardType != "HeroPiece" || OwnsHero(user, reward->Reward->Extra),
                 "CantGetHeroPiece_NoCard");
    due.Add(reward);
    // Counted before paying, since each payment lengthens the history and lowers RepeatsLeft.
    repeats.Add(reward->RepeatScore > 0 ? RepeatsLeft(*user, *reward) : 1);
  }
  call.Require(!due.Empty(), "ERROR_ALREADY_TAKEN");
  List<Value> rewards;
  for (int index = 0; index < due.Count(); ++index) {
    for (int time = 0; time < repeats[index]; ++time) TakePassReward(call, *due[index], rewards);
  }
  call.reply.Set("Rewards", rewards);
}
