/*
 * Draws the login calendar week by week, takes the day's reward and then counts down to midnight.
 * Apply picks the calendar and the week, and the tabs and player updates redraw the boxes through
 * UpdateUI. Taking a reward runs from ReqReward through OnRewardReply and ShowRewards into the
 * countdown, which calls Apply again once the day has turned. LoginGiftTakenTime ties these steps
 * together: it decides whether boxes can be taken and whether the clock runs.
 */
#include "features/meta/daily_attendance.h"

#include "ui/widgets/membership_box.h"

#include "core/services/cdn.h"
#include "data/master/master_records.h"
#include "data/master/record_helpers.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"
#include "ui/framework/lists/stock_rows.h"
#include "ui/framework/parts/small_controls.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/screen.h"

namespace {

constexpr int kWeekDays = 7;

bool IsTakenToday(const UserInfo& user) { return Util::IsToday(user.LoginGiftTakenTime); }
// Days count from 1, so the shift by one keeps day 7 in week 1 and puts day 8 into week 2.
int WeekOf(int day) { return (day - 1) / kWeekDays + 1; }

// A plate's own paint would tint the colour.
void Repaint(const Handle<Sprite>& sprite, Color color) {
  if (const Handle<Plate> plate = sprite.As<Plate>()) plate->fill = Paint::Solid({});
  sprite->SetColor(color);
}

}  // namespace

void AttendanceRewardItem::Apply(const Ref<UserInfo>& user, int day) {
  const Ref<DailyAttendanceInfo> progress = user->DailyAttendanceInfo;
  const Ref<MasterAttendance> row =
      progress->GetMasterAttendances().Find([day](const auto& each) { return each->Day == day; });
  SetActive(static_cast<bool>(row));
  if (!row) return;
  title->SetText(ClientUtil::GetLocalStr("LABEL_ATTENDANCE_DATE", false, day));
  reward->SetBox(row->Reward);
  highlight->SetActive(row->Highlight);

  const int taken = progress->RewardedDays;
  const int extraDays = std::max(progress->MembershipRewardableDays, 0);
  // Membership days widen the span beyond the next day: with 3 days taken and 2 extra, days 4, 5
  // and 6 are marked. Once today's reward is taken, no box is.
  const bool takeable = !IsTakenToday(*user) && day > taken && day <= taken + 1 + extraDays;
  rewardedRoot->SetActive(day <= taken);
  rewardable->SetActive(takeable);
  loginboosterIconRoot->SetActive(takeable && (extraDays > 0 || user->ChainLoginBoostDate >= Util::GetServerTime()));
}

void AttendanceRewardItem::UpdateBGColor(Color color) { Repaint(background, color); }

void DailyAttendance::Apply(const Ref<UserInfo>& user) {
  userInfo = user;
  const Ref<DailyAttendanceInfo> progress = user->DailyAttendanceInfo;
  // A finished calendar gives way to the default type, starting from zero, but only once its last
  // reward is no longer today's. Until then it stays on show with its boxes ticked off.
  const bool complete = progress->GetMasterAttendances().Count() == progress->RewardedDays;
  if (complete && !IsTakenToday(*user)) {
    progress->AttendanceType = MasterTable::Const()->DailyAttendanceTypeID;
    progress->RewardedDays = 0;
  }
  // Counted after the switch above, which may have changed the calendar and so its length.
  const int days = progress->GetMasterAttendances().Count();
  for (int index = 0; index < tabList.Count(); ++index) {
    tabList[index]->Apply(ClientUtil::GetLocalStr("Format_Attandance_Week", false, index + 1), index + 1,
                          BindWeak(&DailyAttendance::OnTabSelected));
  }
  ApplyEventUI();
  // Opens the week of the next day to take, held to the last day: with all 28 of 28 taken, day 29
  // becomes 28 and week 4 is shown.
  OnTabSelected(WeekOf(std::min(progress->RewardedDays + 1, days)));
  UpdateUserInfo();
  if (IsTakenToday(*user)) RestartCountdown();
}

