/*
 * Runs the season pass screen: a header with step and points, a reward track, three quest pages
 * and the requests that claim rewards or buy a step. Init reads the season's master data, hands it
 * with the user to the pages, and picks the opening tab from the notification dots, so the pages
 * and dots have to be filled before that choice. Server replies pass through reward popups or the
 * gauge routine and go out as NewUserInfoReceived; UserInfoUpdated messages come back through
 * OnMessage and refresh pages, dots and gauge. The flag seasonPassUpdateShowing is shared by the
 * gauge routine, OnMessage and CanClose, so the screen refuses to close while the gauge is still
 * counting.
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
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/popup_boxes.h"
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

// Moves a widget up by `by`, both its lines, as a strip takes the place of one hidden above it.
void Lift(const Handle<Widget>& widget, float by) {
  // Both anchors move by the same amount, so the height is kept: with top 100, bottom 40 and a
  // lift of 60, the widget ends at 160 and 100, still 60 high.
  widget->anchors.top.absolute += by;
  widget->anchors.bottom.absolute += by;
  widget->UpdateLayout();
}

// The number is written even when the dot is hidden, so the label holds the current count whenever
// the dot is shown again.
void SetCount(const Handle<Node>& dot, const Handle<Label>& label, bool shown, int count) {
  dot->SetActive(shown);
  label->SetText(std::to_string(count));
}

// The "on" node has to exist, while a tab without an "off" node is accepted.
void ShowTab(const Handle<Node>& on, const Handle<Node>& off, bool current) {
  on->SetActive(current);
  if (off) off->SetActive(!current);
}

}  // namespace

void SeasonPassPopup::Init(const Ref<UserInfo>& player, Callback closed, const Handle<WorldMapNPC>& character) {
  NpcFuncPopup::Init(player, std::move(closed), character);
  msp = user->CurSeasonPass ? user->CurSeasonPass->GetMasterSeasonPass() : nullptr;
  // Without a current pass or its master data nothing below can run, since the header, the dots
  // and the pages read both. OnMessage and UpdateChars test msp again for this case.
  if (!msp) return Close();
  if (gaugeBG) gaugeBG->SetActive(msp->PointLimitInWeek != -1);
  // The tabs' strip takes the place of the week's points.
  if (gaugeBG && subTabBG && !gaugeBG->IsActive()) Lift(subTabBG, gaugeBG->Height());
  if (background && !msp->BackgroundImg.empty()) ClientUtil::LoadTexture("Map/" + msp->BackgroundImg, background);
  if (charRoot && charPanel) CreateSceneCharacters(msp->CharInfos, charRoot, charPanel, createdChars);
  ShowHeader();
  rewardPage->Apply(user, msp, this);
  // The quest pages get their data while still hidden; UpdateNotis below reads its counts from
  // them, and the tab updates at the end show the chosen one.
  for (const Handle<SeasonPassQuestPage>& page : {dailyQuestPage, weeklyQuestPage, seasonQuestPage}) {
    page->Apply(user, msp, this);
    page->SetActive(false);
  }
  rewardPage->SetActive(false);
  timeQuestPage->SetActive(false);
  UpdateNotis();
  // The dots just set by UpdateNotis double as the input for choosing the opening tab, so this has
  // to stay after that call.
  const bool rewardDot = newNoti_PassReward->IsActive();
  const bool questDot = newNoti_PassTimeQuest->IsActive();
  // Rewards open first when they are the only thing waiting, or when the last step is reached and
  // quests no longer raise a dot. Otherwise curPage keeps its default, the quest tab.
  if ((rewardDot && !questDot) || user->CurSeasonPass->IsMaxStep()) curPage = SeasonPassTab::RewardPage;
  const List<std::pair<Handle<SeasonPassQuestPage>, SeasonPassTab>> subPages = {
      {dailyQuestPage, SeasonPassTab::DailyQuestPage},
      {weeklyQuestPage, SeasonPassTab::WeeklyQuestPage},
      {seasonQuestPage, SeasonPassTab::SeasonQuestPage}};
  const List<Handle<Node>> subDots = {newNoti_DailyPassQuest, newNoti_WeeklyPassQuest, newNoti_SeasonPassQuest};
  for (int index = 0; index < subPages.Count(); ++index) {
    // With finished quests waiting, the first page with a dot wins; without them, the first page
    // that still has an unclaimed quest. For example, with 0 daily and 2 weekly quests finished on
    // an open pass, the weekly page is chosen. If no page qualifies, curSubPage keeps its default,
    // the daily page.
    const bool pick = questDot ? subDots[index]->IsActive() : !subPages[index].first->IsRewardedAllQuest();
    if (pick) {
      curSubPage = subPages[index].second;
      break;
    }
  }
  UpdateTabBtns();
  UpdateSubTabBtns();
  SendToFather(EPopupMsg::ShowBackBtnUILayer, {Value(Ref<IPopup>(this))});
  if (timer) RestartRoutine(UpdateTimer(), "UpdateTimer");
}

void SeasonPassPopup::ShowHeader() {
  const Ref<SeasonPassInfo> pass = user->CurSeasonPass;
  title->SetText(msp->GetName());
  subTitle->SetText(msp->GetSubTitle());
  // The disc names the step reached, the row the track's marker stands at, so the two never read apart.
  curStep->SetText(std::to_string(pass->IsMaxStep() ? msp->MaxStep : pass->SeasonPassStep));
  // A pass with no points per step leaves the gauge untouched, as there is no full value to
  // measure against.
  if (pass->PointPerStep > 0) curSeasonPassProgress->SetGauge(pass->GetRemainPoint(), pass->PointPerStep, true);
}

// Also reached from Init when there is no season, so it must not rely on msp or on the pages.
void SeasonPassPopup::Close() {
  SendToFather(EPopupMsg::UpdatePassNoti);
  NpcFuncPopup::Close();
}

void SeasonPassPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  NpcFuncPopup::OnMessage(sender, msg, param);
  // The single card's screen stands where the figures do: they step out while it is open.
  if ((msg == EPopupMsg::Opened || msg == EPopupMsg::Closed) && charRoot && sender &&
      sender->GetName() == "GetSingleCardPopup") {
    charRoot->SetActive(msg == EPopupMsg::Closed);
  }
  // Messages that arrive without a season stop here, before the pages are touched.
  if (msg != EPopupMsg::UserInfoUpdated || !msp) return;
  rewardPage->UserInfoUpdated(user);
  for (const Handle<SeasonPassQuestPage>& page : {dailyQuestPage, weeklyQuestPage, seasonQuestPage}) {
    page->UserInfoUpdated(user);
  }
  // Comes after the pages have taken the new user info, because the dots are counted from them.
  UpdateNotis();
  // The current pass is handed over as the old one, so no steps are counted up and just the label
  // and gauge are refreshed. A routine already running is left alone: it reads the user's pass
  // anew on each turn and would lose its starting step if restarted here.
  if (!seasonPassUpdateShowing) RestartRoutine(OnSeasonPassUpdated(user->CurSeasonPass), "OnSeasonPassUpdated");
}

void SeasonPassPopup::ChangeToRewardPage() { ChooseTab(SeasonPassTab::RewardPage); }
void SeasonPassPopup::ChangeToTimeQuestPage() { ChooseTab(SeasonPassTab::TimeQuestPage); }
void SeasonPassPopup::ChangeToDailyQuestPage() { ChooseTab(SeasonPassTab::DailyQuestPage); }
void SeasonPassPopup::ChangeToWeeklyQuestPage() { ChooseTab(SeasonPassTab::WeeklyQuestPage); }
void SeasonPassPopup::ChangeToSeasonQuestPage() { ChooseTab(SeasonPassTab::SeasonQuestPage); }

void SeasonPassPopup::ChooseTab(SeasonPassTab tab) {
  // The main tabs hold the enum values 0 and 2 with a quest tab between them, so the test names
  // both instead of comparing ranges.
  const bool questTab = tab != SeasonPassTab::RewardPage && tab != SeasonPassTab::TimeQuestPage;
  // A reference, so the assignment below writes to the member itself. Picking a quest tab leaves
  // curPage as it was, and the other way round.
  SeasonPassTab& chosen = questTab ? curSubPage : curPage;
  if (chosen == tab) return;
  chosen = tab;
  if (questTab) {
    UpdateSubTabBtns();
  } else {
    UpdateTabBtns();
  }
}

void SeasonPassPopup::ShowSeasonPassTip() {
  ClientUtil::LoadScene<OkPopupBox>(
      "PopupBox",
      [](Handle<OkPopupBox> box) {
        box->SetSortingLayer("Top");
        box->SetText(GetLocalStr("SEASONPASS_TIP"), {});
        box->SetAlignment(TextAlignment::Left);
      },
      this);
}

void SeasonPassPopup::UpdateNotis() {
  const Ref<SeasonPassInfo> pass = user->CurSeasonPass;
  const int daily = dailyQuestPage->GetFinishedQuestCnt();
  const int weekly = weeklyQuestPage->GetFinishedQuestCnt();
  const int season = seasonQuestPage->GetFinishedQuestCnt();
  // Finished quests raise no daily, weekly or total dot once the last step or the week's point
  // limit is reached. The season dot further down is tied to the last step alone.
  const bool open = !pass->IsMaxStep() && !pass->IsOverPointInWeek();
  const int rewards = pass->GetRemainRewardCnt();
  SetCount(newNoti_PassReward, numNoti_PassReward, rewards > 0, rewards);
  // The main quest tab carries the sum of the three pages: 2 daily, 1 weekly and 0 season quests
  // show as 3.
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
  // The track is applied afresh whenever its tab is shown, so it reflects claims and steps gained
  // while it was hidden.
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
    // Just the page being shown is applied; the other two wait until their tab is chosen.
    if (tab == curSubPage) page->Apply(user, msp, this);
  }
}

void SeasonPassPopup::UpdateChars() {
  if (!msp || !charRoot || !charPanel) return;
  const Handle<CharacterManager> pool = CharacterManager::Instance();
  // The old figures go back to the pool before the list is cleared, since the list is what
  // remembers them. If the pool is gone, they are simply dropped from the list.
  for (const Handle<SpriteAnimation>& made : createdChars) {
    if (pool && made) pool->TakeBack(made);
  }
  createdChars.Clear();
  const auto [layer, order] = charPanel->DrawnSorting();
  for (const Ref<SceneCharInfo>& info : msp->CharInfos) {
    // Figures are drawn one order above the panel in the same sorting layer: a panel at order 5
    // gives figures at 6.
    const Handle<SpriteAnimation> figure = CreateSceneCharacter(*info, charRoot, order + 1, layer);
    if (!figure) continue;
    figure->GetNode()->SetLayerWithChildren(charPanel->GetNode()->Layer());
    createdChars.Add(figure);
  }
}

// What a quest's link opens is the link button's own business: the screen does nothing with it.
void SeasonPassPopup::OnLinkClicked(const std::string&) {}

void SeasonPassPopup::ReqSeasonPassQuestReward(int questID) {
  // The three checks answer from local data with a toast of their own, so a quest that is unknown,
  // already rewarded or unfinished costs no server call.
  const Ref<SeasonPassQuestInfo> quest = user->CurSeasonPassQuests.Find(
      [&](const Ref<SeasonPassQuestInfo>& one) { return one->MasterSeasonPassQuestID == questID; });
  if (!quest) return Toast(GetLocalStr("Invalid_Quest_ID"));
  if (quest->IsRewarded) return Toast(GetLocalStr("Already_Rewarded_Quest"));
  if (!quest->IsFinished()) return Toast(GetLocalStr("Not_Finished_Quest"));
  ClaimQuests({{"QuestID", questID}});
}

void SeasonPassPopup::ReqSeasonPassQuestRewardAll(const std::string& type) { ClaimQuests({{"QuestType", type}}); }

// Serves both the single claim, with QuestID, and the claim of a whole type, with QuestType. The
// pass is held from before the request so that the gauge can count up from the step the player had
// then.
void SeasonPassPopup::ClaimQuests(const Dict& params) {
  const Ref<SeasonPassInfo> oldInfo = user->CurSeasonPass;
  Send(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction(
      "ReqSeasonPassQuestReward", params, Bind([this, oldInfo](const CloudResult& result) {
        // The wait box is taken down before any early return, so a failed reply or a closed screen
        // does not leave it up.
        Send(EPopupMsg::WaitBoxOff);
        if (sceneClosed) return;
        if (result.failed) return Toast(GetLocalStr(result.error));
        if (!result.reply.Contains("Rewards")) return;
        // The popup's callback runs later, when this screen may be gone, so it holds a handle and
        // tests it first.
        const Handle<SeasonPassPopup> self = this;
        StartRoutine(ClientUtil::ShowRewardPopup(this, result.reply["Rewards"].AsList(), {}, {}, [self, oldInfo] {
          if (!self) return;
          // The gauge routine starts from the old pass before the new user info is announced, so
          // that a resulting UserInfoUpdated finds the count already under way.
          self->RestartRoutine(self->OnSeasonPassUpdated(oldInfo), "OnSeasonPassUpdated");
          self->Send(EPopupMsg::NewUserInfoReceived, {self->Player()});
        }));
      }));
}

void SeasonPassPopup::ReqSeasonPassReward(int step, bool upgraded) {
  const Ref<SeasonPassInfo> pass = user->CurSeasonPass;
  // A step not yet reached is ignored without a toast.
  if (pass->SeasonPassStep < step) return;
  bool refuse = false;
  // Past the last step, rewards are counted instead of listed by step. With MaxStep 50 and the
  // player at 53, a request for step 51 passes the check above and is refused when the over-step
  // count for that side is 0; step 12 is looked up in the list of rewarded steps.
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

// Claiming from the track starts no gauge routine here, so unlike ClaimQuests it keeps no old
// pass.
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
  // A false result ends the purchase before the question is asked.
  if (!user->OnUsing("Cash", msp->StepUpPrice, {.listener = Ref<Object>(Handle<SeasonPassPopup>(this).Lock())})) return;
  // The question names the step being bought: a player at step 7 is asked about step 8.
  const std::string question =
      GetLocalStr("Form_SeasonPass_BuyNextStep_PopMsg", false, msp->StepUpPrice, pass->SeasonPassStep + 1);
  ClientUtil::ShowYesNoPopupBox(question, this, Bind(&SeasonPassPopup::PurchaseSetUP));
}

void SeasonPassPopup::PurchaseSetUP() {
  // Kept from before the purchase, as in ClaimQuests, to give the gauge its starting step.
  const Ref<SeasonPassInfo> oldInfo = user->CurSeasonPass;
  Send(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("PurchaseSeasonPassStepUp", {}, Bind([this, oldInfo](const CloudResult& result) {
                            Send(EPopupMsg::WaitBoxOff);
                            if (sceneClosed) return;
                            if (result.failed) return Toast(GetLocalStr(result.error));
                            RestartRoutine(OnSeasonPassUpdated(oldInfo), "OnSeasonPassUpdated");
                            Send(EPopupMsg::NewUserInfoReceived, {user});
                          }));
}

// Fills the gauge once for each step gained, then settles on the points left over. From step 3 to
// 5: fill; show 4, empty, fill; show 5, empty, leave the loop; then show the remaining points.
// With equal steps it goes straight to the label and the final gauge.
Routine SeasonPassPopup::OnSeasonPassUpdated(Ref<SeasonPassInfo> oldInfo) {
  seasonPassUpdateShowing = true;
  const float wait = curSeasonPassProgress->fixedTime;
  int step = oldInfo->SeasonPassStep;
  while (true) {
    // Read again on each turn, so steps that arrive during the count are included.
    const Ref<SeasonPassInfo> pass = user->CurSeasonPass;
    const int cur = pass->SeasonPassStep;
    const int per = pass->PointPerStep;  // the gauge stays as it is for a pass of no points per step
    // Uses >= because the current step can be lower than the old one; testing for equality would
    // then count upwards without end.
    if (step >= cur) {
      curStep->SetText(std::to_string(cur));
      if (oldInfo->SeasonPassStep != cur) {
        if (lvupEff) Instantiate(lvupEff, curStep)->SetActive(true);
        co_await RealSeconds(0.1f);
        curSeasonPassProgress->SetGauge(0, per, true);
      }
      break;
    }
    // Skipped on the first turn, when the step shown is still the old one and has not been gained
    // just now.
    if (step != oldInfo->SeasonPassStep) {
      curStep->SetText(std::to_string(step));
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
  co_await RealSeconds(wait);
  // Cleared after the last wait, so CanClose holds the screen until the final gauge movement has
  // had its time.
  seasonPassUpdateShowing = false;
}

Routine SeasonPassPopup::UpdateTimer() {
  const Ref<SeasonPassInfo> pass = user->CurSeasonPass;
  TimeSpan remaining = pass->EndDate.ToServerTime() - Util::GetServerTime();
  while (remaining.TotalSeconds() > 0) {
    // Computed again before the text is set, since a second has passed since the last turn. The
    // loop ends by itself after the end date, and a pass already over at the start leaves the
    // label unchanged.
    remaining = pass->EndDate.ToServerTime() - Util::GetServerTime();
    timer->SetText(GetRemainTimeStr(remaining, false, false));
    co_await RealSeconds(1);
  }
}
