/*
 * Fills the season pass popup's quest and reward pages. A page's Apply hands its list the ordered
 * records and the popup, then walks the rows with the player's record to settle buttons, locks and
 * marks, and UserInfoUpdated repeats that walk for a newer record. Rows send their claims to the
 * popup they keep as mother. Countdowns are named routines, started by Apply when the part is
 * active in the scene and by OnEnable otherwise. The pages read CurSeasonPass unchecked, so they
 * must be given a player who has one.
 */
#include "features/meta/quests/season_pass_popup.h"

#include "core/local_text.h"
#include "core/server_clock.h"
#include "core/services/textures.h"
#include "core/time_text.h"
#include "data/master/general_reward.h"
#include "data/master/illustration_info.h"
#include "data/master/master_quest.h"
#include "data/master/master_season_pass.h"
#include "data/master/monster_drop_info.h"
#include "data/player/pass_records.h"
#include "data/player/player_host.h"
#include "data/player/quest_records.h"
#include "data/player/user_info.h"
#include "features/meta/quests/season_pass_shop.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/characters/character_views.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/lists/list_trackers.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/ui_infos.h"

using ClientUtil::GetLocalStr;
using ClientUtil::GetRemainTimeStr;

// The season pass's pages and their rows: the quests of each period and the rewards of each step.
namespace {

// These are the two types that the week's point limit locks, and they sort ahead of the others at
// an equal start delay.
bool IsPeriodic(const std::string& type) { return type == "Daily" || type == "Weekly"; }

DateTime Now() { return Util::GetServerTime(); }

// A date up to 2 January 2000 counts as not set, so a default value doesn't pass for a real time.
bool IsSet(const ServerDateTime& time) { return time.ToServerTime() > DateTime(2000, 1, 2); }

Handle<SeasonPassPopup> ScreenOf(const Component& part) { return part.GetInParents<SeasonPassPopup>(); }

// The screen that a row claims through: the one its page handed the list, else the one it stands in.
Handle<SeasonPassPopup> MotherOf(const UIListItemBase& row) {
  if (const Handle<SeasonPassPopup> given = row.listener.As<SeasonPassPopup>()) return given;
  return ScreenOf(row);
}

// A colour of the season's data, six hexadecimal digits; anything else leaves the colour as it is.
void Tint(const Handle<BasicSprite>& sprite, const std::string& digits) {
  const std::optional<Color> color = Color::TryParse("#" + digits);
  if (!sprite || !color) return;
  // A plate's colour is its fill: a tint would only darken the fill it has.
  if (const Handle<Plate> plate = sprite.As<Plate>()) return void(plate->fill = Paint::Solid(*color));
  sprite->SetColor(*color);
}

}  // namespace

// ---- quest rows ----

