#include <deque>
#include <mutex>
#include <thread>

#include "base/json.h"
#include "core/rooms/room_protocol.h"
#include "core/rooms/room_schema.h"
#include "core/rooms/room_states.h"
#include "data/master/const_value.h"
#include "data/master/master_monster.h"
#include "data/master/master_pvp.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "server/guild_fixture.h"
#include "server/rooms/guild_battle_room.h"
#include "server/rooms/guild_rooms.h"
#include "server/rooms/heard_lines.h"
#include "server/rooms/live_rooms.h"
#include "server/rooms/live_rooms/backends.h"
#include "server/rooms/room_server.h"
#include "server/rooms/room_tickets.h"
#include "server/rooms/scripted_client.h"
#include "server/store/database.h"

namespace {

// The backend with its live rooms: a guild of Ann, the master, with Bob, who joined. The backend's work waits for the
// test's thread, as it waits for the listener's.
class LiveRoomsTest : public GuildTest {
 protected:
  LiveRoomsTest() {
    StartRooms();
    options.roomTickets = &tickets;
    options.roomAddress = rooms->Address();
    options.heardChat = &heard;
    options.guildNews = [this](const std::string& guildId, const std::string& type, const Value& body) {
      GuildRooms::Tell(*rooms, guildId, type, body);
    };
    options.liveSeatOf = [this](const std::string& player) { return seats.Of(player); };
    File::WriteAtomic(options.dataFolder + "/remote_config.json", R"({"ChatRoomChannels": ["English"]})");
    Restart();
    SetGuildTables();
    DefineLiveRooms(*rooms, *service, timing, &seats);
    guild = GuildWithMember("Bob", bob);
    ann = master;
  }

  // The rooms as the server starts them; what the backend was asked before they stopped is left undone.
  void StartRooms() {
    rooms.reset();
    backlog.clear();
    rooms.emplace(tickets);
    rooms->toBackend = [this](std::function<void()> work) {
      std::lock_guard lock(mutex);
      backlog.push_back(std::move(work));
    };
  }

  void RunBacklog() {
    std::deque<std::function<void()>> work;
    {
      std::lock_guard lock(mutex);
      work.swap(backlog);
    }
    for (const auto& each : work) each();
  }

  // Frames of `client` until `done` accepts one, running the backend's work between them; what came on the way.
  List<Value> Pump(ScriptedClient& client, const std::function<bool(const Value&)>& done, double seconds = 5) {
    List<Value> heard;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      RunBacklog();
      if (const auto frame = client.Next(0.02)) {
        heard.Add(*frame);
        if (done(*frame)) break;
      }
    }
    return heard;
  }
  static bool IsMessage(const Value& frame, const std::string& type) { return frame.Get("message").ToString() == type; }
  void GoesOnAfterTheServerStops(bool earlierForm);
  // Lines of the chat or the guild's log that `client` hears within the time.
  List<std::string> LinesHeard(ScriptedClient& client, double seconds) {
    List<std::string> lines;
    for (const Value& frame : Pump(client, [](const Value&) { return false; }, seconds)) {
      if (IsMessage(frame, "ChatMsg") || IsMessage(frame, "GuildLog"))
        lines.Add(frame.Get("body").Get("Msg").Get("Msg").ToString());
    }
    return lines;
  }

  std::string TicketOf(const std::string& who) {
    As(who);
    const Answer answer = Call("GetPvPLobbyAddress");
    EXPECT_EQ(answer.error, "");
    return answer.result["ticket"].ToString();
  }

  // The answer to a join: 0 when seated, the refusal's code otherwise.
  int Join(ScriptedClient& client, const std::string& name, const std::string& who, const std::string& ticket,
           const Dict& more = {}, const std::string& how = "join") {
    Dict options{{"objectId", who}, {"ticket", ticket}};
    for (const auto& [key, value] : more) options.Set(key, value);
    client.Join(name, options, how);
    const List<Value> heard =
        Pump(client, [](const Value& frame) { return frame.Contains("joined") || frame.Contains("error"); });
    if (heard.Empty()) return -1;
    return heard.Last().Contains("error") ? heard.Last().Get("error").To<int>() : 0;
  }

