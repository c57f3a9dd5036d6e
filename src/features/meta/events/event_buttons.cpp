/*
 * Fills the hub's event buttons from the player's records and the server clock. An Apply leaves at
 * once without a button, then decides through Show whether its event is on, and a hidden button
 * gets no further drawing. A shown one gets its dot or number and, where the event has an end,
 * goes through the shared UpdateTimer. That method can only hide a button, so one that ran out
 * comes back through a later Apply.
 */
#include "features/meta/events/event_buttons.h"

#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/master_attendance.h"
#include "data/master/master_zudu_zorede.h"
#include "data/master/record_helpers.h"
#include "data/player/event_records.h"
#include "data/player/quest_records.h"
#include "data/player/shop_records.h"
#include "data/player/user_info.h"
#include "platform/device/preferences.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"

namespace {

// Counts from here on are written "99+": 99 tokens show as "99", 100 as "99+".
constexpr int kBadgeCap = 100;
constexpr int kLargestTens = 99;

// The universal date as the board-dice screen writes it when it opens.
std::string TodaysDateText() { return DateTime::UtcNow().ToString("MM/dd/yyyy"); }

}  // namespace

void EventButtonInfo::UpdateTimer(DateTime end) {
  if (!button) return;
  const TimeSpan left = end - Util::GetServerTime();
  // Only a negative rest hides the button; at exactly zero it still shows and the label is written
  // once more.
  if (left.ticks < 0) return button->SetActive(false);
  if (timer) timer->SetText(ClientUtil::GetRemainTimeStr(left, false, true));
}

bool EventButtonInfo::IsShowing() const { return button && button->IsActive(); }

// Uses the button unchecked, so callers test it first. The result lets an Apply show and decide in
// one condition.
bool EventButtonInfo::Show(bool shown) {
  button->SetActive(shown);
  return shown;
}

void EventButtonInfo::SetNumber(const std::string& text, bool shown) {
  if (numNotiRoot) numNotiRoot->SetActive(shown);
  if (notiNum) {
    notiNum->SetActive(shown);
    notiNum->SetText(text);
  }
}

void ZuduZoredeEventButtonInfo::Apply(const Ref<UserInfo>& user, const Ref<ZuduZoredeEventInfo>& board) {
  if (!button) return;
  // The board itself must not be null; only its master record may be missing, and that hides the
  // button.
  const Ref<MasterZuduZorede> master = board->GetMasterData();
  if (!Show(master && Util::GetServerTime() < board->RealEndDate)) return;
  const int tokens = board->RemainToken();
  const std::string seen = Preferences::GetString(kEnterDateKey, "");
  // The dot and the number exclude each other: the dot needs no tokens left and a stored date
  // other than today's, the number needs at least one token.
  if (noti) noti->SetActive(tokens < 1 && seen != TodaysDateText());
  SetNumber(tokens < kBadgeCap ? std::to_string(tokens) : "99+", tokens > 0);
  if (title) title->SetText(GetLocalStr(master->TokenTitle));
  UpdateTimer(board->RealEndDate);
}

std::optional<DateTime> ConditionalPackageButtonInfo::FirstEnd(const Ref<UserInfo>& user,
                                                               const List<Ref<ConditionalPackageInfo>>& offers) {
  std::optional<DateTime> first;
  for (const Ref<ConditionalPackageInfo>& offer : offers) {
    // Offers the player cannot buy are passed over, so they neither keep the button up nor shorten
    // its countdown.
    if (!offer->IsSellable(user)) continue;
    const DateTime end = offer->EndDate.ToServerTime();
    if (!first || end < *first) first = end;
  }
  return first;
}

void ConditionalPackageButtonInfo::Apply(const Ref<UserInfo>& user, const List<Ref<ConditionalPackageInfo>>& offers) {
  if (!button) return;
  const std::optional<DateTime> end = FirstEnd(user, offers);
  if (!Show(end.has_value())) return;
  if (noti) noti->SetActive(false);
  UpdateTimer(*end);
}

void DayProgressEventButtonInfo::Apply(const Ref<UserInfo>&, const Ref<DayProgressEventInfo>& progress) {
  if (!button) return;
  if (!Show(progress && !progress->Done)) return;
  if (noti) noti->SetActive(progress->GetFinishedQuestCount() > 0);
}

void EventAttendceButtonInfo::Apply(const Ref<EventAttendanceInfo>& attendance) {
  if (!button) return;
  // Kept before the activity check, even when null, so that OnChosen and the later timer updates
  // work on the latest record or do nothing.
  eventAttendanceData = attendance;
  if (!Show(attendance && attendance->IsActive())) return;
  const int left = attendance->RemainRewardCount();
  if (noti) noti->SetActive(left > 0);
  if (notiNum) notiNum->SetText(std::to_string(left));
  const Ref<MasterEventAttendance> master = attendance->GetMasterEvent();
  if (buttonSprite && !master->ButtonIcon.empty()) buttonSprite->SetSprite(master->ButtonIcon);
  if (title) title->SetText(GetLocalStr(master->ButtonTitle.empty() ? "LABEL_EVENT_CALENDAR" : master->ButtonTitle));
  UpdateTimer(attendance->EndDate.ToServerTime());
}

void EventAttendceButtonInfo::OnChosen() {
  if (open && eventAttendanceData) open(eventAttendanceData);
}

void EventAttendceButtonInfo::UpdateTimer_EventAttendance() {
  if (eventAttendanceData) UpdateTimer(eventAttendanceData->EndDate.ToServerTime());
}

void GachaEventButtonInfo::Apply(const Ref<UserEventGacha>& gacha, int remainCount) {
  if (!button) return;
  // The limit is the sum of the GachaCount entries: with 10 and 20 the button goes once UseCount
  // reaches 30.
  const int draws = gacha ? gacha->GachaCount.Sum([](int count) { return count; }) : 0;
  const DateTime end = gacha ? gacha->EndDate.ToServerTime() : DateTime();
  if (!Show(gacha && gacha->Enabled && Util::GetServerTime() < end && gacha->UseCount < draws)) return;
  if (noti) noti->SetActive(remainCount > 0);
  // Whole tens only, at most 99: 37 gives "3" and 1200 gives "99".
  if (notiNum) notiNum->SetText(std::to_string(std::min(remainCount / 10, kLargestTens)));
  UpdateTimer(end);
}

void SeasonPassEventButtonInfo::Apply(const Ref<SeasonPassInfo>&, const List<Ref<SeasonPassQuestInfo>>&) {
  if (button) button->SetActive(false);
}