void UIListItemSeasonPassQuests::Apply(const Ref<SeasonPassQuestInfo>& quest) {
  UIListItem::Apply(quest);
  // Set again at each Apply, because a list may hand the row a different listener.
  mother = MotherOf(*this);
  mspq = quest->GetMasterSeasonPassQuest();
  const Ref<MasterSeasonPassQuest> master = mspq;
  if (!master) return SetActive(false);
  // Waiting and finished, together with IsRewarded, decide what the row shows. With a goal of 5
  // and the quest begun, a count of 3 shows progress or the link, a count of 5 shows the claim
  // button, and once claimed the row shows its finished mark under the blocker.
  const bool waiting = quest->StartedAt.ToServerTime() > Now();
  const bool finished = quest->Count >= master->Repeat;
  waitForStart->SetActive(waiting);
  remainStartDate->SetActive(waiting);
  blocker->SetActive(waiting || (finished && quest->IsRewarded));
  questDesc->SetActive(!waiting);
  questProgress->SetActive(!waiting);
  // A quest with a link shows the link button in place of the in-progress mark, and keeps that
  // button after the goal is met.
  onProgress->SetActive(!waiting && !finished && master->Link.empty());
  if (linkBtn) linkBtn->SetActive(!waiting && !master->Link.empty());
  reqRewardBtn->SetActive(finished && !quest->IsRewarded);
  onFinished->SetActive(finished && quest->IsRewarded);
  reward->SetActive(!waiting && !master->Rewards.Empty());
  if (!master->Rewards.Empty()) reward->SetBox(master->Rewards[0]);
  if (waiting) {
    if (IsActiveInScene()) RestartRoutine(UpdateQuestStartTimer(), "start");
    // Text and gauge are left unfilled while the quest waits. An Apply after the start time fills
    // them.
    return;
  }
  const std::string prefix = GetLocalStr(master->DescPrefix);
  questDesc->SetText((master->DescPrefix.empty() ? "" : prefix + "\n") + master->GetDesc(master->Desc));
  // The count can run past the goal, so it is held to it: 7 of 5 is drawn as 5 of 5.
  questProgress->SetGauge(static_cast<double>(std::min<int64_t>(quest->Count, master->Repeat)), master->Repeat, true);
  if (resetTimer) {
    resetTimer->SetActive(IsSet(quest->NextRefreshDate));
    if (IsActiveInScene() && IsSet(quest->NextRefreshDate)) RestartRoutine(UpdateQuestResetTimer(), "reset");
  }
}

void UIListItemSeasonPassQuests::UserInfoUpdated(const Ref<UserInfo>& player) {
  const Ref<MasterSeasonPassQuest> master = mspq;
  // Quests of other types are not bound by the week's points, so their rows stay as Apply left
  // them.
  if (!data || !master || !IsPeriodic(master->Type)) return;
  const bool over = player->CurSeasonPass->IsOverPointInWeek();
  // Only switched on here. Writing SetActive(over) would clear the blocker that Apply put on a
  // waiting or claimed row.
  if (over) blocker->SetActive(true);
  reqRewardBtn->SetInteractable(!over);
}

void UIListItemSeasonPassQuests::ReqQuestReward() {
  if (mother && data) mother->ReqSeasonPassQuestReward(data->MasterSeasonPassQuestID);
}

void UIListItemSeasonPassQuests::OnEnable() {
  // A row can be enabled before it has been given a quest, and the timers below read data
  // unchecked.
  if (!data) return;
  if (data->StartedAt.ToServerTime() > Now()) RestartRoutine(UpdateQuestStartTimer(), "start");
  if (resetTimer && IsSet(data->NextRefreshDate)) RestartRoutine(UpdateQuestResetTimer(), "reset");
}

Routine UIListItemSeasonPassQuests::UpdateQuestStartTimer() {
  // The quest is read through data at each round, so a row given another quest goes on with that
  // one's date.
  while (data->StartedAt.ToServerTime() > Now()) {
    remainStartDate->SetText(GetLocalStr("Format_SeasonPassQuest_D-Day", false,
                                         GetRemainTimeStr(data->StartedAt.ToServerTime() - Now(), false, true)));
    co_await RealSeconds(1);
  }
}

Routine UIListItemSeasonPassQuests::UpdateQuestResetTimer() {
  while (data->NextRefreshDate.ToServerTime() > Now()) {
    resetTimer->SetText(GetRemainTimeStr(data->NextRefreshDate.ToServerTime() - Now(), false, false));
    co_await RealSeconds(1);
  }
}

// ---- quest pages ----

bool SeasonPassQuestPage::Lists(const Ref<SeasonPassQuestInfo>& quest) const {
  const Ref<MasterSeasonPassQuest> master = quest->GetMasterSeasonPassQuest();
  // A quest without its master row is dropped here, which is what lets the sort key in
  // UpdateQuestList read the master unchecked.
  return master && questTypes.Contains(master->Type);
}

void SeasonPassQuestPage::OnCreate() {
  if (maxStepDesc) maxStepDesc->SetActive(false);
}