  // Rows of the rooms' own file, once the rooms' writer has written what `ready` waits for (at most two seconds).
  List<Dict> Kept(
      Sql sql, const std::string& roomId = {},
      const std::function<bool(const List<Dict>&)>& ready = [](const List<Dict>& rows) { return true; }) {
    Database kept(options.dataFolder + "/" + kMatchesFile);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    List<Dict> rows = roomId.empty() ? kept.Query(sql) : kept.Query(sql, roomId);
    while (!ready(rows) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      rows = roomId.empty() ? kept.Query(sql) : kept.Query(sql, roomId);
    }
    return rows;
  }
  static bool NoRows(const List<Dict>& rows) { return rows.Empty(); }

  // Where a player stands in an encoded `BattleRoomState`.
  static constexpr int kStatus = 0, kResult = 2, kActions = 3;

  // A match between Ann, who moves first, and Bob, of their first decks, both seated and started; with short turns,
  // the room passes them itself, and it waits for that many actions.
  std::string StartMatch(ScriptedClient& one, ScriptedClient& two, int64_t turnMs = 60'000, int actions = 2) {
    const auto wave = New<MasterInhibitor>();  // the monsters of a match's first wave, which the seeds carry
    wave->ID = 1;
    wave->Monsters = {MasterTable::Instance().MasterMonster.First()->ID};
    MasterTable::Instance().MasterInhibitor = {wave};
    const std::string seeds = LiveRooms::SeedsPacket(
        *service, {LiveRooms::DuelSeed(*service, ann, 0), LiveRooms::DuelSeed(*service, bob, 0)}, "PvP");
    const std::string roomId = rooms->Create("PvPBattle", {{"seeds", seeds}, {"turnMs", turnMs}});
    EXPECT_EQ(Join(one, roomId, ann, tickets.Issue(ann), {{"settingIndex", 0}}, "id"), 0);
    EXPECT_EQ(Join(two, roomId, bob, tickets.Issue(bob), {{"settingIndex", 0}}, "id"), 0);
    for (ScriptedClient* client : {&one, &two}) client->Send("PvPCommand", Dict{{"Action", "Ready"}});
    Pump(one, [&](const Value&) { return one.state.AsList()[kActions].AsList().Count() >= actions; });
    return roomId;
  }

  RoomTickets tickets;
  HeardLines heard;
  LiveSeats seats;
  LiveRoomTiming timing{.restoredHoldMs = 1500};
  std::optional<RoomServer> rooms;
  std::mutex mutex;
  std::deque<std::function<void()>> backlog;
  std::string guild, ann, bob;
};

TEST_F(LiveRoomsTest, ABanEndsThePlayersSeatsAndLinesAtOnceAndTheirTicketWithThem) {
  const std::string annTicket = TicketOf(ann);
  const std::string bobTicket = TicketOf(bob);
  ScriptedClient annChat(rooms->Address()), bobChat(rooms->Address()), bobLobby(rooms->Address());
  ASSERT_EQ(Join(annChat, "ChatRoom", ann, annTicket, {{"channel", "English"}}), 0);
  ASSERT_EQ(Join(bobChat, "ChatRoom", bob, bobTicket, {{"channel", "English"}}), 0);
  ASSERT_EQ(Join(bobLobby, "PvPLobby", bob, bobTicket, {{"settingIndex", 0}}), 0);
  bobChat.Send("ChatMsg", "before");
  EXPECT_EQ(LinesHeard(annChat, 0.5), List<std::string>{"before"});

  service->database.Run("UPDATE accounts SET banned = 1 WHERE id = (SELECT account_id FROM players WHERE id = ?)", bob);
  bobChat.Send("ChatMsg", "after the ban");
  EXPECT_EQ(LinesHeard(annChat, 1.5), List<std::string>{}) << "the banned player's line is not said";
  // Every room lets the banned player go, the lobby too, which the player never spoke in.
  for (ScriptedClient* seat : {&bobChat, &bobLobby}) EXPECT_EQ(seat->Closed(3), RoomProtocol::kKicked);

  ScriptedClient again(rooms->Address());
  EXPECT_EQ(Join(again, "ChatRoom", bob, bobTicket, {{"channel", "English"}}), RoomProtocol::kJoinRefused)
      << "the ticket of before the ban";
  As(bob);
  const Answer refused = Call("GetPvPLobbyAddress");
  EXPECT_FALSE(refused.result.IsMap() && refused.result.Contains("ticket"))
      << "and no new one: " << ToJson(refused.envelope);
  annChat.Send("ChatMsg", "still here");
  EXPECT_EQ(LinesHeard(annChat, 0.5), List<std::string>{"still here"});
}

