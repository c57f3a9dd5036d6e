// The claim at the bottom of a raid's page: the battle while the raid lasts, then the reward once it is counted, and
// the day's rank boxes with the confirmation asked when they are used up.
#include "core/radio_station.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/modes/raid/raid_reward.h"
#include "features/modes/raid/raid_user_list.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/framework/app_services.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/rewards/tooltip.h"

namespace {

// The start of the server's next day.
DateTime NextDay(DateTime now) { return now.Date().AddDays(1); }

}  // namespace

// Takes the claim area through three stages: the battle button until EndDate, then the reward
// button disabled beside a countdown to RealEndDate, then the button enabled. The first lines put
// the battle stage back on each restart. For a raid with EndDate 12:00 and RealEndDate 12:05, a
// run begun at 12:03 passes over the frame loop and counts down two minutes.
Routine RaidUserList::CheckTimerOver() {
  const Ref<UserRaid> raid = detailInfo->raidInfo;
  selectCardBtn->GetNode()->SetActive(true);
  takeRewardBtn->GetNode()->SetActive(false);
  taken->SetActive(false);
  rewardTimer->GetNode()->SetActive(false);
  if (limitRaidBoxRoot) limitRaidBoxRoot->SetActive(true);
  UpdateLimitRaidBoxUI();
  while (Util::GetServerTime() < raid->EndDate) co_await NextFrame();
  selectCardBtn->GetNode()->SetActive(false);
  const bool waits = raid->RemainReward(user->objectId, Util::GetServerTime());
  takeRewardBtn->GetNode()->SetActive(waits);
  taken->SetActive(raid->RewardTaken(user->objectId));
  if (Util::GetServerTime() >= raid->RealEndDate) co_return;
  takeRewardBtn->SetInteractable(false);
  rewardTimer->GetNode()->SetActive(waits);
  while (true) {
    const TimeSpan left = raid->RealEndDate - Util::GetServerTime();
    // A remainder of exactly zero still counts as waiting, so the button comes on at the first
    // pass after RealEndDate.
    if (left.ticks < 0) {
      takeRewardBtn->SetInteractable(true);
      rewardTimer->GetNode()->SetActive(false);
      co_return;
    }
    rewardTimer->SetText(ClientUtil::GetRemainTimeStr(left));
    co_await Seconds(1);
  }
}

// With a limit of 5 and 3 taken the text is 2/5 in white; with 7 taken the remainder is -2, shown
// as a red 0/5.
void RaidUserList::UpdateLimitRaidBoxUI() {
  const int limit = MasterTable::Const()->LimitRaidRankBox;
  const int left = limit - user->TakenRaidRankBoxCount;
  if (limitRaidBoxDesc) {
    limitRaidBoxDesc->SetText(Format("[{0}]{1}/{2}[-]", left > 0 ? "ffffff" : "ff0000", std::max(left, 0), limit));
  }
  if (limitRaidBoxTooltip) {
    limitRaidBoxTooltip->TOOLTIP_STRING =
        GetLocalStr("TOOLTIP_RAID_RANK_BOX") + "\n\n" +
        (left < 1 ? GetLocalStr("TOOLTIP_RAID_RANK_BOX_EXHAUSTED") : FormatLocal("TOOLTIP_RAID_RANK_BOX_REMAIN", left));
  }
  // With no box taken there is nothing to reset, so the countdown stays hidden as Init left it.
  // The check on the root here also serves UpdateLimitRaidBoxTimer, which relies on it.
  if (user->TakenRaidRankBoxCount > 0 && limitRaidBoxTimerRoot) {
    limitRaidBoxTimerRoot->SetActive(true);
    RestartRoutine(UpdateLimitRaidBoxTimer(), "UpdateLimitRaidBoxTimer");
  }
}

