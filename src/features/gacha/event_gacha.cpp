/*
 * Runs the screen of an event's own summon: it builds one row for each day in GachaCount, then
 * keeps the remaining draws, the hints and the row states in step with the player's record. Init
 * must come first, since it sets the user that the other methods read. UpdateUserInfo redraws from
 * that record after Init, on a UserInfoUpdated message, and from the once-a-second timer when a
 * day has passed. OnMessage hides the screen behind the reveal or the card book, and isGachaAgain
 * keeps it hidden between two draws in a row.
 */
#include "features/gacha/event_gacha.h"

#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/record_helpers.h"
#include "data/player/event_records.h"
#include "data/player/user_info.h"
#include "features/cards/book/card_book.h"
#include "features/gacha/gacha_screens.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/framework/stacking_request.h"
#include "ui/widgets/optional_widgets.h"

namespace {

constexpr int kCardsPerPull = 10;
constexpr int kLightEvery = 5;  // every fifth day stands out
constexpr float kLightShift = 15;
constexpr float kLightWidening = 30;
constexpr int kLargestTens = 99;

}  // namespace

// ---- One day of the track

void EventGachaCountItem::Init(int dayNumber, int pulls, bool light) {
  dayNum = dayNumber;
  day->SetText(FormatLocal("CODE_DAY", dayNumber));
  chapter->SetText(FormatLocal("LABEL_REQ_CHAPTER", dayNumber));
  count->SetText(ToText(pulls));
  ShowIfBound(lightObj, light);
}

// A day needs both the date and the chapter. With today 4 and lastChapter 2, day 2 has the check,
// day 3 has the frame of a reached day but a lock, and day 5 has the other frame and a lock.
void EventGachaCountItem::UpdateUI(int today, int lastChapter) {
  frame->SetSprite(today < dayNum ? "Summonevent_btn_01" : "Summonevent_btn_02");
  ShowIfBound(checkObj, today >= dayNum && lastChapter >= dayNum);
  ShowIfBound(lockObj, lastChapter < dayNum);
}

// ---- The screen

void EventGachaMenu::Init(const Ref<UserInfo>& player) {
  user = player;
  const Ref<UserEventGacha>& gacha = user->EventGacha;
  // The template is switched off so that it does not show as a row itself; its copies are switched
  // on one by one.
  itemTemplate->GetNode()->SetActive(false);
  for (int n = 1; n <= gacha->GachaCount.Count(); ++n) {
    const Handle<EventGachaCountItem> item = Instantiate(itemTemplate, grid);
    const bool light = n % kLightEvery == 0;
    if (light) {
      item->root->GetNode()->SetLocalPosition({kLightShift, 0, 0});
      item->root->SetWidth(item->root->Width() + kLightWidening);
    }
    item->GetNode()->SetActive(true);
    item->Init(n, gacha->GachaCount[n - 1], light);
    createdItems.Add(item);
  }
  grid->Reposition();
  gachaCnt->SetText(FormatLocal("CODE_SUMMON_COUNT_MULTI", kCardsPerPull));
  // The rows must already be in createdItems here, because this call gives them their frame, check
  // and lock.
  UpdateUserInfo();
  if (gacha->GachaInfo) tooltipBtn->desc = GachaDetailMenu::GetTooltip(gacha->GachaInfo->ChanceType);
  RestartRoutine(UpdateTimer(), "UpdateTimer");
  Request(New<CameraRequest>(CamPos::Gacha, 0.3f));
  Request(New<CameraBlurRequest>(true, 0.4f));
}

void EventGachaMenu::UpdateUserInfo() {
  const Ref<UserEventGacha>& gacha = user->EventGacha;
  const int today = gacha->GetDay();
  const int lastChapter = gacha->GetChapterNumber(user);
  const int total = gacha->GachaCount.Sum([](int pulls) { return pulls; });
  const int left = gacha->GetRemainCount(user);
  remainCount->SetText(ToText(left));
  button->SetInteractable(left > 0);
  // With nothing left and draws of the event still unused, just one hint shows: the countdown if
  // the chapters have kept up with the days, else the next chapter to clear. Today 3 with
  // lastChapter 2 names chapter 3.
  ShowIfBound(nextTimer, left <= 0 && lastChapter >= today && gacha->UseCount < total);
  ShowIfBound(nextChapter, left <= 0 && lastChapter < today && gacha->UseCount < total);
  nextChapter->SetText(FormatLocal("LABEL_REQ_CHAPTER", lastChapter + 1));
  ShowIfBound(noti, left > 0);
  // Whole pulls of ten, capped: 35 left gives 3, and 1200 left gives 120, shown as 99.
  notiNum->SetText(ToText(std::min(left / kCardsPerPull, kLargestTens)));
  for (const Handle<EventGachaCountItem>& item : createdItems) item->UpdateUI(today, lastChapter);
}

void EventGachaMenu::Gacha() {
  // A press of its own, which a repeat after a lost answer names again: the server answers it from the first.
  Summon(user->EventGacha->GachaInfo, GachaType::Multi, true, "EventGacha", {});
}

void EventGachaMenu::ShowGachaCardList() {
  // The callback holds its own references to player and shop, so it does not reach through this
  // screen once the book has loaded.
  const Ref<UserInfo> player = user;
  const Ref<CardGachaShop> shop = user->EventGacha->GachaInfo;
  ClientUtil::LoadScene<CardBook>(
      "CardBook", [player, shop](Handle<CardBook> book) { book->Init(player, shop, {}); }, this);
}

void EventGachaMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  const std::string name = sender ? sender->GetName() : "";
  if (name == "GachaGetView" && msg == EPopupMsg::Opened) {
    customClose = true;
    GetNode()->SetActive(false);
  } else if (name == "GachaGetView" && msg == EPopupMsg::Closed) {
    // After a GachaAgain message the next close belongs to the earlier reveal, so the flag is used
    // up here and the screen stays hidden. A close without the flag brings the screen back.
    if (isGachaAgain) {
      isGachaAgain = false;
    } else {
      customClose = false;
      GetNode()->SetActive(true);
    }
  } else if (name == "CardBook" && (msg == EPopupMsg::Opened || msg == EPopupMsg::Closed)) {
    const bool closed = msg == EPopupMsg::Closed;
    GetNode()->SetActive(closed);
    SendToFather(EPopupMsg::ShowGachaBroadcaster, {closed});
  }
  ScenePopupController::OnMessage(sender, msg, param);
  if (msg == EPopupMsg::UserInfoUpdated) UpdateUserInfo();
  if (msg == EPopupMsg::GachaAgain) {
    Gacha();
    isGachaAgain = true;
  }
}

Routine EventGachaMenu::UpdateTimer() {
  while (true) {
    const Ref<UserEventGacha>& gacha = user->EventGacha;
    const DateTime now = Util::GetServerTime();
    const TimeSpan toEnd = gacha->EndDate.ToServerTime() - now;
    remainTime->SetText(ClientUtil::GetRemainTimeStr(toEnd, false, true));
    if (toEnd.TotalMilliseconds() < 0) co_return;
    // The start plus GetDay() whole days is the next boundary: a start at midnight and a GetDay()
    // of 3 give midnight three days after the start.
    const TimeSpan toNextDay = gacha->StartDate.ToServerTime().AddDays(gacha->GetDay()) - now;
    nextTimer->SetText(ClientUtil::GetRemainTimeStr(toNextDay, false, false));
    if (toNextDay.TotalMilliseconds() < 0 && nextTimer->IsActive()) UpdateUserInfo();
    co_await Seconds(1);
  }
}
