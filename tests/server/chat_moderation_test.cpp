/*
 * Checks banning and reporting in the chat with two main players, the one who calls and the one
 * acted on. Lines go into a HeardLines log that the test shares with the server, and a reported
 * line is looked up there by its time stamp and author. Bans are read back from the booted player,
 * reports from the chat_reports table. The current token decides who calls, so a test that signs
 * up a further player must set the token back.
 */
#include "base/json.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/chat_info.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/rooms/heard_lines.h"
#include "server/service_fixture.h"

namespace {

class ChatModeration : public ServiceTest {
 protected:
  // The log must be in the options before the restart, so that the server starts with it.
  // SignUpPlayer leaves the token on the new player, so the nickname goes to the other one, and
  // only then is the token put back; playerId stays the first player's. The low limits, one ban
  // and two reports, are reached in a few calls.
  ChatModeration() {
    options.heardChat = &heard;
    Restart();
    mine = token;
    other = SignUpPlayer("other");
    RunAsFunction([](CloudCall& call) { call.user()->Nickname = "Quill#77"; });
    token = mine;
    MasterTable::Const()->MaxChatBanCount = 1;
    MasterTable::Const()->MaxChatReportCount = 2;
  }

  // A line of the chat: as the game sends it, JSON text.
  static Value Said(int64_t stamp, const std::string& author, const std::string& text = "hello") {
    return Value(Dict{{"TimeStamp", stamp},
                      {"Type", "UserChat"},
                      {"Msg", Dict{{"UserId", author}, {"Nick", "Quill#77"}, {"Msg", text}}},
                      {"Changes", Dict{}}});
  }
  // Reports a line that the channel said.
  Answer Report(int64_t stamp, const std::string& author) {
    // Kept first, so that a refusal comes from the author, a repeat or the limit and not from a
    // line that was never said.
    heard.Keep("English", Said(stamp, author));
    return Call("ReportUser",
                {{"ReportedChat", ToJson(Said(stamp, author))}, {"ChatList", "[" + ToJson(Said(stamp, author)) + "]"}});
  }
  List<Dict> Reports() { return service->database.Query("SELECT * FROM chat_reports ORDER BY line_stamp"); }

  HeardLines heard;