void SeasonPassQuestPage::Apply(const Ref<UserInfo>& player, const Ref<MasterSeasonPass>& season,
                                const Handle<SeasonPassPopup>& screen) {
  mother = screen;
  user = player;
  msp = season;
  Tint(rowBG, season->QusetBGColor);
  const Ref<SeasonPassInfo> pass = user->CurSeasonPass;
  if (pointLimitGauge) {
    // A negative limit hides the gauge. A limit of zero shows it but leaves its value alone, and
    // only a limit above zero sets it.
    pointLimitGauge->SetActive(pass->PointLimitInWeek >= 0);
    if (pass->PointLimitInWeek > 0) pointLimitGauge->SetGauge(pass->EarnPointInWeek, pass->PointLimitInWeek, true);
  }
  UpdateQuestList();
  if (scrollview) {
    // The layout has to take in the rows just filled before the scroll position is reset against
    // it.
    scrollview->Get<Widget>()->UpdateLayout();
    scrollview->ResetPosition();
  }
  if (IsActiveInScene()) RestartRoutine(UpdateResetLimitTimer(), "limit");
}

// Unlike Apply, this leaves the scroll position alone, so a player who claims halfway down the
// list keeps their place.
void SeasonPassQuestPage::UserInfoUpdated(const Ref<UserInfo>& player) {
  user = player;
  msp = user->CurSeasonPass->GetMasterSeasonPass();
  const Ref<SeasonPassInfo> pass = user->CurSeasonPass;
  if (pointLimitGauge) pointLimitGauge->SetActive(pass->PointLimitInWeek >= 0);
  if (pointLimitGauge && pass->PointLimitInWeek > 0) {
    pointLimitGauge->SetGauge(pass->EarnPointInWeek, pass->PointLimitInWeek);
  }
  UpdateQuestList();
}

void SeasonPassQuestPage::UpdateQuestList() {
  if (!user) return;
  const Ref<SeasonPassInfo> pass = user->CurSeasonPass;
  // At the last step the note takes the place of the list, and the rows are not built at all.
  if (pass->IsMaxStep()) {
    maxStepDesc->SetActive(true);
    questList->SetActive(false);
    return;
  }
  maxStepDesc->SetActive(false);
  questList->SetActive(true);
  const DateTime now = Now();
  List<Ref<SeasonPassQuestInfo>> rows =
      user->CurSeasonPassQuests.Where([this](const Ref<SeasonPassQuestInfo>& quest) { return Lists(quest); });
  // The lowest key comes first, which gives four bands: ready to claim, running, claimed, waiting
  // to start. A running daily quest without delay gets 1, one of another type with a delay of 3
  // gets 32, the same daily quest claimed gets 1001, and ready to claim it gets -99999. The bands
  // stay apart while StartDelay is from 0 to 99, since a delay of 100 adds as much as being
  // claimed.
  const auto key = [&](const Ref<SeasonPassQuestInfo>& quest) {
    const Ref<MasterSeasonPassQuest> master = quest->GetMasterSeasonPassQuest();
    int value = IsPeriodic(master->Type) ? 1 : 2;
    value += 10 * master->StartDelay;
    if (quest->IsRewarded) value += 1000;
    if (quest->StartedAt.ToServerTime() > now) value += 10000;
    if (!quest->IsRewarded && quest->Count >= master->Repeat) value -= 100000;
    return value;
  };
  rows.Sort([&](const auto& x, const auto& y) { return key(x) < key(y); });
  questList->Apply(rows, user, mother.As<ScenePopupController>());
  bool anyClaim = false;
  for (const Handle<UIListItemSeasonPassQuests>& row : questList->GetAllItems<UIListItemSeasonPassQuests>()) {
    // This has to follow the filling of the list, because it lays the weekly lock over the state
    // that a row's own Apply sets.
    row->UserInfoUpdated(user);
    anyClaim |= row->reqRewardBtn->IsActive();
  }
  allTakeBtn->SetActive(anyClaim);
  // Moved after the list is filled, so that it stays below the rows.
  if (bottomSpacer) bottomSpacer->MoveToLast();
}

