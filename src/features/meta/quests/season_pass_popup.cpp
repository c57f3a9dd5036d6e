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

namespace {

bool IsPeriodic(const std::string& type) { return type == "Daily" || type == "Weekly"; }

DateTime Now() { return Util::GetServerTime(); }

bool IsSet(const ServerDateTime& time) { return time.ToServerTime() > DateTime(2000, 1, 2); }

Handle<SeasonPassPopup> ScreenOf(const Component& part) { return part.GetInParents<SeasonPassPopup>(); }

// The screen that a row claims through: the one its page handed the list, else the one it stands in.
Handle<SeasonPassPopup> MotherOf(const UIListItemBase& row) {
  if (const Handle<SeasonPassPopup> given = row.listener.As<SeasonPassPopup>()) return given;
  return ScreenOf(row);
}

// Moves a widget up by `by`, both its lines, as a strip takes the place of one hidden above it.
void Lift(const Handle<Widget>& widget, float by) {
  widget->anchors.top.absolute += by;
  widget->anchors.bottom.absolute += by;
  widget->UpdateLayout();
}

void SetCount(const Handle<Node>& dot, const Handle<Label>& label, bool shown, int count) {
  dot->SetActive(shown);
  label->SetText(std::to_string(count));
}

// A colour of the season's data, six hexadecimal digits; anything else leaves the colour as it is.
void Tint(const Handle<BasicSprite>& sprite, const std::string& digits) {
  const std::optional<Color> color = Color::TryParse("#" + digits);
  if (!sprite || !color) return;
  // A plate's colour is its fill: a tint would only darken the fill it has.
  if (const Handle<Plate> plate = sprite.As<Plate>()) return void(plate->fill = Paint::Solid(*color));
  sprite->SetColor(*color);
}

void ShowTab(const Handle<Node>& on, const Handle<Node>& off, bool current) {
  on->SetActive(current);
  if (off) off->SetActive(!current);
}

}  // namespace

// ---- quest rows ----

void UIListItemSeasonPassQuests::Apply(const Ref<SeasonPassQuestInfo>& quest) {
  UIListItem::Apply(quest);
  mother = MotherOf(*this);
  mspq = quest->GetMasterSeasonPassQuest();
  const Ref<MasterSeasonPassQuest> master = mspq;
  if (!master) return SetActive(false);
  const bool waiting = quest->StartedAt.ToServerTime() > Now();
  const bool finished = quest->Count >= master->Repeat;
  waitForStart->SetActive(waiting);
  remainStartDate->SetActive(waiting);
  blocker->SetActive(waiting || (finished && quest->IsRewarded));
  questDesc->SetActive(!waiting);
  questProgress->SetActive(!waiting);
  onProgress->SetActive(!waiting && !finished && master->Link.empty());
  if (linkBtn) linkBtn->SetActive(!waiting && !master->Link.empty());
  reqRewardBtn->SetActive(finished && !quest->IsRewarded);
  onFinished->SetActive(finished && quest->IsRewarded);
  reward->SetActive(!waiting && !master->Rewards.Empty());
  if (!master->Rewards.Empty()) reward->SetBox(master->Rewards[0]);
  if (waiting) {
    if (IsActiveInScene()) StartRoutine(UpdateQuestStartTimer(), "start");
    return;
  }
  const std::string prefix = GetLocalStr(master->DescPrefix);
  questDesc->SetText((master->DescPrefix.empty() ? "" : prefix + "\n") + master->GetDesc(master->Desc));
  questProgress->SetGauge(static_cast<double>(std::min<int64_t>(quest->Count, master->Repeat)), master->Repeat, true);
  if (progressText)
    progressText->SetText(Format("{0:N0} / {1:N0}", std::min<int64_t>(quest->Count, master->Repeat), master->Repeat));
  if (resetTimer) {
    resetTimer->SetActive(IsSet(quest->NextRefreshDate));
    if (IsActiveInScene() && IsSet(quest->NextRefreshDate)) StartRoutine(UpdateQuestResetTimer(), "reset");
  }
}

void UIListItemSeasonPassQuests::UserInfoUpdated(const Ref<UserInfo>& player) {
  const Ref<MasterSeasonPassQuest> master = mspq;
  if (!data || !master || !IsPeriodic(master->Type)) return;
  const bool over = player->CurSeasonPass->IsOverPointInWeek();
  if (over) blocker->SetActive(true);
  reqRewardBtn->SetInteractable(!over);
}