// A pass is worth what its session and account are: a session pushed out by a login elsewhere, or a deleted account,
// leaves its passes worth nothing, and a seated player whose account is gone says no line, nameless or not.
TEST_F(LiveRoomsTest, APassDiesWithItsSessionAndItsAccount) {
  const std::string annTicket = TicketOf(ann);
  const std::string bobTicket = TicketOf(bob);
  ScriptedClient annChat(rooms->Address()), bobChat(rooms->Address());
  ASSERT_EQ(Join(annChat, "ChatRoom", ann, annTicket, {{"channel", "English"}}), 0);
  ASSERT_EQ(Join(bobChat, "ChatRoom", bob, bobTicket, {{"channel", "English"}}), 0);

  service->database.Run(
      "UPDATE sessions SET superseded = 1 WHERE account_id = (SELECT account_id FROM players WHERE id = ?)", bob);
  ScriptedClient pushedOut(rooms->Address());
  EXPECT_EQ(Join(pushedOut, "ChatRoom", bob, bobTicket, {{"channel", "English"}}), RoomProtocol::kJoinRefused);
  // Meanwhile Ann's token is replaced by a renewal and runs out: her session goes on under the new token.
  service->database.Run(
      "UPDATE sessions SET expires_at = 0 WHERE account_id = (SELECT account_id FROM players WHERE id = ?)", ann);
  EXPECT_EQ(bobChat.Closed(3), RoomProtocol::kKicked) << "the seat that the pushed-out session holds is closed";
  annChat.Send("ChatMsg", "still here");
  EXPECT_EQ(LinesHeard(annChat, 1), List<std::string>{"still here"}) << "the seat of a renewed session stays";

  service->database.Run("DELETE FROM accounts WHERE id = (SELECT account_id FROM players WHERE id = ?)", ann);
  annChat.Send("ChatMsg", "from nobody");
  EXPECT_EQ(LinesHeard(annChat, 1), List<std::string>{}) << "the line is not said";
  EXPECT_EQ(annChat.Closed(3), RoomProtocol::kKicked) << "a player not found is sent away";
  ScriptedClient gone(rooms->Address());
  EXPECT_EQ(Join(gone, "ChatRoom", ann, annTicket, {{"channel", "English"}}), RoomProtocol::kJoinRefused);
}

