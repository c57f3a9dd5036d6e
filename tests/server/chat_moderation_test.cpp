#include "base/json.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/chat_info.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/service_fixture.h"

namespace {

class ChatModeration : public ServiceTest {
 protected:
  ChatModeration() {
    mine = token;
    other = SignUpPlayer("other");
    RunAsFunction([](CloudCall& call) { call.user()->Nickname = "Quill#77"; });
    token = mine;
    MasterTable::Const()->MaxChatBanCount = 1;
    MasterTable::Const()->MaxChatReportCount = 2;
  }

  // A line of the other player's, as the game sends it: JSON text.
  std::string Line(int64_t stamp, const std::string& author) const {
    return ToJson(Value(Dict{{"TimeStamp", stamp},
                             {"Type", "UserChat"},
                             {"Msg", Dict{{"UserId", author}, {"Nick", "Quill#77"}, {"Msg", "hello"}}},
                             {"Changes", Dict{}}}));
  }
  Answer Report(int64_t stamp, const std::string& author) {
    return Call("ReportUser", {{"ReportedChat", Line(stamp, author)}, {"ChatList", "[" + Line(stamp, author) + "]"}});
  }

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
  EXPECT_EQ(Call("AddBanUser", {{"BanUserID", other}}).error, "") << "banned already, though the list is full";
}

TEST_F(ChatModeration, ALineIsReportedOnceAndAPlayerReportsALimitedNumberADay) {
  EXPECT_EQ(Report(1, "nobody").error, "USER_NOT_FOUND");
  EXPECT_EQ(Report(1, playerId).error, "CANNOT_TARGET_SELF");
  EXPECT_TRUE(Call("ReportUser", {{"ReportedChat", "{"}, {"ChatList", "[]"}}).error.starts_with("the parameter"));
  ASSERT_EQ(Report(1, other).error, "");
  EXPECT_EQ(Report(1, other).error, "AlreadyReport");
  ASSERT_EQ(Report(2, other).error, "");
  EXPECT_EQ(Report(3, other).error, "REPORT_LIMIT_TODAY");
  const auto stored = service->database.QueryOne("SELECT count(*) AS n FROM chat_reports WHERE reported_id = ?", other);
  EXPECT_EQ((*stored)["n"].To<int>(), 2);
  now = now.AddDays(1);
  EXPECT_EQ(Report(3, other).error, "") << "the next day";
}

}  // namespace
