/*
 * Shows the raid pass: its rewards by score, each boss's points and progress, and the claiming of
 * rewards. Init draws it all from the player's record and runs again on UserInfoUpdated, so rows
 * are reused and the track may grow or shrink between runs. A slot passes its claim to the menu,
 * which checks it locally, asks the server, shows what was won and announces NewUserInfoReceived.
 * Bosses are matched by position: the first boss of the pass owns the first portrait, title, bar
 * and slot of a row. When the pass runs out, the menu fetches the player again.
 */
#include "features/modes/raid/raid_pass.h"
#include "data/player/refusal_text.h"
#include "features/modes/raid/raid_bar.h"

#include "battle/model/card_info.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_monster.h"
#include "data/master/master_raid_pass.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/pass_records.h"
#include "data/player/user_info.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/lists/list_trackers.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"

namespace {

// Times a reward can be claimed now. A repeating one counts its steps beyond its score, as the badge does.
int OverSteps(const Ref<UserInfo>& user, const MasterRaidPassReward& reward) {
  return reward.RepeatScore > 0 ? user->CurRaidPassInfo->GetOverStepRewardCnt(user, reward.BossID) : 0;
}

}  // namespace

// ---- The portrait.

void RaidPassBossViewer::Init(int bossID) {
  const Ref<MasterMonster> boss = FindByID(Tables().MasterMonster, bossID);
  // An unknown id leaves the portrait as it was.
  if (!boss) return;
  if (frame) frame->SetSprite("CardInner_" + boss->Element);
  ShowBossFigure(*boss, false, image, shadow);
}

// ---- The toast.

void RaidPassAddScoreToast::Apply(const Ref<MasterRaidPass>&, int64_t monsterID, int64_t added) {
  const Ref<MasterMonster> monster = FindByID(Tables().MasterMonster, static_cast<int>(monsterID));
  // An unknown monster does not stop the toast; it only leaves the name empty.
  desc->SetText(FormatLocal("DESC_RAID_PASS_TOAST", monster ? monster->GetName() : ""));
  score->SetText(FormatLocal("RAID_PASS_ADDSCORE_TOAST", added));
}

// ---- A slot.

void RaidPassRewardSlot::Apply(const Ref<MasterRaidPassReward>& shown, const Ref<UserInfo>& user,
                               const Ref<MasterRaidPass>& pass) {
  passReward = shown;
  if (paidFrame) paidFrame->SetActive(shown->IsPaidReward);
  if (freeFrame) freeFrame->SetActive(!shown->IsPaidReward);
  if (shown->Reward) reward->SetBox(shown->Reward);
  // Locked means a paid reward on a pass that this player has not upgraded.
  const bool locked = shown->IsPaidReward && !pass->IsUpgraded(user);
  bool claimable = shown->CanTake(user, pass);
  const int steps = OverSteps(user, *shown);
  // For a repeating reward the open steps replace the answer of CanTake: with 2 steps open the
  // button shows, with none it does not.
  if (shown->RepeatScore > 0) claimable = steps > 0;
  claimBtn->GetNode()->SetActive(claimable);
  if (lockMark) lockMark->SetActive(locked);
  if (lockMark && locked && lockTip && shown->Reward) ItemBox::SetRewardTooltip(lockTip, shown->Reward);
  if (takenMark) takenMark->SetActive(shown->Taken(user));
  if (overStep) overStep->SetActive(steps > 0 && shown->RepeatScore > 0);
  // The number stops at 99, so 150 open steps read 99.
  if (overStepNum) overStepNum->SetText(ToText(std::min(99, steps)));
}

void RaidPassRewardSlot::Claim() {
  if (menu && passReward) menu->TakeReward(passReward);
}

// ---- A row and a boss's title.

void UIListItem_RaidPassReward::Apply(int shownScore, const List<Ref<MasterRaidPassReward>>& shown, int position,
                                      RaidPassMenu& menu) {
  score = shownScore;
  // Only the last reward of the row is looked at, so a repeating one must stand last to mark the
  // row. A score of 3000 then reads "3000+".
  const bool repeats = !shown.Empty() && shown.Last()->RepeatScore > 0;
  LBScore->SetText(ToText(score) + (repeats ? "+" : ""));
  if (repeatTip) {
    repeatTip->GetNode()->SetActive(repeats);
    if (repeats) repeatTip->TOOLTIP_STRING = FormatLocal("Raid_Pass_Reward_ScoreTip", shown.Last()->RepeatScore);
  }
  if (bg) bg->SetActive(position % 2 == 1);
  // Slots without a reward are hidden: with 3 slots and 2 rewards, the third goes. Rewards beyond
  // the last slot are not drawn. The order matters, because ShowProgress takes the slot at a
  // boss's index as that boss's own.
  for (int slot = 0; slot < rewards.Count(); ++slot) {
    rewards[slot]->GetNode()->SetActive(slot < shown.Count());
    if (slot >= shown.Count()) continue;
    // Claim does nothing without the menu, so the slot is given it together with its reward.
    rewards[slot]->menu = &menu;
    rewards[slot]->Apply(shown[slot], menu.user, menu.mrp);
  }
}

