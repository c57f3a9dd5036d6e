/*
 * Keeps the reminder switches in a process-wide map filled from the preferences, and passes two of
 * them on to the push service: the master switch and the daily reward tag. The switches are loaded
 * even where there is no push service. The tag is sent along with a one-time cleanup that deletes
 * the service's other tags and notes in a preference that it is done.
 */
#include "data/client/push_settings.h"

#include "platform/device/outside_services.h"
#include "platform/device/preferences.h"

namespace {

constexpr const char* kDailyRewardTag = "DailyReward";
constexpr const char* kTagsCleanedKey = "PushServiceTagsCleaned";

Map<PushMessageType, bool> PushMessage;  // by kind; a kind missing from it is on

// Early versions left more tags with the service.
void DeleteStrayTagsOnce() {
  if (Preferences::GetInt(kTagsCleanedKey) != 0) return;
  OutsideServices::Get().push->FetchTags([](const List<std::string>& keys) {
    const List<std::string> stray = keys.Where([](const std::string& key) { return key != kDailyRewardTag; });
    if (!stray.Empty()) OutsideServices::Get().push->DeleteTags(stray);
    // Written only once the tag list has arrived, so a cleanup that gets no answer is tried again.
    Preferences::SetInt(kTagsCleanedKey, 1);
  });
}

}  // namespace

bool PushSettings::GetPushEnabled(PushMessageType kind) { return PushMessage.GetOr(kind, true); }

void PushSettings::SetPushEnabled(PushMessageType kind, bool on) { PushMessage.Set(kind, on); }

void PushSettings::InitPushMessageSettings() {
  for (const PushMessageType kind : EnumValues<PushMessageType>()) {
    // A kind without a stored preference reads as 1 and so starts switched on.
    SetPushEnabled(kind, Preferences::GetInt(PushMessageKey(kind), 1) != 0);
  }
  const auto& push = OutsideServices::Get().push;
  if (!push) return;
  push->SetEnabled(GetPushEnabled(PushMessageType::All));
  push->SendTag(kDailyRewardTag, GetPushEnabled(PushMessageType::DailyReward) ? "1" : "0", DeleteStrayTagsOnce);
}