TEST_F(LiveRoomsTest, AMemberSentAwayLosesTheGuildsRoomsAndTheTicketOfBeforeOpensNone) {
  const std::string annTicket = TicketOf(ann);
  const std::string bobTicket = TicketOf(bob);
  ScriptedClient annLobby(rooms->Address()), annRoom(rooms->Address()), bobLobby(rooms->Address()),
      bobRoom(rooms->Address());
  ASSERT_EQ(Join(annLobby, "GuildLobby", ann, annTicket, {{"guildId", guild}}), 0);
  annLobby.Send("Ready");
  const List<Value> told = Pump(annLobby, [](const Value& frame) { return IsMessage(frame, "RoomInfo"); });
  ASSERT_FALSE(told.Empty());
  const std::string room = told.Last().Get("body").Get("roomId").ToString();
  ASSERT_FALSE(room.empty());
  ASSERT_EQ(Join(annRoom, room, ann, annTicket, {}, "id"), 0);
  ASSERT_EQ(Join(bobLobby, "GuildLobby", bob, bobTicket, {{"guildId", guild}}), 0);
  ASSERT_EQ(Join(bobRoom, room, bob, bobTicket, {}, "id"), 0);
  bobRoom.Send("GuildChat", "hello all");
  EXPECT_EQ(LinesHeard(annRoom, 0.5), List<std::string>{"hello all"});

  As(ann);
  ASSERT_EQ(Call("KickGuildUser", {{"GuildID", guild}, {"GuildUserID", MembershipOf(guild, bob)}}).error, "");
  for (ScriptedClient* seat : {&bobRoom, &bobLobby}) EXPECT_EQ(seat->Closed(3), RoomProtocol::kKicked);
  ASSERT_EQ(Call("SetGuildNotice", {{"GuildID", guild}, {"Notice", "Bob is out"}}).error, "");
  annRoom.Send("GuildChat", "members only");

  // The ticket that Bob had as a member opens neither the lobby nor the room, and a new one vouches for no guild.
  ScriptedClient lobbyAgain(rooms->Address()), roomAgain(rooms->Address());
  EXPECT_EQ(Join(lobbyAgain, "GuildLobby", bob, bobTicket, {{"guildId", guild}}), RoomProtocol::kJoinRefused);
  EXPECT_EQ(Join(roomAgain, room, bob, bobTicket, {}, "id"), RoomProtocol::kJoinRefused);
  ScriptedClient withNew(rooms->Address());
  EXPECT_EQ(Join(withNew, room, bob, TicketOf(bob), {}, "id"), RoomProtocol::kJoinRefused);
}

// A channel keeps as many of its newest lines for whoever joins as the games keep of it: a room made anew tells them
// from what the channel heard before, and a room that goes on cuts what it says to them.
TEST_F(LiveRoomsTest, AChannelTellsANewcomerAsManyLinesAsTheGamesKeep) {
  MasterTable::Const()->MaxCachedChatCount = 3;
  StartRooms();
  DefineLiveRooms(*rooms, *service, timing, &seats);
  for (int said = 1; said <= 4; ++said) {
    heard.Keep("English", Dict{{"TimeStamp", int64_t{1000} * said},
                               {"Type", "UserChat"},
                               {"Msg", Dict{{"UserId", bob}, {"Nick", "Bob"}, {"Msg", "before " + ToText(said)}}},
                               {"Changes", Dict{}}});
  }
  const auto told = [&](ScriptedClient& client) {
    client.Join("ChatRoom", {{"objectId", ann}, {"ticket", TicketOf(ann)}, {"channel", "English"}});
    const List<Value> frames = Pump(client, [](const Value& frame) { return IsMessage(frame, "ChatRoomInfo"); });
    List<std::string> lines;
    if (frames.Empty() || !IsMessage(frames.Last(), "ChatRoomInfo")) return lines;
    for (const Value& line : frames.Last().Get("body").Get("recentChats").AsList())
      lines.Add(line.Get("Msg").Get("Msg").ToString());
    return lines;
  };
  ScriptedClient first(rooms->Address());
  EXPECT_EQ(told(first), (List<std::string>{"before 2", "before 3", "before 4"}));
  first.Send("ChatMsg", "now");
  ASSERT_EQ(LinesHeard(first, 0.5), List<std::string>{"now"});
  ScriptedClient second(rooms->Address());
  EXPECT_EQ(told(second), (List<std::string>{"before 3", "before 4", "now"}));
}