void DailyAttendance::OnTabSelected(int shownWeek) {
  week = shownWeek;
  for (Handle<TabBtn> tab : tabList) tab->onSelectedRoot->SetActive(tab->idx == week);
  UpdateUI();
}

void DailyAttendance::UpdateUI() {
  for (int box = 0; box < dailyRewards.Count(); ++box)
    dailyRewards[box]->Apply(userInfo, (week - 1) * kWeekDays + box + 1);
  const List<Ref<MasterAttendance>> rows = userInfo->DailyAttendanceInfo->GetMasterAttendances();
  for (int tab = 0; tab < tabHighlightList.Count(); ++tab) {
    // The first row of the tab's week that asks for a highlight supplies the tab's reward; a week
    // without one hides it.
    const auto featured =
        rows.Find([tab](const auto& row) { return row->HighlightTab && WeekOf(row->Day) == tab + 1; });
    tabHighlightList[tab]->SetActive(static_cast<bool>(featured));
    if (featured) tabHighlightList[tab]->Apply(featured->Reward);
  }
}

void DailyAttendance::UpdateUserInfo() {
  chainLogin->SetText(ClientUtil::GetLocalStr("Format_DailyAttendance_ChainLogin", false, userInfo->ChainLogin));
  for (const Handle<MembershipBox>& box : memberships) box->Apply(userInfo);
}

void DailyAttendance::ApplyEventUI() {
  const Ref<EnchantEvent> skin = RulesHost::Get().GetCurrEvent().Find(
      [](const Ref<EnchantEvent>& event) { return event->Atb == "DailyAttendance" && event->Action == "ChangeUI"; });
  if (!skin) return;
  const Dict& param = skin->Param;
  if (param.Contains("MainImgURL")) {
    // The built-in picture is hidden while the event's one loads, so it does not flash up first.
    // When the load brings no texture, the old picture is shown again.
    mainImg->SetActive(false);
    const auto show = BindWeak([this](const Ref<Texture>& texture) {
      if (texture) mainImg->SetTexture(texture);
      mainImg->SetActive(true);
    });
    StartRoutine(ClientUtil::LoadTexture(ClientUtil::ReplaceCDN(param["MainImgURL"].ToString()), show));
  }
  if (param.Contains("MainImgWidth")) mainImg->SetWidth(param["MainImgWidth"].To<float>());
  if (param.Contains("MainImgHeight")) mainImg->SetHeight(param["MainImgHeight"].To<float>());
  if (param.Contains("MainImgPosY")) mainImg->GetNode()->SetLocalY(param["MainImgPosY"].To<float>());

  // The keys hold the colour without its "#". One that gives no colour leaves its parts as they
  // were painted.
  const auto colorOf = [&](const char* key) { return Color::TryParse("#" + param.GetOr(key, "").ToString()); };
  if (const auto color = colorOf("BackgroundColor")) Repaint(bg, *color);
  if (const auto color = colorOf("InnerBackgroundColor")) Repaint(innerBg, *color);
  if (const auto color = colorOf("TabColor")) {
    for (Handle<TabBtn> tab : tabList) Repaint(tab->background, *color);
  }
  if (const auto color = colorOf("RewardBGColor")) {
    for (Handle<AttendanceRewardItem> box : dailyRewards) box->UpdateBGColor(*color);
  }
}

void DailyAttendance::ReqReward() {
  // Locked before the request goes out, so a second press cannot send another. A failed answer or
  // the end of the countdown unlocks it.
  takeBtn->SetInteractable(false);
  if (!takeBtn->IsActive()) return;
  Send(EPopupMsg::WaitBoxOn);
  userInfo->CallCloudFunction("ReqTodayChainLoginReward", {}, Bind(&DailyAttendance::OnRewardReply));
}

