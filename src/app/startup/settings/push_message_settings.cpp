#include "app/startup/settings/push_message_settings.h"

#include "data/client/push_settings.h"
#include "platform/device/outside_services.h"
#include "platform/device/preferences.h"
#include "platform/widgets/controls.h"

void PushMessageSettings::Init() { Show(); }

void PushMessageSettings::TogglePushMessage(PushMessageType type) {
  Store(type, !PushSettings::GetPushEnabled(type));
  Show();
}

void PushMessageSettings::Store(PushMessageType type, bool on) {
  PushSettings::SetPushEnabled(type, on);
  Preferences::SetInt(PushMessageKey(type), on);
  const auto& push = OutsideServices::Get().push;
  if (push && type == PushMessageType::All) push->SetEnabled(on);
  if (push && type == PushMessageType::DailyReward) push->SendTag("DailyReward", on ? "1" : "0", {});
}

void PushMessageSettings::Show() {
  using enum PushMessageType;
  for (const auto& [slider, type] : {std::pair{all, All},
                                     {dailyReward, DailyReward},
                                     {fullResource, FullResources},
                                     {timeLimit, TimeLimit},
                                     {friendNews, Friend},
                                     {raid, Raid},
                                     {guild, Guild}}) {
    slider->SetValue(PushSettings::GetPushEnabled(type) ? 1 : 0);
  }
  blocker->SetActive(!PushSettings::GetPushEnabled(All));
}