void RaidPassScoreTitle::Apply(const Ref<UserInfo>& user, int bossID) {
  const Ref<MasterMonster> monster = FindByID(Tables().MasterMonster, bossID);
  bossName->SetText(monster ? monster->GetName() : "");
  point->SetText(ToText(user->CurRaidPassInfo->GetPoint(bossID)));
}

// ---- The menu.

std::string RaidPassMenu::ScoreTooltip() {
  std::string text = GetLocalStr("RaidPass_Tooltip");
  // Rows without a positive score are left out, and if none remains the heading is dropped as
  // well.
  const auto scored = Tables().MasterRaidPassScore.Where([](const auto& row) { return row && row->Score > 0; });
  if (scored.Empty()) return text;
  text += "\n\n" + GetLocalStr("RAID_PASS_SCORE_DESC");
  for (const auto& row : scored) text += "\n" + row->GetDesc();
  return text;
}

void RaidPassMenu::Init(const Ref<UserInfo>& player) {
  user = player;
  mrp = user->CurRaidPassInfo->GetMasterRaidPass();
  // Without a current pass there is nothing to draw, and the code below reads mrp without testing
  // it.
  if (!mrp) return Close();
  rowTemplate->GetNode()->SetActive(false);
  int index = 0;
  for (const auto& [score, rewards] : mrp->GetSortedRewards()) {
    // Rows are made only when the track is longer than any drawn before. If 12 rows exist and 10
    // scores come, rows 10 and 11 are hidden after the loop.
    if (rows.Count() <= index) rows.Add(Instantiate(rowTemplate, raidPassRewardList));
    rows[index]->GetNode()->SetActive(true);
    rows[index]->Apply(score, rewards, index, *this);
    ++index;
  }
  for (int rest = index; rest < rows.Count(); ++rest) rows[rest]->GetNode()->SetActive(false);
  raidPassRewardList->Reposition();

  for (int boss = 0; boss < bossViewerList.Count(); ++boss) {
    // The widget lists may be longer than the pass has bosses; the spare ones are switched off.
    // The two loops below follow the same rule.
    const bool shown = boss < mrp->BossID.Count();
    bossViewerList[boss]->GetNode()->SetActive(shown);
    if (shown) bossViewerList[boss]->Init(mrp->BossID[boss]);
  }
  for (int boss = 0; boss < passTitleList.Count(); ++boss) {
    const bool shown = boss < mrp->BossID.Count();
    passTitleList[boss]->GetNode()->SetActive(shown);
    if (!shown) continue;
    passTitleList[boss]->Apply(user, mrp->BossID[boss]);
  }
  for (int boss = 0; boss < passProgressList.Count(); ++boss) {
    const bool shown = boss < mrp->BossID.Count();
    passProgressList[boss]->GetNode()->SetActive(shown);
    // The rows must be filled by now, because ShowProgress finds its target by their score and
    // active state.
    if (shown) ShowProgress(boss);
  }
  if (upgraded) upgraded->SetActive(mrp->IsUpgraded(user));
  // One-time rewards and repeat steps are added up here just as TakeAllReward does, so the button
  // shows exactly when that check would pass.
  const int due = user->CurRaidPassInfo->GetRemainRewardCnt(user) + user->CurRaidPassInfo->GetOverStepRewardCnt(user);
  takeAllBtn->SetActive(due > 0);
  // The rows may have grown or shrunk: the list takes its place again and stays within the view.
  raidPassRewardList->UpdateLayout();
  if (scrollView) scrollView->RestrictWithinBounds(true);
  if (tooltip) tooltip->TOOLTIP_STRING = ScoreTooltip();
  if (IsActiveInScene()) {
    // Init can run many times on one menu, so the timer is restarted by name instead of being
    // started beside the old one.
    RestartRoutine(UpdateTimer(), "UpdateTimer");
  }
}

// Boss i's bar fills up to its slot in the row of the last reward its points reached; a repeating reward reached is
// the top of the track, and the bar is drawn full.
void RaidPassMenu::ShowProgress(int boss) {
  const int bossID = mrp->BossID[boss];
  const int points = user->CurRaidPassInfo->GetPoint(bossID);
  Ref<MasterRaidPassReward> reached;
  // The loop does not stop at the first match, so the last one in list order is kept. With rewards
  // at 100, 200 and 300 in that order, 250 points keep the one at 200.
  for (const Ref<MasterRaidPassReward>& each : mrp->GetRewards()) {
    if (each->BossID == bossID && each->Score <= points) reached = each;
  }
  Handle<Node> target;
  if (reached) {
    const int at = rows.FindIndex([&](const Handle<UIListItem_RaidPassReward>& row) {
      // Hidden rows still hold the score of an earlier track, so the inactive ones must not match.
      return row->GetNode()->IsActive() && row->GetScore() == reached->Score;
    });
    if (at >= 0 && rows[at]->rewards.HasIndex(boss)) target = rows[at]->rewards[boss]->GetNode();
  }
  // If no reward is reached, or its row or slot is not found, the bar gets an empty target.
  passProgressList[boss]->Apply(target, reached && reached->RepeatScore > 0);
}