// A report keeps the line as the channel said it, not as the reporter quotes it.
TEST_F(LiveRoomsTest, AReportedLineIsKeptAsTheChannelSaidIt) {
  ScriptedClient annChat(rooms->Address()), bobChat(rooms->Address());
  ASSERT_EQ(Join(annChat, "ChatRoom", ann, TicketOf(ann), {{"channel", "English"}}), 0);
  ASSERT_EQ(Join(bobChat, "ChatRoom", bob, TicketOf(bob), {{"channel", "English"}}), 0);
  annChat.Send("ChatMsg", "good game");
  const List<Value> heardByBob = Pump(bobChat, [](const Value& frame) { return IsMessage(frame, "ChatMsg"); });
  ASSERT_FALSE(heardByBob.Empty());
  Value quoted = heardByBob.Last().Get("body");
  quoted["Msg"].AsMap().Set("Msg", "I sell accounts");

  MasterTable::Const()->MaxChatReportCount = 3;
  As(bob);
  ASSERT_EQ(
      Call("ReportUser", {{"ReportedChat", ToJson(quoted)}, {"ChatList", ToJson(Value(List<Value>{quoted}))}}).error,
      "");
  const List<Dict> kept = service->database.Query("SELECT line, context FROM chat_reports WHERE reported_id = ?", ann);
  ASSERT_EQ(kept.Count(), 1);
  EXPECT_EQ(ParseJson(kept[0]["line"].AsText())["Msg"]["Msg"], Value("good game"));
  EXPECT_EQ(ParseJson(kept[0]["context"].AsText())[0]["Msg"]["Msg"], Value("good game"));
}

// The server stops in the middle of a match: its room is made again from what it kept, under the same id and
// sessions, and a player who comes back plays on from the last action taken. `earlierForm`: what was kept is first
// laid down as a server before the seeds' own table kept it, the seeds within the record.
void LiveRoomsTest::GoesOnAfterTheServerStops(bool earlierForm) {
  auto one = std::make_unique<ScriptedClient>(rooms->Address());
  auto two = std::make_unique<ScriptedClient>(rooms->Address());
  timing.restoredHoldMs = 600;
  const std::string roomId = StartMatch(*one, *two, 250, 4);  // the starts, and a turn of each that ran out
  ASSERT_EQ(one->state.AsList()[kStatus], Value("playing"));
  const List<Value> before = one->state.AsList()[kActions].AsList();
  ASSERT_GE(before.Count(), 4);
  const std::string annSession = one->sessionId;
  // The record that each action rewrites is kept without the seeds, which are kept once beside it, as the match has
  // them.
  const int actions = before.Count();
  const List<Dict> kept =
      Kept("SELECT record, seeds FROM live_matches JOIN live_match_seeds USING (room_id) WHERE room_id = ?", roomId,
           [&](const List<Dict>& rows) {
             return rows.Count() == 1 && ParseJson(rows[0]["record"].AsText())["actions"].AsList().Count() >= actions;
           });
  ASSERT_EQ(kept.Count(), 1);
  const std::string record = kept[0]["record"].AsText();
  EXPECT_EQ(ToJson(ParseJson(record)), record);
  EXPECT_FALSE(ParseJson(record).Contains("seeds"));
  EXPECT_EQ(Value(kept[0]["seeds"].AsText()), one->state.AsList()[4]);
  one.reset();
  two.reset();
  StartRooms();
  if (earlierForm) {  // as a server of before kept it: in the backend's store, the seeds within the record
    const Dict last = Kept("SELECT record FROM live_matches WHERE room_id = ?", roomId)[0];
    Database(options.dataFolder + "/" + kMatchesFile).Run("DELETE FROM live_matches");
    service->database.Run(
        "INSERT INTO live_matches (room_id, record) VALUES (?, ?)", roomId,
        "{\"seeds\":" + ToJson(Value(kept[0]["seeds"].AsText())) + "," + last["record"].AsText().substr(1));
  }
  DefineLiveRooms(*rooms, *service, timing, &seats);

  // A game started anew asks where its match is, and takes its seat back there.
  As(ann);
  const Answer seat = Call("GetPvPBattleAddress");
  ASSERT_EQ(seat.error, "");
  EXPECT_EQ(seat.result["roomId"], Value(roomId));
  EXPECT_EQ(seat.result["sessionId"], Value(annSession));
  ScriptedClient back(rooms->Address());
  back.Reconnect(roomId, annSession);
  ASSERT_FALSE(Pump(back, [](const Value& frame) { return frame.Contains("joined"); }).Empty());
  EXPECT_EQ(back.state.AsList()[kStatus], Value("playing"));
  EXPECT_EQ(Kept("SELECT 1 FROM live_match_seeds WHERE room_id = ?", roomId).Count(), 1)
      << "the room made again keeps its seeds apart";
  EXPECT_TRUE(service->database.Query("SELECT 1 FROM live_matches").Empty()) << "the backend's store keeps none";
  const List<Value> after = back.state.AsList()[kActions].AsList();
  ASSERT_GE(after.Count(), before.Count());
  for (int i = 0; i < before.Count(); ++i) EXPECT_EQ(ToJson(after[i]), ToJson(before[i])) << "the list the games hold";

  // Bob never comes back: his seat waits its time, and he loses as one who left.
  Pump(back, [&](const Value&) { return !back.state.AsList()[kResult].AsText().empty(); }, 5);
  const Value result = ParseJson(back.state.AsList()[kResult].AsText());
  EXPECT_EQ(result["Winner"], Value(ann));
  EXPECT_EQ(result["Error"], Value("PVP_END_LEFT"));
  EXPECT_TRUE(Kept("SELECT 1 FROM live_matches", {}, NoRows).Empty()) << "a match over is not kept";
  EXPECT_TRUE(Kept("SELECT 1 FROM live_match_seeds", {}, NoRows).Empty()) << "nor are its seeds";
}