void UIListItemSeasonPassQuests::ReqQuestReward() {
  if (mother && data) mother->ReqSeasonPassQuestReward(data->MasterSeasonPassQuestID);
}

void UIListItemSeasonPassQuests::OnEnable() {
  if (!data) return;
  if (data->StartedAt.ToServerTime() > Now()) StartRoutine(UpdateQuestStartTimer(), "start");
  if (resetTimer && IsSet(data->NextRefreshDate)) StartRoutine(UpdateQuestResetTimer(), "reset");
}

Routine UIListItemSeasonPassQuests::UpdateQuestStartTimer() {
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
  if (!master) return false;
  if (questTypes.Contains(master->Type)) return true;
  return questTypes.Contains("Etc") && !IsPeriodic(master->Type);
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
    pointLimitGauge->SetActive(pass->PointLimitInWeek >= 0);
    if (pass->PointLimitInWeek > 0) pointLimitGauge->SetGauge(pass->EarnPointInWeek, pass->PointLimitInWeek, true);
    if (pointLimitText)
      pointLimitText->SetText(Format("{0:N0} / {1:N0}", pass->EarnPointInWeek, pass->PointLimitInWeek));
  }
  UpdateQuestList();
  if (scrollview) {
    scrollview->Get<Widget>()->UpdateLayout();
    scrollview->ResetPosition();
  }
  if (IsActiveInScene()) StartRoutine(UpdateResetLimitTimer(), "limit");
}

void SeasonPassQuestPage::UserInfoUpdated(const Ref<UserInfo>& player) {
  user = player;
  msp = user->CurSeasonPass->GetMasterSeasonPass();
  const Ref<SeasonPassInfo> pass = user->CurSeasonPass;
  if (pointLimitGauge && pass->PointLimitInWeek > 0) {
    pointLimitGauge->SetGauge(pass->EarnPointInWeek, pass->PointLimitInWeek);
    if (pointLimitText)
      pointLimitText->SetText(Format("{0:N0} / {1:N0}", pass->EarnPointInWeek, pass->PointLimitInWeek));
  }
  UpdateQuestList();
}

void SeasonPassQuestPage::UpdateQuestList() {
  if (!user) return;
  const Ref<SeasonPassInfo> pass = user->CurSeasonPass;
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
    row->UserInfoUpdated(user);
    anyClaim |= row->reqRewardBtn->IsActive() && row->reqRewardBtn->IsInteractable();
  }
  allTakeBtn->SetActive(anyClaim);
  if (bottomSpacer) bottomSpacer->MoveToLast();
}

int SeasonPassQuestPage::GetFinishedQuestCnt() const {
  if (!user) return 0;
  return user->CurSeasonPassQuests.Count(
      [&](const Ref<SeasonPassQuestInfo>& quest) { return Lists(quest) && quest->IsFinished() && !quest->IsRewarded; });
}

bool SeasonPassQuestPage::IsRewardedAllQuest() const {
  if (!user) return true;
  return !user->CurSeasonPassQuests.Any(
      [&](const Ref<SeasonPassQuestInfo>& quest) { return Lists(quest) && !quest->IsRewarded; });
}

void SeasonPassQuestPage::OnEnable() {
  if (user) StartRoutine(UpdateResetLimitTimer(), "limit");
}

void SeasonPassQuestPage::OnDisable() {
  if (scrollview) scrollview->StopMoving();
}

Routine SeasonPassQuestPage::UpdateResetLimitTimer() {
  if (!pointLimitResetTimer) co_return;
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
  mother = MotherOf(*this);
  freePassReward->SetBox(step->FreePassReward);
  diaPassReward->SetBox(step->DiaPassReward);
  const Ref<MasterSeasonPass> season = mother ? mother->Season() : nullptr;
  isOverStepReward = season && !season->LimitStep && season->MaxStep < step->Step;
  stepLabel->SetText(isOverStepReward ? Format("{0}+", season->MaxStep) : std::to_string(step->Step));
}

