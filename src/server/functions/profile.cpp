#include "battle/model/card_info.h"
#include "data/master/master_achievement.h"
#include "server/calls/cloud_call.h"

namespace {

List<Ref<LocalData>> ReportedProgress(const CloudCall& call, std::string_view parameter) {
  const auto entries = call.params.Json<List<Ref<LocalData>>>(parameter);
  const auto isSound = [](const Ref<LocalData>& entry) { return entry && entry->Key >= 0 && entry->Value >= 0; };
  if (!entries.All(isSound)) Parameters::Refuse(parameter, "a list of ids and counts that are not negative");
  return entries;
}

// A quest that has ended since it was counted is passed over.
template <class Quest>
void SetCounts(const List<Ref<Quest>>& quests, int Quest::* id, const List<Ref<LocalData>>& progress) {
  for (const auto& entry : progress) {
    const Ref<Quest> quest = quests.Find([&](const Ref<Quest>& running) { return (*running).*id == entry->Key; });
    if (quest) quest->Count = entry->Value;
  }
}

}  // namespace

CLOUD_FUNCTION(SetRepresentCard) {
  const Ref<CardInfo> card = call.OwnedCard("CardID");
  if (call.params.Has("TrSlotIdx")) {
    card->RepresentTRSlotIdx = call.params.Index("TrSlotIdx", card->TRSkills.Count() + 1);
  }
  call.user()->RepresentCardID = card->ID;
}

CLOUD_FUNCTION(SetPushSettings) {
  const Dict wanted = call.params.Entries("PushSettings");
  Dict settings;
  for (const PushMessageType type : EnumValues<PushMessageType>()) {
    if (type == PushMessageType::All) continue;
    const Value allowed = wanted.GetOr(EnumName(type));
    if (allowed != "0" && allowed != "1") Parameters::Refuse("PushSettings", R"("0" or "1" for each kind of message)");
    settings.Set(EnumName(type), allowed);
  }
  call.user()->PushSettings = settings;
}

// The counts are totals, so a report that is sent twice does no harm.
CLOUD_FUNCTION(ReportLocalUserData) {
  const Ref<UserInfo> user = call.user();
  SetCounts(user->CurQuests, &UserQuestInfo::MasterQuestID, ReportedProgress(call, "QuestProgress"));
  SetCounts(user->CurSeasonPassQuests, &SeasonPassQuestInfo::MasterSeasonPassQuestID,
            ReportedProgress(call, "SeasonPassQuestProgress"));
  for (const auto& entry : ReportedProgress(call, "AchievementProgress")) {
    if (!FindByID(MasterTable::Instance().MasterAchievement, entry->Key)) continue;
    while (!user->AchievementProgress.HasIndex(entry->Key)) user->AchievementProgress.Add(0);
    user->AchievementProgress[entry->Key] = entry->Value;
  }
  call.Return(true);
}
