/*
 * Deals a claim's rewards out as rows, then lets the player open the boxed ones and leave. Start
 * resets the screen and starts ShowResultAll, which makes the rows and shows the buttons at the
 * end. From then on OnFrame keeps the buttons in step with the boxes, and the active btnRoot is
 * what allows closing. OnMessage sets the waitShowReward flag on which the dealing loop pauses.
 */
#include "features/modes/raid/raid_reward.h"

#include "core/services/node_util.h"
#include "core/services/sound_manager.h"
#include "data/master/record_helpers.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"
#include "platform/scene/tween.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "ui/widgets/results/reward_bar.h"

void RaidReward::Apply(bool win, int myRank, const List<Value>& rewards) {
  // A rank below 1 means no place: 0 shows "-", 1 shows "1".
  Start(win, myRank < 1 ? "-" : ToText(myRank), rewards);
}

void RaidReward::Start(bool win, const std::string& shownRank, const List<Value>& rewards) {
  const Ref<UserInfo> player = RulesHost::Get().CurrentUser();
  userNameLv->SetText(FormatLocal("CODE_LV", player->Level) + "   " + player->GetNickname());
  for (const Handle<Node>& part : {victory, clearInfo, btnRoot}) part->SetActive(false);
  if (defeat) defeat->SetActive(false);
  if (newRecordEff) newRecordEff->SetActive(false);
  // This bar is the template for the rows; it stays hidden and each copy is switched on by itself.
  rewardBar->GetNode()->SetActive(false);
  SetActive(true);
  StartRoutine(ShowResultAll(win, shownRank, rewards), "ShowResultAll");
}

Routine RaidReward::ShowResultAll(bool win, std::string shownRank, List<Value> rewards) {
  waitForReward = true;
  SendToFather(EPopupMsg::FFMode, {true});
  co_await Seconds(0.3f);
  victory->SetActive(win);
  if (defeat) defeat->SetActive(!win);
  clearInfo->SetActive(true);
  rank->SetText(shownRank);
  rank->GetNode()->SetActive(win);
  if (newRecordEff) newRecordEff->SetActive(win);
  co_await Seconds(0.3f);

  float delay = 0.4f;
  // Dragging is off while rows are dealt, so the player's scrolling does not compete with Reveal;
  // it comes back after the last row.
  if (scrollView) scrollView->draggable = false;
  co_await Seconds(0.7f);
  for (const Value& reward : rewards) {
    if (!reward.IsMap()) continue;
    while (waitShowReward) co_await NextFrame();
    co_await Seconds(delay);
    const Handle<RewardBar> row = Instantiate(rewardBar, rewardTableGrid);
    ClientUtil::InitTransform(row);
    row->GetNode()->SetActive(true);
    row->Apply(reward.AsMap(), this, 1);
    // A tier makes the reward a closed box; a tier that is not a number counts as 1.
    if (const Value tier = reward.Get(boxTierKey); !tier.IsNone()) {
      row->ShowRewardBox(Text::TryParseInt(tier.ToString()).value_or(1));
    }
    if (soundComplete) SoundManager::Instance()->PlaySfx(soundComplete);
    rewardTableGrid->Reposition();
    co_await Seconds(delay);
    // The pause comes before and after each row and shrinks by a tenth: 0.4, 0.36, 0.324 seconds,
    // so long lists speed up.
    delay *= 0.9f;
    if (scrollView) scrollView->Reveal(row, 0);  // the newest row, at once
    createdRewardBars.Add(row);
  }
  rewardTableGrid->Reposition();
  if (scrollView) scrollView->draggable = true;
  btnRoot->SetActive(true);
  UpdateButton();
  SendToFather(EPopupMsg::FFMode, {false});
  waitForReward = false;
}

bool RaidReward::HasUnopened() const {
  return createdRewardBars.Any([](const Handle<RewardBar>& row) {
    // The row and both of its buttons may be missing, so each is tested before it is asked.
    return row &&
           ((row->cardOpenBtn && row->cardOpenBtn->IsActive()) || (row->boxOpenBtn && row->boxOpenBtn->IsActive()));
  });
}

void RaidReward::UpdateButton() {
  const bool closed = HasUnopened();
  btnClose->SetActive(!closed);
  btnOpenAll->SetActive(closed);
}

void RaidReward::OnFrame() {
  // Checked every frame because a box can be opened on its own row, without a call to this class.
  if (btnRoot->IsActive()) UpdateButton();
}

void RaidReward::OpenAllBox() {
  for (const Handle<RewardBar>& row : createdRewardBars) {
    if (row) row->OpenRewardBoxImmediately();
  }
  UpdateButton();
}

bool RaidReward::CanClose() { return btnRoot->IsActive(); }

void RaidReward::ReqClose() {
  if (!CanClose()) return;
  // With boxes still closed, a request to close opens them all instead; a later request, with none
  // left, closes the screen.
  if (HasUnopened()) return OpenAllBox();
  Close();
}

void RaidReward::Close() {
  SendToFather(EPopupMsg::NewUserInfoReceived);
  ScenePopupController::Close();
}

void RaidReward::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  // A screen over this one, as a hero's card, hides it and holds the dealing until it has gone.
  const bool covered = msg == EPopupMsg::Opened && GetPopups().Count() == 1;
  // Only the first screen to open and the last to go count: a second one on top gives a count of 2
  // and changes nothing.
  const bool uncovered = msg == EPopupMsg::Closed && GetPopups().Empty();
  if (!covered && !uncovered) return;
  waitShowReward = covered;
  for (const Handle<Component>& part : Fadable::Of(GetNode())) part.As<Fadable>()->SetAlpha(covered ? 0 : 1);
}