int SeasonPassQuestPage::GetFinishedQuestCnt() const {
  if (!user) return 0;
  // Counted from the player's records and not from the rows, so the number doesn't depend on the
  // list having been built. Before the first Apply there is no user and the answer is 0.
  return user->CurSeasonPassQuests.Count(
      [&](const Ref<SeasonPassQuestInfo>& quest) { return Lists(quest) && quest->IsFinished() && !quest->IsRewarded; });
}

bool SeasonPassQuestPage::IsRewardedAllQuest() const {
  // No player, or a page that lists no quests at all, also counts as everything claimed.
  if (!user) return true;
  return !user->CurSeasonPassQuests.Any(
      [&](const Ref<SeasonPassQuestInfo>& quest) { return Lists(quest) && !quest->IsRewarded; });
}

void SeasonPassQuestPage::OnEnable() {
  if (user) RestartRoutine(UpdateResetLimitTimer(), "limit");
}

void SeasonPassQuestPage::OnDisable() {
  if (scrollview) scrollview->StopMoving();
}

Routine SeasonPassQuestPage::UpdateResetLimitTimer() {
  if (!pointLimitResetTimer) co_return;
  // The pass record is held for the whole run. Another record is taken up when the routine is
  // started again, as Apply and OnEnable do.
  const Ref<SeasonPassInfo> pass = user->CurSeasonPass;
  if (!IsSet(pass->NextPointLimitResetDate)) {
    pointLimitResetTimer->SetActive(false);
    co_return;
  }
  pointLimitResetTimer->SetActive(true);
  while (pass->NextPointLimitResetDate.ToServerTime() > Now()) {
    pointLimitResetTimer->SetText(GetRemainTimeStr(pass->NextPointLimitResetDate.ToServerTime() - Now(), false, false));
    co_await RealSeconds(1);
  }
}

// ---- reward rows ----

void UIListItemSeasonPassRewards::Apply(const Ref<SeasonPassReward>& step) {
  UIListItem::Apply(step);
  // The popup must be known before the next lines, since Season() is read through it. Without a
  // popup the row is treated as an ordinary step.
  mother = MotherOf(*this);
  freePassReward->SetBox(step->FreePassReward);
  diaPassReward->SetBox(step->DiaPassReward);
  const Ref<MasterSeasonPass> season = mother ? mother->Season() : nullptr;
  // With a MaxStep of 50 and no LimitStep, the row of step 51 stands for everything beyond the cap
  // and reads "50+". In a season with LimitStep set, it would read "51".
  isOverStepReward = season && !season->LimitStep && season->MaxStep < step->Step;
  stepLabel->SetText(isOverStepReward ? Format("{0}+", season->MaxStep) : std::to_string(step->Step));
}