void UIListItemSeasonPassRewards::UpdateUserInfo(const Ref<UserInfo>& player) {
  if (!data) return;
  const Ref<SeasonPassInfo> pass = player->CurSeasonPass;
  const Ref<MasterSeasonPass> season = pass->GetMasterSeasonPass();
  const int step = data->Step;
  const int cur = pass->SeasonPassStep;
  const bool freeTaken = !isOverStepReward && pass->RewardedSteps.Contains(step);
  const bool upTaken = !isOverStepReward && pass->RewardedDiaSteps.Contains(step);
  const int freeLeft = pass->GetOverStepFreeRewardCnt();
  const int upLeft = pass->GetOverStepDiaRewardCnt();
  rewardedRoot_Free->SetActive(freeTaken);
  rewardedRoot_Dia->SetActive(upTaken);
  const Color tone = step > cur ? gtCurStepColor : lteCurStepColor;
  stepBG->SetColor(tone);
  if (freeRewardBG) freeRewardBG->SetColor(tone);
  stepLabel->SetColor(step > cur ? gtCurStepColor : Color{1, 1, 1, 1});
  if (highlightEffect) highlightEffect->SetActive(season && season->HighlightRewardSteps.Contains(step) && !upTaken);
  stepUpPrice->SetText(std::to_string(season ? season->StepUpPrice : 0));
  buyStepBtn->SetActive(step == cur + 1 && !isOverStepReward && season && cur < season->MaxStep);
  freeRewardBtn->SetActive(!freeTaken && step <= cur && (!isOverStepReward || freeLeft > 0));
  diaRewardBtn->SetActive(!upTaken && step <= cur && pass->BuyDiaPass && (!isOverStepReward || upLeft > 0));
  if (diaLock) diaLock->SetActive(!pass->BuyDiaPass);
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
  UserInfoUpdated(user);
  Tint(scrollBG, season->RewardBGColor);
  if (progressFG) progressFG->SetActive(true);
  if (titleRoot) titleRoot->SetActive(true);
  if (!scrollview) scrollview = rewardList->GetInParents<ScrollView>();
  if (scrollview && tracked) StartRoutine(ShowTracked(), "ShowTracked");
  if (highlightReward) highlightReward->Apply(season);
}

void SeasonPassRewardPage::OnDisable() {
  if (scrollview) scrollview->StopMoving();
}

// The line fills from the bottom of the track up to the marker, which stands at the step reached within the view.
void SeasonPassRewardPage::OnLateFrame() {
  if (!progressFG || !scrollview || !progressFG->IsActiveInScene()) return;
  constexpr float kOvershoot = 3;
  const Handle<Node> line = progressFG->GetNode();
  Vec3 top = scrollview->GetNode()->ToWorld(Vec3{0, scrollview->LocalRect().Top() + kOvershoot, 0});
  if (!fillToTop && trackLastStep) top = trackLastStep->GetNode()->WorldPosition();
  progressFG->SetHeight(std::max(0.0f, line->ToLocal(top).y - progressFG->LocalRect().Bottom()));
}

void SeasonPassHighlightReward::Apply(const Ref<MasterSeasonPass>& season) {
  SetActive(!season->HighlightRewardUIInfos.Empty());
  if (!season->HighlightRewardUIInfos.Empty()) ClientUtil::ApplyUIInfos(this, season->HighlightRewardUIInfos);
}

Routine SeasonPassRewardPage::ShowTracked() {
  co_await Frames(3);  // the rows are laid out, and the list has come to rest at its top
  rewardList->RePositionGrid();
  if (tracked) scrollview->Reveal(tracked->GetNode(), 0);
  scrollview->RestrictWithinBounds(false);
  if (trackLastStep) trackLastStep->Track();
}

void SeasonPassRewardPage::UserInfoUpdated(const Ref<UserInfo>& player) {
  user = player;
  const int cur = user->CurSeasonPass->SeasonPassStep;
  const Ref<MasterSeasonPass> season = user->CurSeasonPass->GetMasterSeasonPass();
  const int max = season ? season->MaxStep : 0;
  for (const Handle<UIListItemSeasonPassRewards>& row : rewardList->GetAllItems<UIListItemSeasonPassRewards>()) {
    // The row of the step reached, or the row above the cap while the pass is beyond it.
    const int step = row->data->Step;
    if (step == cur || (step > max && cur > max)) {
      tracked = row;
      fillToTop = step == max;
      if (trackLastStep) trackLastStep->targetObj = row->GetNode();
    }
    row->UpdateUserInfo(user);
  }
  if (!tracked && rewardList->GetDataListCount() > 0) {
    tracked = rewardList->GetAllItems<UIListItemSeasonPassRewards>()[0];
    if (trackLastStep) trackLastStep->targetObj = tracked->GetNode();
  }
  allTakeBtn->SetActive(user->CurSeasonPass->GetRemainRewardCnt() > 0);
}

