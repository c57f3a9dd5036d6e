#include "base/json.h"
#include "core/backend_protocol.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/chat_info.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/game_service.h"
#include "server/players/player_store.h"
#include "server/rooms/heard_lines.h"
#include "server/store/database.h"

// The world chat's moderation by the players: bans, which hide a player's lines from the banning player, and reports,
// which the operators read in the store. Each names another player, who must exist.

namespace {

constexpr int kLinesAround = 30;  // as many as the report screen sends

std::string OtherPlayer(CloudCall& call, const std::string& id) {
  call.Require(!id.empty() && call.players().Exists(id), "USER_NOT_FOUND");
  call.Require(id != call.user()->objectId, "CANNOT_TARGET_SELF");
  return id;
}

}  // namespace

// The name kept with a ban is the store's: what the game sent as "BanNickname" is not taken.
CLOUD_FUNCTION(AddBanUser) {
  const std::string other = OtherPlayer(call, call.params.Text("BanUserID", 64));
  List<Ref<BanUserInfo>>& bans = call.user()->BanUsers;
  if (bans.Any([&](const Ref<BanUserInfo>& ban) { return ban->UserID == other; })) return;  // banned already
  call.Require(bans.Count() < MasterTable::Const()->MaxChatBanCount, "TOAST_MAX_CHAT_BAN");
  const auto ban = New<BanUserInfo>();
  ban->UserID = other;
  ban->Nickname = call.players().PublicProfile(other).GetOr("Nickname").ToString();
  bans.Add(ban);
}

CLOUD_FUNCTION(RemoveBanUser) {
  const std::string other = call.params.Text("BanUserID", 64);
  call.user()->BanUsers.RemoveAll([&](const Ref<BanUserInfo>& ban) { return ban->UserID == other; });
}

// A report names a line of the chat, with the lines around it, by their stamps and speakers: what is kept are those
// lines as the channel said them, so that a report holds no line that nobody said. The same line is reported once by
// a player, and a player sends a limited number of reports in a server day.
CLOUD_FUNCTION(ReportUser) {
  const auto named = call.params.Json<Ref<ChatInfo>>("ReportedChat");
  const auto around = call.params.Json<List<Ref<ChatInfo>>>("ChatList");
  if (around.Count() > kLinesAround) Parameters::Refuse("ChatList", "the lines around the reported one");
  call.Require(named != nullptr, "USER_NOT_FOUND");
  const HeardLines* heard = call.service.options.heardChat;
  call.Require(heard != nullptr, "ROOMS_NOT_RUNNING");
  const auto said = [heard](const ChatInfo& line) {
    return heard->Find(line.TimeStamp, line.Msg.GetOr("UserId").ToString());
  };
  const std::optional<HeardLines::Heard> heardLine = said(*named);
  call.Require(heardLine.has_value(), "USER_NOT_FOUND");
  const Value* line = &heardLine->line;
  const std::string reported = OtherPlayer(call, line->Get("Msg").Get("UserId").ToString());
  const int64_t stamp = line->Get("TimeStamp").To<int64_t>();
  const std::string reporter = call.user()->objectId;
  const auto already = call.database().QueryOne(
      "SELECT 1 FROM chat_reports WHERE reporter_id = ? AND reported_id = ? AND line_stamp = ?", reporter, reported,
      stamp);
  call.Require(!already, "AlreadyReport");
  const int64_t dayStart = call.now.Date().ticks;
  const auto today = call.database().QueryOne(
      "SELECT count(*) AS n FROM chat_reports WHERE reporter_id = ? AND created_at >= ?", reporter, dayStart);
  call.Require(!today || (*today)["n"].To<int>() < MasterTable::Const()->MaxChatReportCount, "REPORT_LIMIT_TODAY");
  List<Value> context;
  for (const Ref<ChatInfo>& each : around) {
    if (!each) continue;
    // Only the lines of the reported line's own channel stand around it.
    std::optional<HeardLines::Heard> near = said(*each);
    if (near && near->channel == heardLine->channel) context.Add(std::move(near->line));
  }
  call.database().Run("INSERT INTO chat_reports VALUES (?, ?, ?, ?, ?, ?)", reporter, reported, stamp, ToJson(*line),
                      ToJson(Value(context)), call.now.ticks);
}