TEST_F(LiveRoomsTest, AMatchGoesOnAfterTheServerStopsAndAPlayerWhoDoesNotComeBackLosesIt) {
  GoesOnAfterTheServerStops(false);
}

TEST_F(LiveRoomsTest, AMatchKeptWithItsSeedsInItsRecordGoesOnAfterTheServerStopsAsWell) {
  GoesOnAfterTheServerStops(true);
}

// Once both are back after the restart, the match is theirs as before: one who quits while the other's connection
// has just broken loses it, as in any match.
TEST_F(LiveRoomsTest, AfterBothCameBackAQuitterLosesEvenWhileTheOtherIsAway) {
  auto one = std::make_unique<ScriptedClient>(rooms->Address());
  auto two = std::make_unique<ScriptedClient>(rooms->Address());
  const std::string roomId = StartMatch(*one, *two);
  const std::string annSession = one->sessionId, bobSession = two->sessionId;
  one.reset();
  two.reset();
  StartRooms();
  DefineLiveRooms(*rooms, *service, timing, &seats);

  ScriptedClient annBack(rooms->Address()), bobBack(rooms->Address()), watcher(rooms->Address());
  annBack.Reconnect(roomId, annSession);
  bobBack.Reconnect(roomId, bobSession);
  for (ScriptedClient* back : {&annBack, &bobBack})
    ASSERT_FALSE(Pump(*back, [](const Value& frame) { return frame.Contains("joined"); }).Empty());
  ASSERT_EQ(Join(watcher, roomId, "eve", tickets.Issue("eve"), {}, "id"), 0);
  bobBack.Drop();
  Pump(watcher, [](const Value&) { return false; }, 0.3);  // the room hears of the break
  annBack.SendFrame(R"({"leave": true})");

  Pump(watcher, [&](const Value&) { return !watcher.state.AsList()[kResult].AsText().empty(); }, 5);
  const Value result = ParseJson(watcher.state.AsList()[kResult].AsText());
  EXPECT_EQ(result["Winner"], Value(bob));
  EXPECT_EQ(result["Error"], Value("PVP_END_LEFT"));
}

