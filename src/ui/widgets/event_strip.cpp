/*
 * Shows a mode's running events as a list, or one preferred event as a label, both taken from
 * RulesHost and timed by the server clock. The list schedules its next update from the earliest
 * end among the shown events. The label checks its event's end every second, and looks for an
 * event anew when enabled or when user data changes.
 */
#include "ui/widgets/event_strip.h"

#include "core/radio_station.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/record_helpers.h"
#include "data/master/rules_host.h"
#include "platform/widgets/label.h"

void UIListItemEvent::Apply(const Ref<EnchantEvent>& event) {
  UIListItem::Apply(event);
  desc->SetText(event->GetDesc());
}

void EventGrid::Apply(const std::string& mode) {
  gameMod = mode;
  UpdateEvent();
}

void EventGrid::UpdateEvent() {
  if (gameMod.empty()) return;
  shownLanguage = Localization::Language();
  const DateTime now = Util::GetServerTime();
  List<std::string> keys;
  List<Ref<EnchantEvent>> shown;
  for (const Ref<EnchantEvent>& event : RulesHost::Get().GetCurrEvent()) {
    if (event->Atb != gameMod || !event->IsOpen(now)) continue;
    // One of each kind, the strongest; of equals the first.
    const std::string key = event->Atb + "_" + event->Param1;
    // Both lists grow together, so an index in one holds in the other. A stronger event takes over
    // the place of the weaker one.
    const int index = keys.IndexOf(key);
    if (index < 0) {
      keys.Add(key);
      shown.Add(event);
    } else if (event->Param2 > shown[index]->Param2) {
      shown[index] = event;
    }
  }
  eventList->Apply(shown);
  if (shown.Empty()) return;
  DateTime end = shown.First()->GetRealEndDate(now).ToServerTime();
  for (const Ref<EnchantEvent>& event : shown) end = std::min(end, event->GetRealEndDate(now).ToServerTime());
  // Apply and a language change also lead here, so the earlier call is cancelled to keep one
  // pending. The extra second puts the next run past the end: 30 seconds left means a run in 31.
  rerun.Cancel();
  rerun = After(static_cast<float>((end - now).TotalSeconds() + 1), &EventGrid::UpdateEvent);
}

void EventGrid::OnLateFrame() {
  if (!gameMod.empty() && shownLanguage != Localization::Language()) UpdateEvent();
}

void EventGrid::OnDestroy() { rerun.Cancel(); }

void EventLabelController::OnCreate() { label->SetActive(false); }

void EventLabelController::OnEnable() {
  RadioStation::OnUserDataUpdated.Subscribe(this, &EventLabelController::OnUserData);
  UpdateEvent();
}

void EventLabelController::OnDisable() {
  RadioStation::OnUserDataUpdated.Unsubscribe(this, &EventLabelController::OnUserData);
}

void EventLabelController::UpdateEvent() {
  // A check left from the previous event would hide the new event's label at the old end.
  endCheck.Stop();
  eventInfo = nullptr;
  const List<Ref<EnchantEvent>> running = RulesHost::Get().GetCurrEvent();
  // The names form the outer loop, so their order decides, not the order of the running events.
  for (const std::string& name : Text::Split(eventName, ",")) {
    eventInfo = running.Find([&](const Ref<EnchantEvent>& event) { return event->Atb == name; });
    if (eventInfo) break;
  }
  if (!eventInfo) return label->SetActive(false);
  label->SetActive(true);
  OnLocalize();
  const DateTime end = eventInfo->GetRealEndDate(Util::GetServerTime()).ToServerTime();
  endCheck = StartRoutine(HideAt(end));
  if (timer) {
    timerRoutine.Stop();
    timerRoutine = StartRoutine(UpdateRemainTime(end));
  }
}

void EventLabelController::OnLocalize() {
  if (!eventInfo) return;
  // A Param2 of 1.5 offers the title both 1.5 and 0.5, the factor and the gain.
  std::string text = FormatLocal(eventInfo->Title, eventInfo->Param2, eventInfo->Param2 - 1);
  if (replaceSpaceToNewline) text = Text::Replace(text, " ", "\n");
  label->SetText(text);
}

Routine EventLabelController::UpdateRemainTime(DateTime end) {
  while (true) {
    const TimeSpan left = end - Util::GetServerTime();
    timer->SetText(ClientUtil::GetRemainTimeStr(left.TotalSeconds() > 0 ? left : TimeSpan{}, false, false));
    co_await Seconds(1);
  }
}

Routine EventLabelController::HideAt(DateTime end) {
  while (Util::GetServerTime() < end) co_await Seconds(1);
  label->SetActive(false);
}