// ---- the screen ----

void SeasonPassPopup::Init(const Ref<UserInfo>& player, Callback closed, const Handle<WorldMapNPC>& character) {
  NpcFuncPopup::Init(player, std::move(closed), character);
  msp = user->CurSeasonPass ? user->CurSeasonPass->GetMasterSeasonPass() : nullptr;
  if (!msp) return Close();
  if (gaugeBG) gaugeBG->SetActive(msp->PointLimitInWeek != -1);
  if (gaugeBG && subTabBG && !gaugeBG->IsActive()) {
    // The tabs' strip takes the place of the week's points, and the pages under it follow.
    const float lift = gaugeBG->Height();
    Lift(subTabBG, lift);
    for (const Handle<SeasonPassQuestPage>& page : {dailyQuestPage, weeklyQuestPage, seasonQuestPage}) {
      const Handle<Widget> area = page->Get<Widget>();
      area->anchors.top.absolute += lift;
      area->UpdateLayout();
    }
  }
  if (background && !msp->BackgroundImg.empty()) ClientUtil::LoadTexture("Map/" + msp->BackgroundImg, background);
  if (charRoot && charPanel) CreateSceneCharacters(msp->CharInfos, charRoot, charPanel, createdChars);
  ShowHeader();
  if (passShopBtn) passShopBtn->SetActive(!SeasonPassShop::Lines().Empty());
  rewardPage->Apply(user, msp, this);
  for (const Handle<SeasonPassQuestPage>& page : {dailyQuestPage, weeklyQuestPage, seasonQuestPage}) {
    page->Apply(user, msp, this);
    page->SetActive(false);
  }
  rewardPage->SetActive(false);
  timeQuestPage->SetActive(false);
  UpdateNotis();
  const bool rewardDot = newNoti_PassReward->IsActive();
  const bool questDot = newNoti_PassTimeQuest->IsActive();
  if ((rewardDot && !questDot) || user->CurSeasonPass->IsMaxStep()) curPage = SeasonPassTab::RewardPage;
  const List<std::pair<Handle<SeasonPassQuestPage>, SeasonPassTab>> subPages = {
      {dailyQuestPage, SeasonPassTab::DailyQuestPage},
      {weeklyQuestPage, SeasonPassTab::WeeklyQuestPage},
      {seasonQuestPage, SeasonPassTab::SeasonQuestPage}};
  const List<Handle<Node>> subDots = {newNoti_DailyPassQuest, newNoti_WeeklyPassQuest, newNoti_SeasonPassQuest};
  for (int index = 0; index < subPages.Count(); ++index) {
    const bool pick = questDot ? subDots[index]->IsActive() : !subPages[index].first->IsRewardedAllQuest();
    if (pick) {
      curSubPage = subPages[index].second;
      break;
    }
  }
  UpdateTabBtns();
  UpdateSubTabBtns();
  SendToFather(EPopupMsg::ShowBackBtnUILayer, {Value(Ref<IPopup>(this))});
  if (timer) StartRoutine(UpdateTimer(), "UpdateTimer");
}

void SeasonPassPopup::ShowHeader() {
  const Ref<SeasonPassInfo> pass = user->CurSeasonPass;
  title->SetText(msp->GetName());
  subTitle->SetText(msp->GetSubTitle());
  curStep->SetText(std::to_string(pass->IsMaxStep() ? msp->MaxStep : pass->SeasonPassStep + 1));
  if (pass->PointPerStep > 0) curSeasonPassProgress->SetGauge(pass->GetRemainPoint(), pass->PointPerStep, true);
  if (pointText) pointText->SetText(Format("{0:N0} / {1:N0}", pass->GetRemainPoint(), pass->PointPerStep));
}

void SeasonPassPopup::Close() {
  SendToFather(EPopupMsg::UpdatePassNoti);
  NpcFuncPopup::Close();
}

void SeasonPassPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  NpcFuncPopup::OnMessage(sender, msg, param);
  // The figures are drawn above the screen's own panels, and so above any screen opened over this one: they step
  // out while one is open (the single card's screen among them, which stands where they do).
  const bool opensOrCloses = msg == EPopupMsg::Opened || msg == EPopupMsg::Closed;
  if (opensOrCloses && charRoot) charRoot->SetActive(GetPopups().Empty());
  if (msg != EPopupMsg::UserInfoUpdated || !msp) return;
  rewardPage->UserInfoUpdated(user);
  for (const Handle<SeasonPassQuestPage>& page : {dailyQuestPage, weeklyQuestPage, seasonQuestPage}) {
    page->UserInfoUpdated(user);
  }
  UpdateNotis();
  if (!seasonPassUpdateShowing) StartRoutine(OnSeasonPassUpdated(user->CurSeasonPass), "OnSeasonPassUpdated");
}

void SeasonPassPopup::ChangeToRewardPage() {
  if (curPage == SeasonPassTab::RewardPage) return;
  curPage = SeasonPassTab::RewardPage;
  UpdateTabBtns();
}

void SeasonPassPopup::ChangeToTimeQuestPage() {
  if (curPage == SeasonPassTab::TimeQuestPage) return;
  curPage = SeasonPassTab::TimeQuestPage;
  UpdateTabBtns();
}

void SeasonPassPopup::ChangeToDailyQuestPage() {
  if (curSubPage == SeasonPassTab::DailyQuestPage) return;
  curSubPage = SeasonPassTab::DailyQuestPage;
  UpdateSubTabBtns();
}

void SeasonPassPopup::ChangeToWeeklyQuestPage() {
  if (curSubPage == SeasonPassTab::WeeklyQuestPage) return;
  curSubPage = SeasonPassTab::WeeklyQuestPage;
  UpdateSubTabBtns();
}

void SeasonPassPopup::ChangeToSeasonQuestPage() {
  if (curSubPage == SeasonPassTab::SeasonQuestPage) return;
  curSubPage = SeasonPassTab::SeasonQuestPage;
  UpdateSubTabBtns();
}

void SeasonPassPopup::OpenSeasonPassShop() {
  ClientUtil::LoadScene<SeasonPassShop>(
      "SeasonPassShop", [player = user](Handle<SeasonPassShop> shop) { shop->Init(player); }, this);
}

void SeasonPassPopup::ShowSeasonPassTip() {
  ClientUtil::ShowPopupBox(GetLocalStr("SEASONPASS_TIP"), this, {}, false, TextAlignment::Left);
}

void SeasonPassPopup::UpdateNotis() {
  const Ref<SeasonPassInfo> pass = user->CurSeasonPass;
  const int daily = dailyQuestPage->GetFinishedQuestCnt();
  const int weekly = weeklyQuestPage->GetFinishedQuestCnt();
  const int season = seasonQuestPage->GetFinishedQuestCnt();
  const bool open = !pass->IsMaxStep() && !pass->IsOverPointInWeek();
  const int rewards = pass->GetRemainRewardCnt();
  SetCount(newNoti_PassReward, numNoti_PassReward, rewards > 0, rewards);
  SetCount(newNoti_PassTimeQuest, numNoti_TimePassQuest, open && daily + weekly + season > 0, daily + weekly + season);
  SetCount(newNoti_DailyPassQuest, numNoti_DailyPassQuest, open && daily > 0, daily);
  SetCount(newNoti_WeeklyPassQuest, numNoti_WeeklyPassQuest, open && weekly > 0, weekly);
  SetCount(newNoti_SeasonPassQuest, numNoti_SeasonPassQuest, !pass->IsMaxStep() && season > 0, season);
}

void SeasonPassPopup::UpdateTabBtns() {
  const bool rewards = curPage == SeasonPassTab::RewardPage;
  rewardPage->SetActive(rewards);
  timeQuestPage->SetActive(curPage == SeasonPassTab::TimeQuestPage);
  ShowTab(rewardTab_On, rewardTab_Off, rewards);
  ShowTab(timeQuestTab_On, timeQestTab_Off, curPage == SeasonPassTab::TimeQuestPage);
  if (curPage == SeasonPassTab::TimeQuestPage) UpdateSubTabBtns();
  if (rewards) rewardPage->Apply(user, msp, this);
}

