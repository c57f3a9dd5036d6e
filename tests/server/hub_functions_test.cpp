#include "server/service_fixture.h"

TEST_F(ServiceTest, AnOperatorsNoticeNeedsNoRestart) {
  EXPECT_TRUE(Call("FetchAdminDataV2").result["NoticeInGame"].AsList().Empty());
  File::WriteAtomic(data.Path() + "/admin_data.json", R"({"NoticeInGame": [{"objectId": "hello"}]})");
  const Value reply = Call("FetchAdminDataV2").result;
  EXPECT_EQ(reply["NoticeInGame"][0]["objectId"].AsText(), "hello");
  EXPECT_TRUE(reply["AdminEvent"].AsList().Empty());
}

TEST_F(ServiceTest, TheFriendListLeavesOutPlayersWhoAreGone) {
  const std::string first = playerId;
  SignUpPlayer("second");
  RunAsFunction([&](CloudCall& call) { call.notes().Set("Friends", List<std::string>{"gone", first}); });
  const Value friends = Call("FetchMyFriends").result["FriendList"];
  ASSERT_EQ(friends.AsList().Count(), 1);
  EXPECT_EQ(friends[0]["objectId"].AsText(), first);
}