Routine RaidUserList::UpdateLimitRaidBoxTimer() {
  // Fixed once before the loop: worked out again on each pass, the target would move to the
  // following day at midnight and never be reached.
  const DateTime target = NextDay(Util::GetServerTime());
  while (true) {
    const TimeSpan left = target - Util::GetServerTime();
    if (left.ticks <= 0) {
      limitRaidBoxTimerRoot->SetActive(false);
      co_return;
    }
    if (limitRaidBoxTimer) limitRaidBoxTimer->SetText(ClientUtil::GetRemainTimeStr(left));
    co_await RealSeconds(1);
  }
}

// Turns the press away until RealEndDate, then claims at once while rank boxes remain. With a
// limit of 3, a player who has taken 2 goes straight to ClaimRaidReward and one who has taken 3 is
// asked first.
void RaidUserList::TakeReward() {
  if (Util::GetServerTime() < detailInfo->raidInfo->RealEndDate) {
    return ClientUtil::ShowPopupBox(GetLocalStr("WAIT_CALULATION"), this);
  }
  if (user->TakenRaidRankBoxCount < MasterTable::Const()->LimitRaidRankBox) return ClaimRaidReward();
  const Handle<RaidUserList> self = this;
  ClientUtil::LoadScene<ConfirmRaidRewardPopup>(
      "ConfirmRaidRewardPopup",
      [self](Handle<ConfirmRaidRewardPopup> popup) {
        popup->Init([self] {
          if (self) self->ClaimRaidReward();
        });
      },
      this);
}

void RaidUserList::ClaimRaidReward() {
  // Held for the answer, so the reply is applied to the raid that was claimed even if the page has
  // moved to another.
  const Ref<UserRaid> raid = detailInfo->raidInfo;
  SendToFather(EPopupMsg::WaitBoxOn);
  const Handle<RaidUserList> self = this;
  const bool global = raid->IsGlobalOpened(Util::GetServerTime());
  user->CallCloudFunction(
      global ? "ClaimGlobalOpenedRaidReward" : "ClaimRaidReward", {{"RaidObjectID", raid->objectId}},
      [self, raid](const CloudResult& result) {
        // A page gone while the claim was out takes its cover with it.
        if (!self) return AppServices::Get().WaitBoxOff();
        // The cover comes off before the result is looked at, so a refusal leaves the page usable
        // under its toast.
        self->SendToFather(EPopupMsg::WaitBoxOff);
        if (!result.Succeeded()) return self->Toast(RefusalText(result));
        Dict reply = result.reply;
        const List<Value> rewards = reply.GetOr("Rewards", List<Value>()).AsList();
        const int rank = reply.GetOr("Rank").To<int>();
        // The id goes in once, and before the routine and the listeners below read the raid again.
        if (!raid->RewardTakenUsers.Contains(self->user->objectId)) {
          raid->RewardTakenUsers.Add(self->user->objectId);
        }
        self->RestartRoutine(self->CheckTimerOver(), "CheckTimerOver");
        RadioStation::RaidInfoChanged(raid);
        const bool won = raid->CurrentHP <= 0;
        ClientUtil::LoadScene<RaidReward>(
            "RaidReward", [won, rank, rewards](Handle<RaidReward> screen) { screen->Apply(won, rank, rewards); }, self);
      });
}

void ConfirmRaidRewardPopup::Init(std::function<void()> claim) {
  onClaim = std::move(claim);
  RestartRoutine(UpdateTimer(), "UpdateTimer");
}

void ConfirmRaidRewardPopup::ClaimAnyway() {
  if (onClaim) onClaim();
  Close();
}

Routine ConfirmRaidRewardPopup::UpdateTimer() {
  const DateTime target = NextDay(Util::GetServerTime());
  while (target > Util::GetServerTime()) {
    timer->SetText(GetLocalStr("LABEL_RESET_TIME") + "\n" +
                   ClientUtil::GetRemainTimeStr(target - Util::GetServerTime()));
    co_await RealSeconds(1);
  }
}
