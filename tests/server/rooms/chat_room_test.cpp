#include "server/rooms/chat_room.h"
#include "base/json.h"
#include "core/rooms/room_protocol.h"
#include "scripted_client.h"
#include "server/rooms/room_tickets.h"
#include "testing.h"

namespace {

class ChatRoomTest : public testing::Test {
 protected:
  ChatRoomTest() : server(tickets) {
    server.Define("ChatRoom",
                  [] {
                    return std::make_unique<ChatRoom>(
                        [](const std::string& id, auto done) { done(id == "ann" ? "Ann" : "Bob"); });
                  },
                  true, {"channel"});
  }

  std::unique_ptr<ScriptedClient> InChannel(const std::string& player, const std::string& channel) {
    auto client = std::make_unique<ScriptedClient>(server.Address());
    client->Join("ChatRoom", {{"objectId", player}, {"ticket", tickets.Issue(player)}, {"channel", channel}}, "join");
    return client;
  }

  RoomTickets tickets;
  RoomServer server;
};

TEST_F(ChatRoomTest, AChannelTellsItsRecentLinesOnEntryAndStampsEachLineWithTheSpeakersName) {
  const auto ann = InChannel("ann", "English");
  const auto first = ann->Message("ChatRoomInfo");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Get("channel"), "English");
  EXPECT_TRUE(first->Get("recentChats").AsList().Empty());
  ann->Send("ChatMsg", "hello");
  ann->Send("ChatMsg", "again");
  const auto hello = ann->Message("ChatMsg");
  const auto again = ann->Message("ChatMsg");
  ASSERT_TRUE(hello && again);
  EXPECT_EQ(hello->Get("Msg").Get("Nickname"), "Ann");
  EXPECT_LT(hello->Get("TimeStamp").To<int64_t>(), again->Get("TimeStamp").To<int64_t>()) << "each line later";

  // Another channel is another room; this one tells a newcomer what was said.
  const auto elsewhere = InChannel("bob", "Korean");
  EXPECT_TRUE(elsewhere->Message("ChatRoomInfo")->Get("recentChats").AsList().Empty());
  const auto bob = InChannel("bob", "English");
  const auto told = bob->Message("ChatRoomInfo");
  ASSERT_TRUE(told);
  EXPECT_EQ(told->Get("recentChats").AsList().Select([](const Value& line) { return line.Get("Msg").Get("Msg"); }),
            (List<Value>{"hello", "again"}));

  auto stranger = std::make_unique<ScriptedClient>(server.Address());
  stranger->Join("ChatRoom", {{"objectId", "eve"}, {"channel", "English"}}, "join");
  const auto refused = stranger->Joined();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->Get("error").To<int>(), RoomProtocol::kJoinRefused) << "no ticket, no chat";
}

}  // namespace