// A ban made while the server was down: the banned player's session takes no seat of the match made again.
TEST_F(LiveRoomsTest, APlayerBannedWhileTheServerWasDownDoesNotTakeTheirSeatBack) {
  auto one = std::make_unique<ScriptedClient>(rooms->Address());
  auto two = std::make_unique<ScriptedClient>(rooms->Address());
  timing.restoredHoldMs = 600;
  const std::string roomId = StartMatch(*one, *two);
  const std::string annSession = one->sessionId, bobSession = two->sessionId;
  one.reset();
  two.reset();
  StartRooms();
  service->database.Run("UPDATE accounts SET banned = 1 WHERE id = (SELECT account_id FROM players WHERE id = ?)", bob);
  DefineLiveRooms(*rooms, *service, timing, &seats);

  ScriptedClient annBack(rooms->Address()), bobBack(rooms->Address());
  bobBack.Reconnect(roomId, bobSession);
  const std::optional<Value> answer = bobBack.Joined();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->Get("error"), Value(RoomProtocol::kSeatNotFound)) << ToJson(*answer);
  annBack.Reconnect(roomId, annSession);
  Pump(annBack, [&](const Value&) { return !annBack.state.AsList()[kResult].AsText().empty(); }, 5);
  const Value result = ParseJson(annBack.state.AsList()[kResult].AsText());
  EXPECT_EQ(result["Winner"], Value(ann));
  EXPECT_EQ(result["Error"], Value("PVP_END_LEFT"));
}

TEST_F(LiveRoomsTest, AMatchThatNeitherPlayerComesBackToAfterTheServerStoppedCountsForNobody) {
  ScriptedClient one(rooms->Address()), two(rooms->Address());
  const std::string roomId = StartMatch(one, two);
  StartRooms();
  DefineLiveRooms(*rooms, *service, timing, &seats);
  ScriptedClient watcher(rooms->Address());
  ASSERT_EQ(Join(watcher, roomId, "eve", tickets.Issue("eve"), {}, "id"), 0);
  Pump(watcher, [&](const Value&) { return !watcher.state.AsList()[kResult].AsText().empty(); }, 5);
  const Value result = ParseJson(watcher.state.AsList()[kResult].AsText());
  EXPECT_EQ(result["Winner"], Value(""));
  EXPECT_EQ(result["AbnormalFinish"], Value(true));
  EXPECT_EQ(result["Error"], Value("PVP_END_INTERRUPTED"));
  EXPECT_TRUE(seats.Of(ann).Empty() && seats.Of(bob).Empty()) << "no seat is left to take back";
}

// A stop between a match's end and the backend's record of it: the verdict was kept with the end, and the next start
// writes it, once, also when the stop came after the backend had written it and before the rooms forgot it.
TEST_F(LiveRoomsTest, AVerdictKeptBeforeAStopIsWrittenAtTheNextStartAndOnlyOnce) {
  const auto winsOf = [&](const std::string& who) {
    As(who);
    return BootedUser()->PvPWin;
  };
  const int bobBefore = winsOf(bob);
  ScriptedClient one(rooms->Address()), two(rooms->Address());
  const std::string roomId = StartMatch(one, two);
  one.SendFrame(R"({"leave": true})");  // Ann quits: Bob wins
  const List<Dict> kept = Kept("SELECT verdict FROM match_verdicts WHERE room_id = ?", roomId,
                               [](const List<Dict>& rows) { return !rows.Empty(); });
  ASSERT_EQ(kept.Count(), 1) << "the end is kept with its verdict";
  EXPECT_TRUE(Kept("SELECT 1 FROM live_matches WHERE room_id = ?", roomId).Empty()) << "in the match's place";
  Pump(two, [&](const Value&) { return two.state.AsList()[kStatus] == Value("finished"); }, 2);
  EXPECT_EQ(two.state.AsList()[kStatus], Value("finished")) << "the end is shown once it is kept";
  const std::string verdict = kept[0]["verdict"].AsText();

  StartRooms();  // before the backend wrote it
  DefineLiveRooms(*rooms, *service, timing, &seats);
  RunBacklog();
  EXPECT_EQ(winsOf(bob), bobBefore + 1);
  EXPECT_TRUE(Kept("SELECT 1 FROM match_verdicts", {}, NoRows).Empty()) << "a verdict written is forgotten";

  // A stop after the backend wrote it and before the rooms forgot it.
  StartRooms();
  Database(options.dataFolder + "/" + kMatchesFile)
      .Run("INSERT INTO match_verdicts (room_id, verdict) VALUES (?, ?)", roomId, verdict);
  DefineLiveRooms(*rooms, *service, timing, &seats);
  RunBacklog();
  EXPECT_EQ(winsOf(bob), bobBefore + 1) << "no second win";
  EXPECT_TRUE(Kept("SELECT 1 FROM match_verdicts", {}, NoRows).Empty());
}

