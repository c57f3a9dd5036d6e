/*
 * Ties the message switches to PushSettings, the preferences and the push service. A button's tap
 * reaches TogglePushMessage, which only moves the slider; the slider's change then runs
 * OnChangePushMessage, and that calls Store. Init has to come first, because it fills the map that
 * the other two look sliders up in.
 */
#include "app/startup/settings/push_message_settings.h"

#include "data/client/push_settings.h"
#include "platform/device/outside_services.h"
#include "platform/device/preferences.h"
#include "platform/widgets/controls.h"

void PushMessageSettings::Init() {
  using enum PushMessageType;
  // A filled map means that an earlier Init has added the listeners. Adding them again would
  // handle each move twice.
  const bool listening = !typeMap.Empty();
  typeMap = {{all, All},
             {dailyReward, DailyReward},
             {fullResource, FullResources},
             {timeLimit, TimeLimit},
             {friendNews, Friend},
             {raid, Raid},
             {guild, Guild}};
  for (const auto& [slider, type] : typeMap) {
    // Added before the value is set, since OnChangePushMessage takes a slider's first report to be
    // this opening value.
    if (!listening) slider->onChange.Add(BindWeak([this, slider](float) { OnChangePushMessage(slider); }));
    slider->SetValue(PushSettings::GetPushEnabled(type) ? 1 : 0);
  }
  blocker->SetActive(!PushSettings::GetPushEnabled(All));
}

void PushMessageSettings::OnChangePushMessage(const Handle<Slider>& slider) {
  if (!typeMap.Contains(slider)) return;
  if (!firstCalled.Contains(slider)) return firstCalled.Add(slider);
  const PushMessageType type = typeMap[slider];
  // Only a value of exactly 1 counts as on.
  PushSettings::SetPushEnabled(type, slider->GetValue() == 1);
  const bool on = PushSettings::GetPushEnabled(type);
  if (type == PushMessageType::DailyRewardNight) return;
  if (type == PushMessageType::All) blocker->SetActive(!on);
  Store(type, on);
}

// The new position is the opposite of the stored setting, not of the slider. A type without a
// slider does nothing.
void PushMessageSettings::TogglePushMessage(PushMessageType type) {
  for (const auto& [slider, shown] : typeMap) {
    if (shown == type) slider->SetValue(PushSettings::GetPushEnabled(type) ? 0 : 1);
  }
}

void PushMessageSettings::Store(PushMessageType type, bool on) {
  PushSettings::SetPushEnabled(type, on);
  // OptionPanel::Close reads the guild's entry back under this same key.
  Preferences::SetInt(PushMessageKey(type), on);
  const auto& push = OutsideServices::Get().push;
  // Only All and DailyReward reach the push service; the other types stay on the device. Without a
  // service the choice is still stored.
  if (push && type == PushMessageType::All) push->SetEnabled(on);
  if (push && type == PushMessageType::DailyReward) push->SendTag("DailyReward", on ? "1" : "0", {});
}
