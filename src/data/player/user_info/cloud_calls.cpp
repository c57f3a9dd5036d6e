/*
 * Sends the player's requests through PlayerHost and applies the answers when they arrive.
 * CallCloudFunction is the gate for the guild and mail requests and refuses unless this object
 * belongs to the current login. Fetching mails takes two requests, the second sent from the first
 * one's callback, and both fill the same list.
 */
#include "core/backend_protocol.h"
#include "data/player/player_support.h"

namespace {

void LogFailure(const CloudResult& result) {
  if (result.failed) Log::Error(GetLocalStr(result.error));
}

// The mails that other players sent; none when the answer is not a list of mails.
std::optional<List<Ref<UserMail>>> ReadPlayerMails(const std::string& answer) {
  if (answer.empty()) return std::nullopt;
  try {
    Value edges = ParseJson(answer);
    // A step that is not a map becomes an empty Value, which the next steps pass on, so an answer
    // of another shape ends in the None check.
    for (const char* key : {"data", "userMails", "edges"}) edges = edges.IsMap() ? edges.Get(key) : Value();
    if (edges.IsNone()) return std::nullopt;
    return Util::DeserializeJson<List<Ref<UserMailWrapper>>>(ToJson(edges))
        .Select(&UserMailWrapper::node)
        .Where([](const Ref<UserMail>& mail) { return mail && mail->From; });
  } catch (const Error& error) {
    Log::Exception(error);
    // No value means no usable answer. An empty list is still an answer, and FetchMails then runs
    // its callback.
    return std::nullopt;
  }
}

// East of Greenwich, without daylight saving: the smaller of the winter's and the summer's offset.
double StandardZoneOffsetMinutes() {
  const int year = DateTime::UtcNow().Year();
  const auto offsetAt = [](DateTime universal) { return (universal.ToLocalTime() - universal).TotalMinutes(); };
  // Daylight saving adds to the offset, so the minimum works in both hemispheres: 60 in January
  // and 120 in July give 60, while 660 and 600 give 600.
  return std::min(offsetAt(DateTime(year, 1, 1)), offsetAt(DateTime(year, 7, 1)));
}

}  // namespace

bool UserInfo::IsLocalUser() const {
  const std::string login = PlayerHost::Get().CurrentLoginId();
  // Without a login nothing matches, not even a player whose backendUserObjectId is empty.
  return !login.empty() && login == backendUserObjectId;
}

void UserInfo::CallCloudFunction(const std::string& functionName, const Dict& parameters, CloudCallback callback,
                                 const std::string& callId) {
  // On refusal only the log is written; the callback does not run.
  if (!IsLocalUser()) return Log::Error("No authorized user");
  PlayerHost::Get().QueueCall(this, functionName, parameters, std::move(callback),
                              callId.empty() ? BackendProtocol::NewCallId() : callId);
}

// Reports at most one overdue quest per call. Finished is set only after a successful reply, so a
// failed request can be repeated by a later call.
void UserInfo::FinishGuildQuest() {
  if (!HasGuild()) return;
  const DateTime now = GetServerTime();
  const Ref<GuildQuestInfo> due = FindRow(GuildInfo->Quests, [&](const GuildQuestInfo& quest) {
    return !quest.Finished && quest.GetMasterData()->GetEndDate(now) <= now;
  });
  if (!due) return;
  CallCloudFunction("FinishGuildQuest", {{"QuestID", due->QuestID}}, [due](const CloudResult& result) {
    LogFailure(result);
    if (!result.failed) due->Finished = true;
  });
}

void UserInfo::GuildBattleSeasonEnd() {
  if (!HasGuild()) return;
  const Ref<GuildBattleSeasonInfo> ended = GuildInfo::GetLastEndGuildBattleSeasonInfo();
  // A season equal to RewardSeason still passes: with RewardSeason 7, season 7 is claimed and
  // season 6 is not.
  if (!ended || ended->Season < 0 || ended->Season < GuildInfo->RewardSeason) return;
  CallCloudFunction("ClaimGuildBattleSeasonReward", {}, LogFailure);
}

void UserInfo::FetchMails(std::function<void(const List<Ref<UserMail>>&)> callback) {
  // The reference keeps the player alive until both answers are in.
  const Ref<UserInfo> self = this;
  // The players' mails follow the game's in the order of the answer. Without an answer there is no callback.
  const auto addPlayerMails = [self, callback](const std::string& answer) {
    const auto playerMails = ReadPlayerMails(answer);
    if (!playerMails) return;
    self->mails.AddRange(*playerMails);
    if (callback) callback(self->mails);
  };
  const Dict parameters = {{"TimeZoneOffset", StandardZoneOffsetMinutes()}};
  CallCloudFunction("FetchUserMail", parameters, [self, addPlayerMails](const CloudResult& result) {
    if (const Value received = result.reply.GetOr("Mails"); !result.failed && received.IsList()) {
      // Replaces the old list, so this has to happen before the players' mails are appended. The
      // second request goes out even when this one failed.
      self->mails = received.AsList().Select(Util::RecordFrom<UserMail>);
    }
    const std::string query = MasterTable::Const()->FetchMyMailGraphQL;
    PlayerHost::Get().QuerySocialGraph(Text::Replace(query, "GAMEUSER_OBJECT_ID", self->objectId), addPlayerMails);
  });
}
