/*
 * Keeps progress, notification marks and push choices in the device's preferences and brings them
 * together with the server's data. InitLocalData loads the progress lists, ApplyLocalData lays
 * them over the player's current counts, and ReportLocalDataToServer sends a snapshot and
 * afterwards forgets what was delivered. InitLocalData must run before a report, and LoadNotiData
 * before ClearOldNotiData.
 */
#include "data/player/player_support.h"

namespace {

using ProgressList = List<Ref<LocalData>>;

// Ties a list to its report parameter and its preference. Loading, reporting and forgetting loop
// over these rows, but ApplyLocalData treats each list separately, so a new row needs its own step
// there.
struct ProgressStore {
  const char* parameter;  // In the report.
  const char* preference;
  ProgressList LocalUserInfo::* list;
};

constexpr ProgressStore kProgressStores[] = {
    {"QuestProgress", LocalUserInfo::KEY_QUEST_PROGRESS, &LocalUserInfo::QuestProgress},
    {"AchievementProgress", LocalUserInfo::KEY_ACHIEVEMENT_PROGRESS, &LocalUserInfo::AchievementProgress},
    {"SeasonPassQuestProgress", LocalUserInfo::KEY_SEASONPASS_QUEST_PROGRESS, &LocalUserInfo::SeasonPassQuestProgress},
};

// A damaged preference must not keep the game from starting: it counts as empty.
template <class T>
T ReadPreference(const std::string& key) {
  // The default is valid JSON, so a preference that was never written is not reported as damaged.
  const std::string json = PlayerHost::Get().GetPreferenceText(key, "null");
  try {
    return Util::DeserializeJson<T>(json);
  } catch (const FormatError& error) {
    Log::Warning("Ignoring the preference {0}: {1}", key, error.what());
    return T();
  }
}

// What was counted while the report was on its way stays for the next one.
void ForgetReported(const std::string& playerId, LocalUserInfo& local, const LocalUserInfo& reported) {
  for (const ProgressStore& store : kProgressStores) {
    const int removed = (local.*store.list).RemoveAll([&](const Ref<LocalData>& entry) {
      const Ref<LocalData> sent = FindBy(reported.*store.list, &LocalData::Key, entry->Key);
      // Sent as 5 and still 5, an entry is removed. If it has reached 7 meanwhile, it stays with
      // the full 7 for the next report.
      return sent && sent->Value == entry->Value;
    });
    // The preference is rewritten only when the list has changed.
    if (removed > 0) {
      PlayerHost::Get().SetPreferenceText(LocalUserInfo::PreferenceKey(store.preference, playerId),
                                          Util::SerializeJson(local.*store.list));
    }
  }
}

}  // namespace

std::string PushMessageKey(PushMessageType type) {
  return type == PushMessageType::All ? "PUSH_MESSAGE" : "PUSH_MESSAGE_" + Text::ToUpper(EnumName(type));
}

void UserInfo::LoadNotiData() {
  NotiData = ReadPreference<Ref<struct NotiData>>("NotiData" + objectId);
  // A missing, damaged or null preference ends here, so NotiData is set after loading.
  if (!NotiData) NotiData = New<struct NotiData>();
}

void UserInfo::SaveNotiData() const {
  if (NotiData) PlayerHost::Get().SetPreferenceText("NotiData" + objectId, Util::SerializeJson(NotiData));
}

void UserInfo::ClearOldNotiData() {
  // Buyable ids are included so that the mark on an item on sale survives although the player does
  // not own it yet.
  const List<int> cardBacks = GetCardBackList(true);
  const List<int> skins = GetUISkinList(true);
  NotiData->NewCardBack.RemoveAll([&](int id) { return !cardBacks.Contains(id); });
  NotiData->NewUISkin.RemoveAll([&](int id) { return !skins.Contains(id); });
  // Only the object in memory changes; SaveNotiData has to be called to keep the result.
  NotiData->NewRunes.RemoveAll(
      [&](const Ref<RuneInfo>& rune) { return !rune || !FindBy(allRunes, &RuneInfo::objectId, rune->objectId); });
}

