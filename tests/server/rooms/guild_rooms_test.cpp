#include "server/rooms/guild_rooms.h"

#include "server/rooms/house_guild_chat.h"

#include "core/rooms/room_protocol.h"
#include "scripted_client.h"
#include "server/rooms/room_tickets.h"
#include "testing.h"

namespace {

// The store's side, as a stand-in: guild "lanterns" has one line in its log, and a chat line is written to the log at
// once, as a committed call would tell the room.
class GuildRoomsTest : public testing::Test {
 protected:
  GuildRoomsTest() : server(tickets) {
    GuildRooms::Backend backend;
    backend.logs = [](const std::string& guild, const std::string&, auto done) {
      done(guild == "lanterns" ? List<Value>{Value(Dict{{"Type", "CreateGuild"}})} : List<Value>{});
    };
    backend.chat = [this](const std::string& guild, const std::string& player, const std::string& line, auto) {
      {
        const std::lock_guard lock(mutex);
        said.Add(guild + ":" + player + ":" + line);
      }
      GuildRooms::Tell(server, guild, "GuildLog",
                       Value(Dict{{"Type", "AddGuildChat"}, {"Msg", Dict{{"UserId", player}, {"Msg", line}}}}));
    };
    GuildRooms::Define(server, backend);
  }

  // Through the lobby into the guild's room, as a game does; the room's id, or empty when a join is refused.
  std::string Enter(ScriptedClient& lobby, const std::string& player, const std::string& ticket,
                    const std::string& guild) {
    lobby.Join("GuildLobby", {{"objectId", player}, {"ticket", ticket}, {"guildId", guild}});
    const auto joined = lobby.Joined();
    if (!joined || joined->Contains("error")) return "";
    lobby.Send("Ready");
    const auto info = lobby.Message("RoomInfo");
    return info ? info->Get("roomId").ToString() : "";
  }

  std::mutex mutex;
  List<std::string> said;
  RoomTickets tickets;
  RoomServer server;
};

TEST_F(GuildRoomsTest, OnlyAMemberOfTheGuildFindsAndJoinsItsRoomWhereChatAndLogsReachTheMembersOnline) {
  ScriptedClient lobby(server.Address());
  const std::string room = Enter(lobby, "ann", tickets.Issue("ann", "lanterns"), "lanterns");
  ASSERT_FALSE(room.empty());
  ScriptedClient ann(server.Address());
  ann.JoinById(room, {{"objectId", "ann"}, {"ticket", tickets.Issue("ann", "lanterns")}});
  const auto logs = ann.Message("GuildLogs");
  ASSERT_TRUE(logs);
  EXPECT_EQ(logs->AsList().Count(), 1);

  // Another guild's member, a player of no guild and a pass of another player are all turned away, at the lobby and
  // at the room's own door.
  for (const auto& [who, ticket] : {std::pair{"eve", tickets.Issue("eve", "embers")},
                                    {"eve", tickets.Issue("eve")},
                                    {"eve", tickets.Issue("ann", "lanterns")}}) {
    ScriptedClient stranger(server.Address());
    EXPECT_EQ(Enter(stranger, who, ticket, "lanterns"), "");
    ScriptedClient direct(server.Address());
    direct.JoinById(room, {{"objectId", who}, {"ticket", ticket}});
    const auto refused = direct.Joined();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Get("error").To<int>(), RoomProtocol::kJoinRefused);
  }

  // A second member finds the same room; a chat line comes back to both as a line of the log.
  ScriptedClient bobLobby(server.Address());
  EXPECT_EQ(Enter(bobLobby, "bob", tickets.Issue("bob", "lanterns"), "lanterns"), room);
  ScriptedClient bob(server.Address());
  bob.JoinById(room, {{"objectId", "bob"}, {"ticket", tickets.Issue("bob", "lanterns")}});
  ASSERT_TRUE(bob.Message("GuildLogs"));
  // A line as long as the chat field lets it be reaches the guild whole, also of letters of three bytes each.
  std::string full;
  for (int letter = 0; letter < 100; ++letter) full += "\uAC00";
  for (const std::string& sent : {std::string("evening all"), full}) {
    ann.Send("GuildChat", sent);
    for (ScriptedClient* member : {&ann, &bob}) {
      const auto line = member->Message("GuildLog");
      ASSERT_TRUE(line);
      EXPECT_EQ(line->Get("Msg").Get("Msg"), sent);
    }
  }
  {
    const std::lock_guard lock(mutex);
    EXPECT_EQ(said, (List<std::string>{"lanterns:ann:evening all", "lanterns:ann:" + full}));
  }

  // A member sent away loses the seat once the store has said so; the others hear why.
  GuildRooms::Tell(server, "lanterns", "GuildLog",
                   Value(Dict{{"Type", "KickGuildUser"}, {"Msg", Dict{{"TargetUserId", "bob"}}}}));
  EXPECT_EQ(bob.Closed(), RoomProtocol::kKicked);
  EXPECT_EQ(ann.Message("GuildLog")->Get("Type"), "KickGuildUser");
}

// A house player takes the game's way in, through the lobby, with the pass the backend gave it; one with another
// guild's pass is turned away at the lobby and says nothing.
TEST_F(GuildRoomsTest, AHousePlayerSpeaksInItsGuildsRoomThroughTheLobbyWithItsOwnPass) {
  ScriptedClient lobby(server.Address());
  const std::string room = Enter(lobby, "ann", tickets.Issue("ann", "lanterns"), "lanterns");
  ScriptedClient ann(server.Address());
  ann.JoinById(room, {{"objectId", "ann"}, {"ticket", tickets.Issue("ann", "lanterns")}});
  ASSERT_TRUE(ann.Message("GuildLogs"));
  HouseGuildChat::Say(server, "mole", "lanterns", tickets.Issue("mole", "embers"), "let me in");
  HouseGuildChat::Say(server, "bot7", "lanterns", tickets.Issue("bot7", "lanterns"), "Good morning, guild!");
  HouseGuildChat::Say(server, "bot7", "lanterns", tickets.Issue("bot7", "lanterns"), "Donated my gold.");
  for (const char* line : {"Good morning, guild!", "Donated my gold."}) {
    const auto heard = ann.Message("GuildLog");
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->Get("Msg").Get("UserId"), "bot7");
    EXPECT_EQ(heard->Get("Msg").Get("Msg"), line);
  }
  const std::lock_guard lock(mutex);
  EXPECT_EQ(said, (List<std::string>{"lanterns:bot7:Good morning, guild!", "lanterns:bot7:Donated my gold."}));
}

}  // namespace