void SeasonPassPopup::UpdateSubTabBtns() {
  const List<std::tuple<Handle<SeasonPassQuestPage>, Handle<Node>, Handle<Node>, SeasonPassTab>> pages = {
      {dailyQuestPage, dailyQuestTab_On, dailyQuestTab_Off, SeasonPassTab::DailyQuestPage},
      {weeklyQuestPage, weeklyQuestTab_On, weeklyQuestTab_Off, SeasonPassTab::WeeklyQuestPage},
      {seasonQuestPage, seasonQuestTab_On, seasonQuestTab_Off, SeasonPassTab::SeasonQuestPage}};
  for (const auto& [page, on, off, tab] : pages) {
    page->SetActive(tab == curSubPage);
    ShowTab(on, off, tab == curSubPage);
    if (tab == curSubPage) page->Apply(user, msp, this);
  }
}

void SeasonPassPopup::UpdateChars() {
  if (!msp || !charRoot || !charPanel) return;
  const Handle<CharacterManager> pool = CharacterManager::Instance();
  for (const Handle<SpriteAnimation>& made : createdChars) {
    if (pool && made) pool->TakeBack(made);
  }
  createdChars.Clear();
  const auto [layer, order] = charPanel->DrawnSorting();
  for (const Ref<SceneCharInfo>& info : msp->CharInfos) {
    const Handle<SpriteAnimation> figure = CreateSceneCharacter(*info, charRoot, order + 1, layer);
    if (!figure) continue;
    figure->GetNode()->SetLayerWithChildren(charPanel->GetNode()->Layer());
    createdChars.Add(figure);
  }
}

// What a quest's link opens is the link button's own business: the screen does nothing with it.
void SeasonPassPopup::OnLinkClicked(const std::string&) {}

void SeasonPassPopup::ReqSeasonPassQuestReward(int questID) {
  const Ref<SeasonPassQuestInfo> quest = user->CurSeasonPassQuests.Find(
      [&](const Ref<SeasonPassQuestInfo>& one) { return one->MasterSeasonPassQuestID == questID; });
  if (!quest) return Toast(GetLocalStr("Invalid_Quest_ID"));
  if (quest->IsRewarded) return Toast(GetLocalStr("Already_Rewarded_Quest"));
  if (!quest->IsFinished()) return Toast(GetLocalStr("Not_Finished_Quest"));
  ClaimQuests({{"QuestID", questID}});
}

void SeasonPassPopup::ReqSeasonPassQuestRewardAll(const std::string& type) { ClaimQuests({{"QuestType", type}}); }

