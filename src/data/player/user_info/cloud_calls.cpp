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
    for (const char* key : {"data", "userMails", "edges"}) edges = edges.IsMap() ? edges.Get(key) : Value();
    if (edges.IsNone()) return std::nullopt;
    return Util::DeserializeJson<List<Ref<UserMailWrapper>>>(ToJson(edges))
        .Select(&UserMailWrapper::node)
        .Where([](const Ref<UserMail>& mail) { return mail && mail->From; });
  } catch (const Error& error) {
    Log::Exception(error);
    return std::nullopt;
  }
}

// The game's own mails have no sender.
bool IsFromPlayer(const Ref<UserMail>& mail) { return mail->From && !mail->From->objectId.empty(); }

// The players' mails of the answer take the place of those held before, which they all came from; a mail that both
// sources give is listed once, where it stood.
List<Ref<UserMail>> MergedMails(const List<Ref<UserMail>>& held, const List<Ref<UserMail>>& fromPlayers) {
  const auto inAnswer = [&](const Ref<UserMail>& mail) {
    if (mail->objectId.empty()) return Ref<UserMail>();
    return fromPlayers.Find([&](const Ref<UserMail>& given) { return given->objectId == mail->objectId; });
  };
  List<Ref<UserMail>> merged;
  for (const Ref<UserMail>& mail : held) {
    if (const Ref<UserMail> fresh = inAnswer(mail)) {
      if (!merged.Contains(fresh)) merged.Add(fresh);
    } else if (!IsFromPlayer(mail)) {
      merged.Add(mail);
    }
  }
  for (const Ref<UserMail>& mail : fromPlayers) {
    if (!merged.Contains(mail)) merged.Add(mail);
  }
  return merged;
}

// East of Greenwich, without daylight saving: the smaller of the winter's and the summer's offset.
double StandardZoneOffsetMinutes() {
  const int year = DateTime::UtcNow().Year();
  const auto offsetAt = [](DateTime universal) { return (universal.ToLocalTime() - universal).TotalMinutes(); };
  return std::min(offsetAt(DateTime(year, 1, 1)), offsetAt(DateTime(year, 7, 1)));
}

}  // namespace

bool UserInfo::IsLocalUser() const {
  const std::string login = PlayerHost::Get().CurrentLoginId();
  return !login.empty() && login == backendUserObjectId;
}

void UserInfo::CallCloudFunction(const std::string& functionName, const Dict& parameters, CloudCallback callback,
                                 const std::string& callId) {
  if (!IsLocalUser()) return Log::Error("No authorized user");
  PlayerHost::Get().QueueCall(this, functionName, parameters, std::move(callback),
                              callId.empty() ? BackendProtocol::NewCallId() : callId);
}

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
  if (!ended || ended->Season < 0 || ended->Season < GuildInfo->RewardSeason) return;
  CallCloudFunction("ClaimGuildBattleSeasonReward", {}, LogFailure);
}

void UserInfo::FetchMails(std::function<void(const List<Ref<UserMail>>&)> callback) {
  const Ref<UserInfo> self = this;
  // A failed query leaves the players' mails as they were, and the mail box still stops waiting.
  const auto addPlayerMails = [self, callback](const std::string& answer) {
    if (const auto playerMails = ReadPlayerMails(answer)) self->mails = MergedMails(self->mails, *playerMails);
    if (callback) callback(self->mails);
  };
  const Dict parameters = {{"TimeZoneOffset", StandardZoneOffsetMinutes()}};
  CallCloudFunction("FetchUserMail", parameters, [self, addPlayerMails](const CloudResult& result) {
    if (const Value received = result.reply.GetOr("Mails"); !result.failed && received.IsList()) {
      // The players' mails stay until the query answers for them.
      List<Ref<UserMail>> mails = received.AsList().Select(Util::RecordFrom<UserMail>);
      mails.AddRange(self->mails.Where(IsFromPlayer));
      self->mails = std::move(mails);
    }
    const std::string query = MasterTable::Const()->FetchMyMailGraphQL;
    PlayerHost::Get().QuerySocialGraph(Text::Replace(query, "GAMEUSER_OBJECT_ID", self->objectId), addPlayerMails);
  });
}