// The wait box comes down once the answer has been dealt with, whatever it was.
void DailyAttendance::OnRewardReply(const CloudResult& result) {
  // A refusal because the reward was already taken also sets the time, since it proves that today
  // is done. This comes before the check for a closed screen, so the player's data is right even
  // then.
  if (!result.failed || result.error == "ERROR_ALREADY_TAKEN") userInfo->LoginGiftTakenTime = Util::GetServerTime();
  if (sceneClosed) return Send(EPopupMsg::WaitBoxOff);
  if (result.failed) {
    Toast(ClientUtil::GetLocalStr(result.error));
    takeBtn->SetInteractable(true);
    // True after the "already taken" refusal: Apply then redraws the boxes and starts the
    // countdown. After other errors the button stays for another try.
    if (IsTakenToday(*userInfo)) Apply(userInfo);
  } else {
    takeTodayChainLoginReward = true;
    StartRoutine(ShowRewards(result.reply.GetOr("Rewards", List<Value>()).AsList()));
  }
  Send(EPopupMsg::WaitBoxOff);
}

// Both Apply and ShowRewards come here; the fixed name lets a new run take the place of the old,
// so that two clocks do not write the same text.
void DailyAttendance::RestartCountdown() { RestartRoutine(UpdateEnterTime(), "UpdateEnterTime"); }

Routine DailyAttendance::UpdateEnterTime() {
  informText->SetActive(true);
  takeBtn->SetActive(false);
  // With the reward taken the screen may be left, so the back button is asked for here and
  // withdrawn after the loop, when a new reward is due.
  SendToFather(EPopupMsg::ShowBackBtnUILayer, {this});
  // The day is compared with the time sampled a step before, so the board turns one step after midnight.
  DateTime sampled = Util::GetServerTime();
  while (userInfo->LoginGiftTakenTime.Date() == sampled.Date()) {
    sampled = Util::GetServerTime();
    // Time to the next midnight of the server's day: at 21:15:30 the clock reads 02:44:30.
    const TimeSpan left = sampled.Date().AddDays(1) - sampled;
    const std::string clock =
        Format("{0:D2}:{1:D2}:{2:D2}", ToInt32(left.TotalHours()), left.Minutes(), left.Seconds());
    informText->SetText(ClientUtil::GetLocalStr("LABEL_LEFT_TIME", false, clock));
    co_await Seconds(1);
  }
  SendToFather(EPopupMsg::HideBackBtnUILayer, {this});
  informText->SetActive(false);
  takeBtn->SetActive(true);
  takeBtn->SetInteractable(true);
  // Moves the board on to the new day's box, or to a fresh calendar if the last one was completed.
  Apply(userInfo);
}

void DailyAttendance::ReqClose() {
  // An active button means that a reward waits, so the request to close is ignored until the
  // countdown has hidden it.
  if (!takeBtn->IsActive()) Close();
}

void DailyAttendance::Close() {
  ScenePopupController::Close();
  // Only after a reward taken on this screen, and after the base has closed it, so the offer does
  // not open under the calendar.
  if (takeTodayChainLoginReward && father) {
    father->OnMessage(nullptr, EPopupMsg::ShowConditionalPackagePopup, {"TakeTodayLoginReward", "None", father});
  }
}

void DailyAttendance::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  if (sceneClosed || !userInfo) return;
  if (msg == EPopupMsg::UserInfoUpdated) {
    // Redraws without Apply, so the week that the player has opened stays.
    UpdateUI();
    UpdateUserInfo();
  }
  const bool opensOrCloses = msg == EPopupMsg::Opened || msg == EPopupMsg::Closed;
  if (opensOrCloses && sender && sender->GetName() == "GetSingleCardPopup") board->SetActive(msg == EPopupMsg::Closed);
}

Routine DailyAttendance::ShowRewards(List<Value> rewards) {
  const auto fill = [rewards](Handle<IRewardPopup> popup) {
    popup->SetData(rewards, "", "", {});
    popup->OverrideTitle(ClientUtil::GetLocalStr("LOGIN_PRESENT"));
  };
  co_await ClientUtil::LoadSceneAndWait<IRewardPopup>("RewardPopup", fill, this);
  // Announced after the wait for the popup, and the countdown follows it, so the take button gives
  // way only then.
  Send(EPopupMsg::NewUserInfoReceived);
  RestartCountdown();
}