// Hero pieces can be claimed only by a player who owns that hero's card; Extra is compared with
// the card's master id. A reward of another type, or an empty one, passes.
bool RaidPassMenu::Payable(const MasterRaidPassReward& reward) const {
  if (!reward.Reward || reward.Reward->RewardType != "HeroPiece") return true;
  return user->allCards.Any([&](const Ref<CardInfo>& card) { return card->MasterCardID == reward.Reward->Extra; });
}

void RaidPassMenu::TakeReward(const Ref<MasterRaidPassReward>& reward) {
  const RaidPassInfo& progress = *user->CurRaidPassInfo;
  // A one-time reward counts as taken once its id is in the history. A repeating one ignores the
  // history and counts as taken when no step is open.
  const bool taken =
      reward->RepeatScore < 1 ? progress.RewardedHistory.Contains(reward->ID) : OverSteps(user, *reward) < 1;
  if (taken) return Toast(GetLocalStr("ERROR_ALREADY_TAKEN"));
  if (!Payable(*reward)) return Toast(GetLocalStr("CantGetHeroPiece_NoCard"));
  Send(EPopupMsg::WaitBoxOn);
  const Handle<RaidPassMenu> self = this;
  user->CallCloudFunction("ReqRaidPassReward", {{"RewardID", reward->ID}}, [self](const CloudResult& result) {
    if (!self) return;
    // The wait box comes down before the result is looked at, so a refusal does not leave it
    // standing.
    self->Send(EPopupMsg::WaitBoxOff);
    if (!result.Succeeded()) return self->Toast(RefusalText(result));
    self->Claimed(result.reply.GetOr("Rewards", List<Value>()).AsList());
  });
}

void RaidPassMenu::TakeAllReward() {
  const Ref<RaidPassInfo> progress = user->CurRaidPassInfo;
  if (progress->GetRemainRewardCnt(user) + progress->GetOverStepRewardCnt(user) < 1) {
    return Toast(GetLocalStr("ERROR_ALREADY_TAKEN"));
  }
  // A single hero piece that cannot be paid stops the whole claim before the server is asked, even
  // if the other rewards could be taken.
  if (progress->GetRemainRewards(user).Any(
          [&](const Ref<MasterRaidPassReward>& reward) { return !Payable(*reward); })) {
    return Toast(GetLocalStr("CantGetHeroPiece_NoCard"));
  }
  Send(EPopupMsg::WaitBoxOn);
  const Handle<RaidPassMenu> self = this;
  user->CallCloudFunction("ReqRaidPassRemainRewards", {}, [self](const CloudResult& result) {
    if (!self) return;
    self->Send(EPopupMsg::WaitBoxOff);
    if (!result.Succeeded()) return self->Toast(RefusalText(result));
    self->Claimed(result.reply.GetOr("Rewards", List<Value>()).AsList());
  });
}

void RaidPassMenu::Claimed(const List<Value>& rewards) {
  const Handle<RaidPassMenu> self = this;
  // The news of the changed player goes out from the popup's callback and not along with the
  // reply. The slots are not redrawn here; that is left to OnMessage.
  StartRoutine(ClientUtil::ShowRewardPopup(this, rewards, {}, {}, [self] {
    if (self) self->Send(EPopupMsg::NewUserInfoReceived);
  }));
}

Routine RaidPassMenu::UpdateTimer() {
  // The end date is read again each second, so a pass replaced by Init is followed. A menu opened
  // after the end skips the loop and goes straight to the fetch.
  while (mrp && mrp->EndDate.ToServerTime() > Util::GetServerTime()) {
    timer->SetText(ClientUtil::GetRemainTimeStr(mrp->EndDate.ToServerTime() - Util::GetServerTime(), false, false));
    co_await RealSeconds(1);
  }
  Send(EPopupMsg::WaitBoxOn);
  const Handle<RaidPassMenu> self = this;
  // The result is not examined: the wait box is lifted and the news is sent even if the fetch
  // failed.
  user->CallCloudFunction("FetchUserInfo", {}, [self](const CloudResult&) {
    if (!self) return;
    self->Send(EPopupMsg::WaitBoxOff);
    self->Send(EPopupMsg::NewUserInfoReceived);
  });
}

void RaidPassMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  // A closed menu is left alone, because Init would fill its rows and restart its timer.
  if (msg == EPopupMsg::UserInfoUpdated && !sceneClosed) Init(user);
}
