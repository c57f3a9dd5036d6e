/*
 * Claims the reward of the player's last tower season and reveals the result part by part. Init
 * keeps the player's record and sends the claim; success starts ShowPrevSeasonResult, which draws
 * on the kept record and on the reward tier named in the reply. `canClose` locks the popup until
 * the presentation has ended or the claim is refused.
 */
#include "features/modes/tower/trial_tower_season_reward.h"

#include "data/master/master_table.h"
#include "data/master/master_trial_tower.h"
#include "data/master/rank_reward_data.h"
#include "data/master/record_helpers.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "features/modes/tower/trial_tower_ranks.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/screen.h"

void TrialTowerSeasonEndRewardPopup::OnCreate() {
  for (const Handle<Node>& part :
       {pvpSeasonDebuffLVRoot, prevSeasonRewardRoot, prevSeasonTitleRoot, prevSeasonScoreRoot, closeBtn}) {
    part->SetActive(false);
  }
  if (debuffIconEff) debuffIconEff->SetActive(false);
}

void TrialTowerSeasonEndRewardPopup::Init(const Ref<UserInfo>& player, bool development) {
  user = player;
  // Kept as a reference of its own, so the presentation goes on reading this record even if the
  // player is given another. ShowPrevSeasonResult needs it to be set.
  oldRecord = user->LastTrialTowerSeasonRecord;
  if (!development) ReqNewRecord();
}

void TrialTowerSeasonEndRewardPopup::ReqNewRecord() {
  Send(EPopupMsg::WaitBoxOn);
  const Handle<TrialTowerSeasonEndRewardPopup> self = this;
  user->CallCloudFunction("ReqPrevTrialTowerSeasonReward", {}, [self](const CloudResult& result) {
    // A popup that is gone or closed no longer sends messages itself, so the wait box is switched
    // off through AppServices.
    if (!self || self->sceneClosed) return AppServices::Get().WaitBoxOff();
    self->Send(EPopupMsg::WaitBoxOff);
    if (!result.Succeeded()) {
      const std::string error = result.ErrNo();
      if (error == "ALREADY_TAKEN" && self->user->LastTrialTowerSeasonRecord) {
        self->user->LastTrialTowerSeasonRecord->RewardTaken = true;
      }
      self->Toast(ClientUtil::GetLocalStr(error));
      // closeBtn is still hidden after a refusal, so HaveOwnClose turns false once canClose is
      // set. The message follows that change, so the back button is updated from the new state.
      self->canClose = true;
      self->Send(EPopupMsg::UpdateBackBtn);
      return;
    }
    self->StartRoutine(self->ShowPrevSeasonResult(result.reply));
    self->SendToFather(EPopupMsg::NewUserInfoReceived, {});
  });
}

Routine TrialTowerSeasonEndRewardPopup::ShowPrevSeasonResult(Dict reply) {
  const Ref<MasterTrialTower> season = oldRecord->GetMasterTrialTower();
  const Ref<MasterTrialTowerDebuff> grade = oldRecord->GetTargetDebuff();
  const Ref<MasterTrialTowerRankReward> tier =
      FindByID(MasterTable::Instance().MasterTrialTowerRankReward, reply["RewardInfoID"].To<int>());
  if (grade) {
    prevSeasonDebuffIcon->SetSprite(grade->GradeIcon);
    prevSeasonDebuffLevel->SetText(Format("Lv. {0}", grade->Grade));
  }
  // The gauge starts at 0 with the best score as its bound; SetTargetValue sends it up later, once
  // its root is visible.
  prevSeasonScore->SetGauge(0, oldRecord->HighestScore, true);
  if (season) prevSeasonDuration->SetText(TrialTowerRankMenu::SeasonDates(*season));
  if (tier) {
    rewardList->Apply(tier->Rewards, user, this);
    prevSeasonRewardInfo->SetText(
        FormatLocal("Format_Rank_Rewarded_Desc", tier->MaxRankRatio == -1 ? tier->GetDesc() : std::string()));
  }
  prevSeasonTitleRoot->SetActive(true);
  co_await Seconds(0.35f);
  pvpSeasonDebuffLVRoot->SetActive(true);
  co_await Seconds(0.2f);
  // A grade with this icon gets neither the effect nor its 0.7 seconds: the close button comes
  // after 2.15 seconds of waits, against 2.85 for other grades.
  if (grade && grade->GradeIcon != "trial_icon_01") {
    if (debuffIconEff) debuffIconEff->SetActive(true);
    co_await Seconds(0.7f);
  }
  co_await Seconds(0.1f);
  prevSeasonScoreRoot->SetActive(true);
  co_await Seconds(0.25f);
  prevSeasonScore->SetTargetValue(oldRecord->HighestScore);
  co_await Seconds(0.8f);
  prevSeasonRewardRoot->SetActive(true);
  co_await Seconds(0.45f);
  canClose = true;
  closeBtn->SetActive(true);
}
