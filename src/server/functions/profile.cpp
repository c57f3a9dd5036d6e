#include "battle/model/card_info.h"
#include "data/master/master_achievement.h"
#include "data/master/master_card.h"
#include "server/calls/cloud_call.h"
#include "server/calls/quest_book.h"

namespace {

List<Ref<LocalData>> ReportedProgress(const CloudCall& call, std::string_view parameter) {
  const auto entries = call.params.Json<List<Ref<LocalData>>>(parameter);
  const auto isSound = [](const Ref<LocalData>& entry) { return entry && entry->Key >= 0 && entry->Value >= 0; };
  if (!entries.All(isSound)) Parameters::Refuse(parameter, "a list of ids and counts that are not negative");
  return entries;
}

}  // namespace

CLOUD_FUNCTION(SetRepresentCard) {
  const Ref<CardInfo> card = call.OwnedCard("CardID");
  call.Require(!card->GetMasterCard()->IsWildCard(), "WILDCARD_CANNOT_BE_REP_CARD");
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

// The counts are totals, so a report that is sent twice does no harm. Only the quests that the game counts itself
// take them, each up to its goal, and a count never goes down: the server counts the others from what it answers.
CLOUD_FUNCTION(ReportLocalUserData) {
  KeepQuests(call);
  const Ref<UserInfo> user = call.user();
  TakeReportedQuestCounts(*user, ReportedProgress(call, "QuestProgress"), call.now);
  TakeReportedSeasonPassCounts(*user, ReportedProgress(call, "SeasonPassQuestProgress"), call.now);
  TakeReportedAchievements(*user, ReportedProgress(call, "AchievementProgress"));
  call.Return(true);
}