void SeasonPassPopup::ClaimQuests(const Dict& params) {
  const Ref<SeasonPassInfo> oldInfo = user->CurSeasonPass;
  Send(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction(
      "ReqSeasonPassQuestReward", params, Bind([this, oldInfo](const CloudResult& result) {
        Send(EPopupMsg::WaitBoxOff);
        if (sceneClosed) return;
        if (result.failed) return Toast(GetLocalStr(result.error));
        if (!result.reply.Contains("Rewards")) return;
        const Handle<SeasonPassPopup> self = this;
        StartRoutine(ClientUtil::ShowRewardPopup(this, result.reply["Rewards"].AsList(), {}, {}, [self, oldInfo] {
          if (!self) return;
          self->StartRoutine(self->OnSeasonPassUpdated(oldInfo), "OnSeasonPassUpdated");
          self->Send(EPopupMsg::NewUserInfoReceived, {self->Player()});
        }));
      }));
}

void SeasonPassPopup::ReqSeasonPassReward(int step, bool upgraded) {
  const Ref<SeasonPassInfo> pass = user->CurSeasonPass;
  if (pass->SeasonPassStep < step) return;
  bool refuse = false;
  if (step > msp->MaxStep) {
    refuse = (upgraded ? pass->GetOverStepDiaRewardCnt() : pass->GetOverStepFreeRewardCnt()) == 0;
  } else {
    refuse = (upgraded ? pass->RewardedDiaSteps : pass->RewardedSteps).Contains(step);
  }
  if (refuse) {
    Toast(GetLocalStr("Already_Rewarded_Step"));
    return Send(EPopupMsg::NewUserInfoReceived, {user});
  }
  RequestReward({{"Step", step}, {"IsDiaPassReward", upgraded}});
}

void SeasonPassPopup::ReqSeasonPassRewardAll() { RequestReward({{"AllTake", true}}); }

void SeasonPassPopup::RequestReward(const Dict& params) {
  Send(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction(
      "ReqSeasonPassReward", params, Bind([this](const CloudResult& result) {
        Send(EPopupMsg::WaitBoxOff);
        if (sceneClosed) return;
        if (result.failed) return Toast(GetLocalStr(result.error));
        if (!result.reply.Contains("Rewards")) return;
        const Handle<SeasonPassPopup> self = this;
        StartRoutine(ClientUtil::ShowRewardPopup(this, result.reply["Rewards"].AsList(), {}, {}, [self] {
          if (self) {
            self->Send(EPopupMsg::NewUserInfoReceived, {self->Player()});
          }
        }));
      }));
}

void SeasonPassPopup::PurchaseStepUp() {
  const Ref<SeasonPassInfo> pass = user->CurSeasonPass;
  if (pass->SeasonPassStep >= msp->MaxStep) return;
  if (!user->OnUsing("Cash", msp->StepUpPrice, {.listener = Ref<Object>(Handle<SeasonPassPopup>(this).Lock())})) return;
  const std::string question =
      GetLocalStr("Form_SeasonPass_BuyNextStep_PopMsg", false, msp->StepUpPrice, pass->SeasonPassStep + 1);
  ClientUtil::ShowYesNoPopupBox(question, this, Bind(&SeasonPassPopup::PurchaseSetUP));
}

void SeasonPassPopup::PurchaseSetUP() {
  const Ref<SeasonPassInfo> oldInfo = user->CurSeasonPass;
  Send(EPopupMsg::WaitBoxOn);
  // The step seen goes along, so that the purchase sent again after a lost answer is not bought twice.
  const Dict params{{"SeasonPassStep", oldInfo->SeasonPassStep}};
  user->CallCloudFunction("PurchaseSeasonPassStepUp", params, Bind([this, oldInfo](const CloudResult& result) {
                            Send(EPopupMsg::WaitBoxOff);
                            if (sceneClosed) return;
                            if (result.failed) return Toast(GetLocalStr(result.error));
                            StartRoutine(OnSeasonPassUpdated(oldInfo), "OnSeasonPassUpdated");
                            Send(EPopupMsg::NewUserInfoReceived, {user});
                          }));
}

Routine SeasonPassPopup::OnSeasonPassUpdated(Ref<SeasonPassInfo> oldInfo) {
  seasonPassUpdateShowing = true;
  const float wait = std::max(curSeasonPassProgress->fixedTime, 0.3f);
  int step = oldInfo->SeasonPassStep;
  while (true) {
    const Ref<SeasonPassInfo> pass = user->CurSeasonPass;
    const int cur = pass->SeasonPassStep;
    const int per = std::max(pass->PointPerStep, 1);
    if (step >= cur) {
      curStep->SetText(std::to_string(cur + 1));
      if (oldInfo->SeasonPassStep != cur) {
        if (lvupEff) Instantiate(lvupEff, curStep)->SetActive(true);
        co_await RealSeconds(0.1f);
        curSeasonPassProgress->SetGauge(0, per, true);
      }
      break;
    }
    if (step != oldInfo->SeasonPassStep) {
      curStep->SetText(std::to_string(step + 1));
      if (lvupEff) Instantiate(lvupEff, curStep)->SetActive(true);
      co_await RealSeconds(0.1f);
      curSeasonPassProgress->SetGauge(0, per, true);
    }
    curSeasonPassProgress->SetGauge(per, per);
    co_await RealSeconds(wait);
    ++step;
  }
  const Ref<SeasonPassInfo> pass = user->CurSeasonPass;
  if (pass->PointPerStep > 0) curSeasonPassProgress->SetGauge(pass->GetRemainPoint(), pass->PointPerStep);
  if (pointText) pointText->SetText(Format("{0:N0} / {1:N0}", pass->GetRemainPoint(), pass->PointPerStep));
  co_await RealSeconds(wait);
  seasonPassUpdateShowing = false;
}

Routine SeasonPassPopup::UpdateTimer() {
  const Ref<SeasonPassInfo> pass = user->CurSeasonPass;
  TimeSpan remaining = pass->EndDate.ToServerTime() - Now();
  while (remaining.TotalSeconds() > 0) {
    remaining = pass->EndDate.ToServerTime() - Now();
    timer->SetText(GetRemainTimeStr(remaining, false, false));
    co_await RealSeconds(1);
  }
}
