/*
 * Pays the rewards of a card growth pass, either one named step or everything still due. Both
 * functions start with Open, which gathers the pass, the player's card and the record of paid
 * steps. Pay then marks a step in that record and collects its reward, and the collected rewards
 * are granted together at the end.
 */
#include "battle/model/card_info.h"
#include "data/master/general_reward.h"
#include "data/master/master_card_growth_pass.h"
#include "data/master/master_table.h"
#include "data/player/pass_records.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/wallet.h"
#include "server/http/parameters.h"

// A card growth pass pays each step once the pass's card reaches the step's grade: the free reward to everyone, the
// upgraded one to players who bought the upgrade.

namespace {

// What both functions work on; progress is the entry held in the user's own list, so marks made
// through it stay with the player.
struct Claim {
  Ref<MasterCardGrowthPass> pass;
  Ref<CardInfo> card;
  Ref<CardGrowthPassInfo> progress;
};

Claim Open(CloudCall& call) {
  Claim claim;
  claim.pass = call.RowOf(MasterTable::Instance().MasterCardGrowthPass, "MasterID");
  // The start is exclusive and the end inclusive: a call at the very moment of BeginDate is
  // refused, one at EndDate is accepted.
  call.Require(claim.pass->BeginDate.ToServerTime() < call.now && call.now <= claim.pass->EndDate.ToServerTime(),
               "Already_End_Event");
  claim.card = call.user()->allCards.Find(
      [&](const Ref<CardInfo>& card) { return card->MasterCardID == claim.pass->TargetCardID; });
  call.Require(claim.card != nullptr, "CARD_NOT_FOUND");
  List<Ref<CardGrowthPassInfo>>& all = call.user()->CardGrowthPassInfos;
  claim.progress = all.Find([&](const Ref<CardGrowthPassInfo>& one) { return one->MasterID == claim.pass->ID; });
  // The first claim on a pass creates its record, which must join the user's list or the steps
  // marked paid would be lost.
  if (!claim.progress) {
    claim.progress = New<CardGrowthPassInfo>();
    claim.progress->MasterID = claim.pass->ID;
    all.Add(claim.progress);
  }
  return claim;
}

// Pays one side of a step when it is due and unpaid; false when there was nothing to pay.
bool Pay(const Claim& claim, const CardGrowthPassReward& step, bool upgraded, List<Ref<GeneralReward>>& rewards) {
  // The free and upgraded sides keep separate lists, so taking one leaves the other due.
  List<int>& paid = upgraded ? claim.progress->RewardedUpgradeSteps : claim.progress->RewardedSteps;
  const Ref<GeneralReward> reward = upgraded ? step.DiaPassReward : step.FreePassReward;
  if (!step.ClearCondition(claim.card) || paid.Contains(step.Step)) return false;
  // The step is marked even when its row holds no reward, and still counts as paid.
  paid.Add(step.Step);
  if (reward) rewards.Add(reward);
  return true;
}

}  // namespace

CLOUD_FUNCTION(ReqCardGrowthPassReward) {
  const Claim claim = Open(call);
  const int stepNumber = call.params.Int("ReqStep");
  const bool upgraded = call.params.Bool("UpgradeReward");
  const Ref<CardGrowthPassReward> step =
      claim.pass->PassRewards.Find([&](const Ref<CardGrowthPassReward>& one) { return one->Step == stepNumber; });
  if (!step) Parameters::Refuse("ReqStep", "a step of the pass");
  call.Require(!upgraded || claim.pass->IsUpgraded(call.user()), "NOT_UPGRADED_PASS");
  // Tested ahead of Pay, whose false result can then only mean that the step was paid before.
  call.Require(step->ClearCondition(claim.card), "NOT_CLEAR_CONDITION");
  List<Ref<GeneralReward>> rewards;
  call.Require(Pay(claim, *step, upgraded, rewards), "ALREADY_REWARDED");
  call.reply.Set("Rewards", Grant(call, rewards));
}

CLOUD_FUNCTION(ReqRemainCardGrowthPassReward) {
  const Claim claim = Open(call);
  const bool upgraded = claim.pass->IsUpgraded(call.user());
  List<Ref<GeneralReward>> rewards;
  bool any = false;
  for (const Ref<CardGrowthPassReward>& step : claim.pass->PassRewards) {
    // Pay stands left of the || so that it runs for each step; with any first, the first success
    // would skip all later payments.
    any = Pay(claim, *step, false, rewards) || any;
    if (upgraded) any = Pay(claim, *step, true, rewards) || any;
  }
  call.Require(any, "ALREADY_REWARDED");
  call.reply.Set("Rewards", Grant(call, rewards));
}