void UserInfo::InitLocalData() {
  localInfo = New<LocalUserInfo>();
  for (const ProgressStore& store : kProgressStores) {
    // Null entries are dropped here, because the code that uses the lists reads each entry without
    // a check.
    const std::string key = LocalUserInfo::PreferenceKey(store.preference, objectId);
    (*localInfo).*store.list = ReadPreference<ProgressList>(key).Where(&Ref<LocalData>::Get);
  }
}

void UserInfo::ApplyLocalData() {
  if (!localInfo) return;
  for (const Ref<LocalData>& entry : localInfo->QuestProgress) {
    // The device's count replaces the quest's. An entry whose quest is not among the current ones
    // is skipped.
    const auto quest = FindBy(CurQuests, &UserQuestInfo::MasterQuestID, entry->Key);
    if (quest) quest->Count = WrapToInt32(entry->Value);
  }
  for (const Ref<LocalData>& entry : localInfo->AchievementProgress) {
    // The key is a position in the list here, not an id, so it is checked against the range.
    if (AchievementProgress.HasIndex(entry->Key)) AchievementProgress[entry->Key] = entry->Value;
  }
  // A pass errand counted on the device and not yet reported keeps its count when a reply brings the server's older
  // one: the errand read fewer monsters than the player had felled until the next fetch.
  for (const Ref<LocalData>& entry : localInfo->SeasonPassQuestProgress) {
    const auto quest = FindBy(CurSeasonPassQuests, &SeasonPassQuestInfo::MasterSeasonPassQuestID, entry->Key);
    // The larger count wins: 3 from the server and 5 on the device give 5, while 8 and 5 stay 8.
    if (quest) quest->Count = std::max(quest->Count, entry->Value);
  }
}

void UserInfo::ReportLocalDataToServer() {
  // A deep copy is needed because counting goes on while the request is under way, and the values
  // sent must still be known when the reply comes.
  const Ref<LocalUserInfo> reported = Util::DeepCopy(localInfo);
  const auto isEmpty = [&](const ProgressStore& store) { return ((*reported).*store.list).Empty(); };
  // One report at a time, and none when there is nothing to tell.
  if (reporting || std::ranges::all_of(kProgressStores, isEmpty)) return;

  Dict parameters;
  for (const ProgressStore& store : kProgressStores) {
    parameters.Set(store.parameter, Util::SerializeJson((*reported).*store.list));
  }
  // Set before the call, so that either callback can clear it whenever it runs. If it stayed set,
  // no further report would go out.
  reporting = true;
  const Ref<UserInfo> self = this;
  PlayerHost::Get().DirectCall(
      "ReportLocalUserData", parameters,
      [self, reported](const Value&) {
        self->reporting = false;
        // Takes localInfo as it is when the reply arrives. After a failure nothing is removed, so
        // the next report carries the same entries again.
        ForgetReported(self->objectId, *self->localInfo, *reported);
      },
      [self](const std::string& message) {
        self->reporting = false;
        Log::Error("Fail to ReportLocalUserData : " + message);
      });
}

void UserInfo::ReportPushSettings() {
  Dict settings;
  bool differs = false;
  for (const PushMessageType type : EnumValues<PushMessageType>()) {
    if (type == PushMessageType::All) continue;
    // A choice never stored counts as allowed.
    const std::string allowed = PlayerHost::Get().GetPreferenceInt(PushMessageKey(type), 1) != 0 ? "1" : "0";
    settings.Set(EnumName(type), allowed);
    differs |= PushSettings.GetOr(EnumName(type)).ToString() != allowed;
  }
  // One difference is enough to send the settings of all types; without any, no request is made.
  if (!differs) return;
  CallCloudFunction("SetPushSettings", {{"PushSettings", settings}}, [](const CloudResult& result) {
    if (result.failed) Log::Error(result.error);
  });
}