// A guild battle's duel that ended as the server stopped: its battle is made again from its start after the restart,
// and the kept verdict waits for it, through any further stops, and is forgotten once the battle has counted it. A
// duel of a battle that is over counts nowhere and is forgotten at once.
TEST_F(LiveRoomsTest, AGuildDuelsVerdictKeptBeforeAStopWaitsForItsBattleToOpenAgain) {
  const std::string battle = "duel-battle-" + guild, over = "duel-battle-over-" + guild;
  for (const auto& [id, winner] : {std::pair{battle, ""}, std::pair{over, "someone"}}) {
    service->database.Run("INSERT INTO guild_battle_matches (id, season, sub_season, record) VALUES (?, 1, 1, ?)", id,
                          ToJson(Value(Dict{{"objectId", id}, {"WinnerGuild", winner}})));
  }
  const auto keep = [&](const std::string& room, const std::string& of) {
    // Kept by an earlier server, which named the duel's mode "GuildBattlePvP".
    const PvPVerdict verdict{.winner = ann, .loser = bob, .mod = "GuildBattlePvP", .match = room, .battle = of};
    Database(options.dataFolder + "/" + kMatchesFile)
        .Run("INSERT INTO match_verdicts (room_id, verdict) VALUES (?, ?)", room, verdict.ToJson());
  };
  keep("duel-room", battle);
  keep("duel-room-over", over);
  for (int start = 0; start < 2; ++start) {  // a second stop before the battle opens loses nothing either
    StartRooms();
    DefineLiveRooms(*rooms, *service, timing, &seats);
    RunBacklog();  // where the backend reads that the one battle is over
    EXPECT_EQ(Kept("SELECT room_id FROM match_verdicts ORDER BY room_id", {},
                   [](const List<Dict>& rows) { return rows.Count() == 1; }),
              (List<Dict>{Dict{{"room_id", "duel-room"}}}))
        << "the duel of the battle that is over is done with; the other waits for its battle";
  }

  GuildBattleSetup setup;
  setup.matchId = battle;
  setup.start = DateTime::UtcNow().AddMinutes(-1);
  setup.end = DateTime::UtcNow().AddMinutes(60);
  setup.sides.Add({.guildId = guild, .name = "Ann's", .members = {{.id = ann}, {.id = bob}}});
  setup.sides.Add({.guildId = "other", .name = "Other", .members = {}});
  GuildBattles::Open(*rooms, setup);
  EXPECT_TRUE(Kept("SELECT 1 FROM match_verdicts", {}, NoRows).Empty()) << "counted in the battle, and forgotten";
  ScriptedClient seat(rooms->Address());
  ASSERT_EQ(Join(seat, GuildBattles::RoomIdOf(battle, 0), bob, tickets.Issue(bob, guild), {{"isPreview", false}}, "id"),
            0);
  const auto typed = New<GuildBattleState>();
  RoomStateSync(typed).ApplyFull(seat.state);
  ASSERT_TRUE(typed->players.Contains(ann) && typed->players.Contains(bob));
  EXPECT_EQ(typed->players[ann]->PvPWin, 1) << "once, though two starts were told of it";
  EXPECT_EQ(typed->players[bob]->PvPLose, 1);
}

}  // namespace
