/*
 * Decides whether a card growth pass is shown and counts the rewards that a player can claim now.
 * The pass finds the player's copy of its target card and asks each step, which compares the
 * card's grade with its own and looks up the claimed steps by pass ID. Free and paid rewards are
 * tracked in separate lists, and the paid ones count only after the pass is upgraded.
 */
#include "data/master/master_card_growth_pass.h"

#include "battle/model/card_info.h"
#include "data/master/master_card.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"

namespace {

// Nothing before the first reward is taken.
Ref<CardGrowthPassInfo> GrowthPassProgress(const Ref<UserInfo>& user, int passID) {
  return FindRow(user->CardGrowthPassInfos,
                 [&](const CardGrowthPassInfo& progress) { return progress.MasterID == passID; });
}

}  // namespace

Ref<MasterCard> MasterCardGrowthPass::GetTargetCard() const { return FindByID(Tables().MasterCard, TargetCardID); }

std::string MasterCardGrowthPass::GetTitle() const {
  return FormatLocal("Form_CardGrowthPass_Title", GetLocalStr(GetTargetCard()->Name));
}

bool MasterCardGrowthPass::IsUpgraded(const Ref<UserInfo>& user) const {
  return user->CardGrowthPassUpgradeHistory.Contains(ID);
}

bool MasterCardGrowthPass::Showable(const Ref<UserInfo>& user) const {
  const DateTime now = Util::GetServerTime();
  const auto progress = GrowthPassProgress(user, ID);
  // Both lists must be full: with 5 steps, a player who took 5 free and 3 paid rewards still sees
  // the pass.
  const bool completed = progress && progress->RewardedSteps.Count() == PassRewards.Count() &&
                         progress->RewardedUpgradeSteps.Count() == PassRewards.Count();
  return Enabled && BeginDate < now && now <= EndDate && OwnsMasterCard(user, TargetCardID) && !completed;
}

int MasterCardGrowthPass::GetRemainRewardCount(const Ref<UserInfo>& user) const {
  const auto card =
      FindRow(user->allCards, [this](const CardInfo& owned) { return owned.MasterCardID == TargetCardID; });
  if (!card) return 0;
  return PassRewards.Sum([&](const auto& step) { return step->RemainRewardCnt(user, ShareRow(this), card); });
}

bool CardGrowthPassReward::ClearCondition(const Ref<CardInfo>& card) const {
  // A transcendence step needs a transcended card as well as the grade; an ordinary step looks at
  // Grade alone.
  return IsTR ? card->IsTr && card->TrGrade >= Grade : card->Grade >= Grade;
}

int CardGrowthPassReward::RemainRewardCnt(const Ref<UserInfo>& user, const Ref<MasterCardGrowthPass>& pass,
                                          const Ref<CardInfo>& card) const {
  const auto progress = GrowthPassProgress(user, pass->ID);
  const bool freeRemains = !progress || !progress->RewardedSteps.Contains(Step);
  const bool paidRemains = pass->IsUpgraded(user) && (!progress || !progress->RewardedUpgradeSteps.Contains(Step));
  // The two flags add up as 0 or 1: on an upgraded pass with just the free reward taken, a reached
  // step gives 0 + 1 = 1.
  return ClearCondition(card) ? freeRemains + paidRemains : 0;
}