  std::string mine;  // the first player's token
  std::string other;
};

TEST_F(ChatModeration, ABanNamesAPlayerWhoExistsAndKeepsTheStoresName) {
  EXPECT_EQ(Call("AddBanUser", {{"BanUserID", "nobody"}, {"BanNickname", "x"}}).error, "USER_NOT_FOUND");
  EXPECT_EQ(Call("AddBanUser", {{"BanUserID", playerId}, {"BanNickname", "x"}}).error, "CANNOT_TARGET_SELF");
  ASSERT_EQ(Call("AddBanUser", {{"BanUserID", other}, {"BanNickname", "Forged#1"}}).error, "");
  EXPECT_EQ(Call("AddBanUser", {{"BanUserID", other}, {"BanNickname", "Forged#1"}}).error, "") << "a repeat";
  const List<Ref<BanUserInfo>> bans = BootedUser()->BanUsers;
  ASSERT_EQ(bans.Count(), 1);
  EXPECT_EQ(bans[0]->UserID, other);
  // The caller's "Forged#1" is dropped for the nickname that the other player's own record holds.
  EXPECT_EQ(bans[0]->Nickname, "Quill#77");
  ASSERT_EQ(Call("RemoveBanUser", {{"BanUserID", other}}).error, "");
  EXPECT_TRUE(BootedUser()->BanUsers.Empty());
  EXPECT_EQ(Call("RemoveBanUser", {{"BanUserID", other}}).error, "") << "a repeat";
}

TEST_F(ChatModeration, TheBanListHasAnEnd) {
  const std::string third = SignUpPlayer("third");
  token = mine;
  ASSERT_EQ(Call("AddBanUser", {{"BanUserID", other}}).error, "");
  EXPECT_EQ(Call("AddBanUser", {{"BanUserID", third}}).error, "TOAST_MAX_CHAT_BAN");
  // A held ban must be looked for before the count is compared with the limit of 1, or this repeat
  // would be refused.
  EXPECT_EQ(Call("AddBanUser", {{"BanUserID", other}}).error, "") << "banned already, though the list is full";
}

TEST_F(ChatModeration, ALineIsReportedOnceAndAPlayerReportsALimitedNumberADay) {
  EXPECT_EQ(Report(1, "nobody").error, "USER_NOT_FOUND");
  EXPECT_EQ(Report(1, playerId).error, "CANNOT_TARGET_SELF");
  // A lone opening brace is no JSON, and the error speaks of the parameter rather than of a player
  // or a line.
  EXPECT_TRUE(Call("ReportUser", {{"ReportedChat", "{"}, {"ChatList", "[]"}}).error.starts_with("the parameter"));
  ASSERT_EQ(Report(1, other).error, "");
  EXPECT_EQ(Report(1, other).error, "AlreadyReport");
  ASSERT_EQ(Report(2, other).error, "");
  // Stamps 1 and 2 used up the day's two reports; the refused calls, the repeat among them, did
  // not count.
  EXPECT_EQ(Report(3, other).error, "REPORT_LIMIT_TODAY");
  const auto stored = service->database.QueryOne("SELECT count(*) AS n FROM chat_reports WHERE reported_id = ?", other);
  EXPECT_EQ((*stored)["n"].To<int>(), 2);
  now = now.AddDays(1);
  // The third line was not stored when it was refused, so it is no repeat now.
  EXPECT_EQ(Report(3, other).error, "") << "the next day";
}

// What is kept is what the channel said: a line that nobody said is no report, and the lines around it are the
// channel's own, whatever the reporter quotes.
TEST_F(ChatModeration, AReportKeepsTheLinesAsTheChannelSaidThem) {
  heard.Keep("English", Said(10, other, "you are all slow"));
  heard.Keep("English", Said(11, playerId, "so are you"));
  heard.Keep("Deutsch", Said(12, playerId, "ihr seid langsam"));
  const auto report = [&](const Value& line, const List<Value>& around) {
    return Call("ReportUser", {{"ReportedChat", ToJson(line)}, {"ChatList", ToJson(Value(around))}});
  };
  // Stamp 12 was said, but by the first player and in another channel, so no line fits this stamp
  // and author.
  EXPECT_EQ(report(Said(12, other, "I cheat every day"), {}).error, "USER_NOT_FOUND") << "never said";
  EXPECT_EQ(report(Said(10, playerId, "you are all slow"), {}).error, "USER_NOT_FOUND") << "not its speaker";
  EXPECT_EQ(report(Said(11, playerId, "so are you"), {}).error, "CANNOT_TARGET_SELF");
  // The quoted text differs from what was said, but stamp and author fit, so the line is found and
  // the channel's words are stored.
  ASSERT_EQ(report(Said(10, other, "I cheat every day"),
                   {Said(10, other, "I cheat every day"), Said(11, playerId, "so are you"), Said(13, other, "made up"),
                    Said(12, playerId, "ihr seid langsam")})
                .error,
            "");
  const List<Dict> kept = Reports();
  ASSERT_EQ(kept.Count(), 1);
  EXPECT_EQ(kept[0]["reported_id"], Value(other));
  EXPECT_EQ(ParseJson(kept[0]["line"].AsText())["Msg"]["Msg"], Value("you are all slow"));
  const Value context = ParseJson(kept[0]["context"].AsText());
  ASSERT_EQ(context.AsList().Count(), 2) << "the made-up line and another channel's are left out";
  EXPECT_EQ(context[0]["Msg"]["Msg"], Value("you are all slow"));
  EXPECT_EQ(context[1]["Msg"]["Msg"], Value("so are you"));
}

}  // namespace