void UIListItemSeasonPassRewards::UpdateUserInfo(const Ref<UserInfo>& player) {
  if (!data) return;
  const Ref<SeasonPassInfo> pass = player->CurSeasonPass;
  const Ref<MasterSeasonPass> season = pass->GetMasterSeasonPass();
  const int step = data->Step;
  const int cur = pass->SeasonPassStep;
  // The row above the cap pays repeatedly, so it does not count as taken. Whether it can be
  // claimed comes from the counts left.
  const bool freeTaken = !isOverStepReward && pass->RewardedSteps.Contains(step);
  const bool upTaken = !isOverStepReward && pass->RewardedDiaSteps.Contains(step);
  const int freeLeft = pass->GetOverStepFreeRewardCnt();
  const int upLeft = pass->GetOverStepDiaRewardCnt();
  rewardedRoot_Free->SetActive(freeTaken);
  rewardedRoot_Dia->SetActive(upTaken);
  // At step 12, row 13 and those above it take gtCurStepColor, while row 12 and those below take
  // lteCurStepColor.
  const Color tone = step > cur ? gtCurStepColor : lteCurStepColor;
  stepBG->SetColor(tone);
  if (freeRewardBG) freeRewardBG->SetColor(tone);
  stepLabel->SetColor(step > cur ? gtCurStepColor : Color{1, 1, 1, 1});
  if (highlightEffect) highlightEffect->SetActive(season && season->HighlightRewardSteps.Contains(step) && !upTaken);
  stepUpPrice->SetText(std::to_string(season ? season->StepUpPrice : 0));
  // Only the step right after the current one can be bought: at step 12 that is row 13. The row
  // above the cap is left out.
  buyStepBtn->SetActive(step == cur + 1 && !isOverStepReward);
  // A claim needs a step that has been reached and not taken. The row above the cap must also have
  // at least one reward left.
  freeRewardBtn->SetActive(!freeTaken && step <= cur && (!isOverStepReward || freeLeft > 0));
  // The upgraded track's claim shows as the free one does: the server tells a player without the pass why not.
  diaRewardBtn->SetActive(!upTaken && step <= cur && (!isOverStepReward || upLeft > 0));
  // The background and the claim button take turns, so this must come after the button's state has
  // been set.
  if (freeRewardBG) freeRewardBG->SetActive(!freeRewardBtn->IsActive());
  if (diaRewardBG) diaRewardBG->SetActive(!diaRewardBtn->IsActive());
  // Above the cap a season that does not stop there pays these once for every step climbed beyond it.
  const auto showLeft = [&](const Handle<Node>& dot, const Handle<Label>& number, int left) {
    if (!dot) return;
    dot->SetActive(isOverStepReward && left > 0);
    if (number) number->SetText(std::to_string(left));
  };
  showLeft(overStepFreeNoti, overStepFreeNum, freeLeft);
  showLeft(overStepDiaNoti, overStepDiaNum, upLeft);
}

void UIListItemSeasonPassRewards::ReqFreePassReward() {
  if (mother) mother->ReqSeasonPassReward(data->Step, false);
}

void UIListItemSeasonPassRewards::ReqDiaPassReward() {
  if (mother) mother->ReqSeasonPassReward(data->Step, true);
}

void UIListItemSeasonPassRewards::PurchaseStepUp() {
  if (mother) mother->PurchaseStepUp();
}

// ---- reward page ----

void SeasonPassRewardPage::OnCreate() {
  // Both stay hidden until Apply has filled the track, and Apply turns them on again.
  if (progressFG) progressFG->SetActive(false);
  if (titleRoot) titleRoot->SetActive(false);
}

void SeasonPassRewardPage::Apply(const Ref<UserInfo>& player, const Ref<MasterSeasonPass>& season,
                                 const Handle<SeasonPassPopup>& screen) {
  mother = screen;
  user = player;
  List<Ref<SeasonPassReward>> rows = season->SeasonPassRewards;
  // Highest step first: the track climbs up the screen, its last step at the top.
  rows.Sort([](const auto& x, const auto& y) { return x->Step > y->Step; });
  rewardList->Apply(rows, user, mother.As<ScenePopupController>());
  if (bottomSpacer) bottomSpacer->MoveToLast();
  // It walks the rows, so the list must be filled first, and it picks the tracked row that
  // ShowTracked needs below.
  UserInfoUpdated(user);
  Tint(scrollBG, season->RewardBGColor);
  if (progressFG) progressFG->SetActive(true);
  if (titleRoot) titleRoot->SetActive(true);
  // Looked up once and then kept, and left as it is when already set.
  if (!scrollview) scrollview = rewardList->GetInParents<ScrollView>();
  if (scrollview && tracked) ShowTracked();
  if (highlightReward) highlightReward->Apply(season);
}

// Shown, the list is thrown and springs back from its ends; hidden, a spring under way stops and only a throw is kept.
void SeasonPassRewardPage::OnEnable() {
  if (scrollview) scrollview->restrictWithinPanel = true;
}

void SeasonPassRewardPage::OnDisable() {
  if (!scrollview) return;
  scrollview->StopSpring();
  scrollview->restrictWithinPanel = false;
}

// The line fills from the bottom of the track up to the marker, which stands at the step reached within the view.
void SeasonPassRewardPage::OnLateFrame() {
  if (!progressFG || !scrollview || !progressFG->IsActiveInScene()) return;
  constexpr float kOvershoot = 3;
  const Handle<Node> line = progressFG->GetNode();
  // The default end is a point 3 units above the view's upper edge, so a full line runs out of
  // sight. It holds when the step reached is the season's last, or when there is no marker.
  Vec3 top = scrollview->GetNode()->ToWorld(Vec3{0, scrollview->LocalRect().Top() + kOvershoot, 0});
  if (!fillToTop && trackLastStep) top = trackLastStep->GetNode()->WorldPosition();
  // The end point is brought into the line's own space and measured from the line's bottom. With
  // the bottom at -200, an end at 150 gives a height of 350, while one at -250 would give -50 and
  // is held at 0. It is worked out on late frames because scrolling moves the marker.
  progressFG->SetHeight(std::max(0.0f, line->ToLocal(top).y - progressFG->LocalRect().Bottom()));
}

void SeasonPassHighlightReward::Apply(const Ref<MasterSeasonPass>& season) {
  // A season without highlight infos hides the whole part, so nothing of an earlier season stays
  // on show.
  SetActive(!season->HighlightRewardUIInfos.Empty());
  if (!season->HighlightRewardUIInfos.Empty()) ClientUtil::ApplyUIInfos(this, season->HighlightRewardUIInfos);
}

void SeasonPassRewardPage::ShowTracked() {
  // The rows have to be in their places before Reveal scrolls to one. The marker follows last,
  // since the scrolling moves the row it stands on.
  rewardList->RePositionGrid();
  if (tracked) scrollview->Reveal(tracked->GetNode(), 0);
  scrollview->RestrictWithinBounds(false);
  if (trackLastStep) trackLastStep->Track();
}

void SeasonPassRewardPage::UserInfoUpdated(const Ref<UserInfo>& player) {
  user = player;
  const int cur = user->CurSeasonPass->SeasonPassStep;
  const Ref<MasterSeasonPass> season = user->CurSeasonPass->GetMasterSeasonPass();
  // Without a season the cap is 0, so any step above 0 counts as beyond it in the test below.
  const int max = season ? season->MaxStep : 0;
  for (const Handle<UIListItemSeasonPassRewards>& row : rewardList->GetAllItems<UIListItemSeasonPassRewards>()) {
    // The row of the step reached, or the row above the cap while the pass is beyond it.
    const int step = row->data->Step;
    // With a cap of 50, a player at step 50 tracks row 50 and the line fills to the top. At step
    // 53 no row matches exactly, so row 51 is tracked and the line ends at the marker.
    if (step == cur || (step > max && cur > max)) {
      tracked = row;
      fillToTop = step == max;
      if (trackLastStep) trackLastStep->targetObj = row->GetNode();
    }
    row->UpdateUserInfo(user);
  }
  // Reached when no row has matched so far, for instance at step 0 with rows that begin at 1. A
  // row tracked earlier is kept, and the test on the count keeps index 0 valid.
  if (!tracked && rewardList->GetDataListCount() > 0) {
    tracked = rewardList->GetAllItems<UIListItemSeasonPassRewards>()[0];
    if (trackLastStep) trackLastStep->targetObj = tracked->GetNode();
  }
  allTakeBtn->SetActive(user->CurSeasonPass->GetRemainRewardCnt() > 0);
}
