#include "server/rooms/pvp_battle_room.h"

#include <mutex>
#include <regex>

#include "base/json.h"
#include "battle/model/battle_seed.h"
#include "battle/model/user_action.h"
#include "core/json_binding.h"
#include "core/rooms/room_protocol.h"
#include "data/master/master_fixture.h"
#include "data/player/user_info.h"
#include "dev/soak/bot.h"
#include "server/rooms/room_tickets.h"
#include "server/rooms/scripted_client.h"

namespace {

// Where things stand in an encoded `BattleRoomState`.
constexpr int kStatus = 0, kPlayers = 1, kResult = 2, kActions = 3;
constexpr int kActionLimit = 5;  // of a `PlayerState`

// A match of the soak's world between Player1, who moves first, and Player2, each at a scripted game. The test's own
// copy of the match, on the same rules, tells the honest games what they may send.
class PvPBattleRoomTest : public MasterDataTest {
 protected:
  explicit PvPBattleRoomTest(int64_t turnMs = PvPBattleRoom::kTurnMs, const std::string& mod = "PvP")
      : server(tickets) {
    world.Install();
    scenario.emplace(world, "PvP", 3);
    mirror = scenario->Start();
    server.Define(
        "PvPBattle",
        [this] {
          PvPBattleRoom::Keeper keeper;
          keeper.keep = [this](const std::string&, const std::string& record, const std::string& seeds,
                               std::function<void()> written) {
            {
              std::lock_guard lock(mutex);
              kept.Add({record, seeds});
              if (holdWrites && written) return held.Add(std::move(written));
            }
            if (written) written();  // a disk that takes each write at once
          };
          return std::make_unique<PvPBattleRoom>(
              [this](const PvPVerdict& verdict, auto done) {
                std::lock_guard lock(mutex);
                verdicts.Add(verdict);
                done(Value(List<Value>{Value(Dict{{"UserID", verdict.winner}, {"Win", 1}})}), true);
              },
              PvPBattleRoom::Seater{}, PvPBattleRoom::Dealer{}, std::move(keeper));
        },
        false);
    const auto packet = New<PvPInfoPacket>();
    packet->BattleSeeds = scenario->seeds;
    packet->GameMod = mod;
    roomId = server.Create("PvPBattle", {{"seeds", Util::SerializeJson(packet)}, {"turnMs", turnMs}});
    one = Seat("Player1");
    two = Seat("Player2");
  }

  std::unique_ptr<ScriptedClient> Seat(const std::string& player) {
    auto client = std::make_unique<ScriptedClient>(server.Address());
    client->JoinById(roomId, {{"objectId", player}, {"ticket", tickets.Issue(player)}, {"settingIndex", 0}});
    const auto joined = client->Joined();
    EXPECT_TRUE(joined && joined->Contains("joined")) << (joined ? ToJson(*joined) : "nothing");
    return client;
  }

  // Both ready, and both starts on the list.
  void StartMatch() {
    for (ScriptedClient* client : {one.get(), two.get()}) client->Send("PvPCommand", Dict{{"Action", "Ready"}});
    ASSERT_TRUE(WaitFor(*one, [&] { return Actions(*one).Count() >= 2; }));
    EXPECT_EQ(Status(*one), "playing");
    CatchUp(*one);
  }

  static bool WaitFor(ScriptedClient& client, const std::function<bool()>& done, double seconds = 5) {
    return done() || client.Until([&](const Value&) { return done(); }, seconds).has_value();
  }
  static List<Value> Actions(const ScriptedClient& client) { return client.state.AsList()[kActions].AsList(); }
  static std::string Status(const ScriptedClient& client) { return client.state.AsList()[kStatus].AsText(); }
  static Value Player(const ScriptedClient& client, const std::string& id) {
    return client.state.AsList()[kPlayers].AsMap()[id];
  }

  // Plays on the test's copy what the room has taken beyond it.
  void CatchUp(const ScriptedClient& client) {
    const List<Value> taken = Actions(client);
    for (; played < taken.Count(); ++played) {
      const List<Value>& wire = taken[played].AsList();
      const auto action = New<UserAction>(wire[1].AsText(), wire[2].To<int>(), wire[3].To<int>());
      action->UserId = wire[0].AsText();
      action->ExtraBool = wire[4].To<bool>();
      action->Param3 = wire[5].To<int>();
      ASSERT_FALSE(mirror.Act(action).Empty()) << "the room took what the rules refuse: " << ToJson(taken[played]);
    }
  }

  static Value AsSent(const UserAction& action, int index) {
    return Value(Dict{{"UserId", action.UserId},
                      {"turn", 0},
                      {"Action", action.Action},
                      {"Param1", action.Param1},
                      {"Param2", action.Param2},
                      {"Index", index},
                      {"ExtraBool", action.ExtraBool},
                      {"Param3", action.Param3}});
  }

  ScriptedClient& ClientOf(const std::string& player) { return player == "Player1" ? *one : *two; }

  // The next move of the player whose turn it is, as an honest game picks and numbers it; played on the copy first.
  Ref<UserAction> HonestMove() {
    for (int tries = 0; tries < 200; ++tries) {
      const Ref<UserAction> move = bot.NextMove(mirror);
      // The soak's bot tries every verb; the screens send none of these.
      if (List<std::string>{"GameStart", "ActBattleEnd", "Stop", "AddHand", "CheatUseCard", "PassMyTurn"}.Contains(
              move->Action)) {
        continue;
      }
      if (!mirror.Act(move).Empty()) return move;
    }
    return nullptr;
  }

  const Soak::World world{.skills = false, .monsterStrength = 0.3};
  std::optional<Soak::Scenario> scenario;
  Soak::Match mirror;
  Soak::Bot bot{5};
  int played = 0;
  RoomTickets tickets;
  RoomServer server;
  std::string roomId;
  std::mutex mutex;
  List<PvPVerdict> verdicts;
  List<std::pair<std::string, std::string>> kept;  // the records given to the keeper, each with the seeds given
  bool holdWrites = false;                         // a slow disk: what waits for a write waits in `held`
  List<std::function<void()>> held;
  std::unique_ptr<ScriptedClient> one;
  std::unique_ptr<ScriptedClient> two;
};

TEST_F(PvPBattleRoomTest, RefusesWhatNoHonestGameSendsAndTheMatchGoesOn) {
  StartMatch();
  ASSERT_EQ(mirror.referee->currentTurn, "Player1");
  const int next = Actions(*one).Count();
  const int64_t deadline = Player(*one, "Player1").AsList()[kActionLimit].To<int64_t>();
  EXPECT_GT(deadline, 0);

  const auto attack = New<UserAction>("Attack");
  attack->UserId = "Player1";
  two->Send("UserActions", List<Value>{AsSent(*attack, next)});  // for the opponent, in the opponent's name
  const auto outOfTurn = New<UserAction>("Attack");
  outOfTurn->UserId = "Player2";
  two->Send("UserActions", List<Value>{AsSent(*outOfTurn, next)});
  two->Send("PvPCommand", Dict{{"Action", "PlayerWin"}, {"Param", "Player2"}, {"ActionIndex", next}});
  two->Send("TimeoutMessage", Dict{{"Type", "Turn"}, {"Target", "Player1"}});
  const auto pass = New<UserAction>("PassMyTurn");
  pass->UserId = "Player1";
  one->Send("UserActions", List<Value>{AsSent(*pass, next)});  // the room's own verb
  ScriptedClient stranger(server.Address());
  stranger.JoinById(roomId, {{"objectId", "Player2"}});
  const auto refused = stranger.Joined();
  ASSERT_TRUE(refused && refused->Contains("error"));
  EXPECT_EQ(refused->Get("error").To<int>(), RoomProtocol::kJoinRefused);

  const Ref<UserAction> move = HonestMove();
  ASSERT_TRUE(move);
  ASSERT_EQ(move->UserId, "Player1");
  one->Send("UserActions", List<Value>{AsSent(*move, next)});
  ASSERT_TRUE(WaitFor(*two, [&] { return Actions(*two).Count() > next; }));
  const List<Value>& taken = Actions(*two)[next].AsList();
  EXPECT_EQ(taken[0], Value("Player1"));
  EXPECT_EQ(taken[1], Value(move->Action));
  EXPECT_EQ(Status(*two), "playing");
  EXPECT_EQ(two->state.AsList()[kResult].AsText(), "");
  if (mirror.referee->currentTurn == "Player1") {
    EXPECT_EQ(Player(*two, "Player1").AsList()[kActionLimit].To<int64_t>(), deadline);  // the time-out changed nothing
  }

  // Of the moments a game tells, the room keeps each once, and only those of a taken action about a player.
  const auto event = [](const std::string& type, const std::string& target, int action) {
    return Value(Dict{{"Type", type}, {"Target", target}, {"Index", 0}, {"UserActionIndex", action}});
  };
  const Value seen = event("StartPlayerTurn", "Player2", next);
  one->Send("PvPViewerMessages",
            List<Value>{seen, seen, event("StartPlayerTurn", "Player2", next + 50), event("Boast", "Player2", next),
                        event("StartPlayerTurn", "Stranger", next), event("StartPlayerTurn", "Player2", -1)});
  one->Send("AllViewerEvents", List<Value>{seen});
  one->Send("PvPViewerMessages", List<Value>{event("PlayerTurnEnd", "Player1", next)});  // heard after the rest
  struct Kept {
    std::atomic<int> count = -1;
    std::atomic<bool> last = false;  // the last one is the last sent
  };
  const auto kept = std::make_shared<Kept>();
  ASSERT_TRUE(WaitFor(*two, [&] {
    server.Post(roomId, [kept](Room& room) {
      const List<Value>& events = static_cast<PvPBattleRoom&>(room).ViewerEvents();
      kept->count = events.Count();
      kept->last = !events.Empty() && events.Last().Get("Type") == Value("PlayerTurnEnd");
    });
    return kept->last.load();
  }));
  EXPECT_EQ(kept->count, 2);
}

// What the seats receive for a move and a heartbeat, byte for byte: the games read these very texts. The room's clock
// is written as T.
TEST_F(PvPBattleRoomTest, AMovesFramesAndAHeartbeatKeepTheirBytes) {
  StartMatch();
  const Ref<UserAction> move = HonestMove();
  ASSERT_TRUE(move);
  ASSERT_EQ(move->UserId, "Player1");
  const int index = played;
  one->Send("UserActions", List<Value>{AsSent(*move, index)});
  const auto clockAsT = [](const std::string& text) { return std::regex_replace(text, std::regex("\\d{13}"), "T"); };
  // Each seat counts its own patches: the second to join missed the patch that seated it. The start comes in a patch
  // of its own after the players' readiness, once its record is written.
  for (const auto& [seat, seq] : {std::pair{one.get(), 5}, std::pair{two.get(), 4}}) {
    ASSERT_TRUE(WaitFor(*seat, [&] { return Actions(*seat).Count() > index; }));
    EXPECT_EQ(
        clockAsT(seat->lastText),
        Format(R"({{"seq":{0},"patch":[{{"p":[1,"Player1",5],"v":0}},{{"p":[1,"Player2",5],"v":T}},)"
               R"({{"p":[3,{1}],"v":["Player1","{2}",{3},{4},{5},{6}]}}]}})",
               seq, index, move->Action, move->Param1, move->Param2, move->ExtraBool ? "true" : "false", move->Param3));
  }
  ASSERT_TRUE(two->Message("HeartBeat", 3));
  EXPECT_EQ(clockAsT(two->lastText), R"({"message":"HeartBeat","body":{"currentTime":T}})");
}

// What a server that restarts is given of a match: the record with the seeds at its start, then the record alone after
// each move, as the JSON writer writes the mod, the turn's length, the sessions and the list of actions the games hold;
// a look at the clock that changed nothing gives nothing.
TEST_F(PvPBattleRoomTest, TheKeeperIsGivenTheRecordAsWrittenOnceForEachChange) {
  StartMatch();
  const auto expected = [&] {
    return ToJson(Value(Dict{{"mod", "PvP"},
                             {"turnMs", PvPBattleRoom::kTurnMs},
                             {"sessions", Dict{{"Player1", one->sessionId}, {"Player2", two->sessionId}}},
                             {"actions", Actions(*one)}}));
  };
  const auto keptCount = [&] {
    std::lock_guard lock(mutex);
    return kept.Count();
  };
  ASSERT_EQ(keptCount(), 2) << "the start's record, then the one of its actions";
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(kept[1].first, expected());
    EXPECT_EQ(kept[1].second, "");
  }
  for (int move = 0; move < 4; ++move) {
    if (move == 2) one->Send("TimeoutMessage");  // the room looks at its clock: nothing ran out
    const Ref<UserAction> next = HonestMove();
    ASSERT_TRUE(next);
    const int index = played++;
    ClientOf(next->UserId).Send("UserActions", List<Value>{AsSent(*next, index)});
    for (ScriptedClient* seat : {one.get(), two.get()})
      ASSERT_TRUE(WaitFor(*seat, [&] { return Actions(*seat).Count() > index; }));
    ASSERT_EQ(keptCount(), 3 + move) << "a record for each move, none for the look at the clock";
    std::lock_guard lock(mutex);
    EXPECT_EQ(kept.Last().first, expected()) << move;
    EXPECT_EQ(kept.Last().second, "") << "the seeds are given once";
  }
}

// The games are shown the start only once the seeds and both sessions are written: a stop while the disk is slow
// finds the match, and makes it again from its start, instead of leaving no trace of a match that the games played.
TEST_F(PvPBattleRoomTest, AMatchStartsOnlyOnceItsSeedsAndSessionsAreWritten) {
  holdWrites = true;
  for (ScriptedClient* client : {one.get(), two.get()}) client->Send("PvPCommand", Dict{{"Action", "Ready"}});
  const auto keptCount = [&] {
    std::lock_guard lock(mutex);
    return kept.Count();
  };
  ASSERT_TRUE(WaitFor(*one, [&] { return keptCount() == 1; }));
  EXPECT_FALSE(WaitFor(*one, [&] { return !Actions(*one).Empty(); }, 0.3)) << "no start before the write";
  EXPECT_EQ(Status(*one), "waiting");
  std::function<void()> written;
  {
    std::lock_guard lock(mutex);
    ASSERT_EQ(held.Count(), 1);
    written = held[0];
    EXPECT_EQ(kept[0].first,
              ToJson(Value(Dict{{"mod", "PvP"},
                                {"turnMs", PvPBattleRoom::kTurnMs},
                                {"sessions", Dict{{"Player1", one->sessionId}, {"Player2", two->sessionId}}},
                                {"actions", List<Value>()}})));
    EXPECT_EQ(kept[0].second, one->state.AsList()[4].AsText()) << "the seeds come with the first record";
  }
  written();
  for (ScriptedClient* seat : {one.get(), two.get()})
    ASSERT_TRUE(WaitFor(*seat, [&] { return Actions(*seat).Count() == 2; })) << "both starts, once it is written";
  EXPECT_EQ(Status(*one), "playing");
}

// A game's action is read by the names of its fields, in whatever order they come; a field left out, or sent as
// another kind than a number or a flag, reads as 0 or false.
TEST_F(PvPBattleRoomTest, AnActionsFieldsAreReadByNameInAnyOrderAndOneLeftOutReadsAsNone) {
  StartMatch();
  const Ref<UserAction> move = HonestMove();
  ASSERT_TRUE(move);
  const int index = played;
  Dict sent;
  const auto numberOrNot = [&](const std::string& name, int number) {
    if (number != 0) return sent.Set(name, number);
    if (name != "Param2") sent.Set(name, "5");  // a text reads as 0; Param2 is left out instead
  };
  numberOrNot("Param3", move->Param3);
  if (move->ExtraBool) sent.Set("ExtraBool", true);  // left out otherwise
  sent.Set("Index", index);
  numberOrNot("Param2", move->Param2);
  sent.Set("turn", 9);
  numberOrNot("Param1", move->Param1);
  sent.Set("Action", move->Action);
  sent.Set("UserId", move->UserId);
  ClientOf(move->UserId).Send("UserActions", List<Value>{Value(sent)});
  ASSERT_TRUE(WaitFor(*two, [&] { return Actions(*two).Count() > index; }));
  EXPECT_EQ(ToJson(Actions(*two)[index]), ToJson(Value(List<Value>{move->UserId, move->Action, move->Param1,
                                                                   move->Param2, move->ExtraBool, move->Param3})));
}

TEST_F(PvPBattleRoomTest, TwoHonestGamesPlayAMatchToTheEndAndTheRoomDecidesWhoWon) {
  StartMatch();
  for (int move = 0; move < 3000 && !mirror.IsOver(); ++move) {
    const Ref<UserAction> next = HonestMove();
    ASSERT_TRUE(next) << "no move at action " << played;
    ScriptedClient& sender = ClientOf(next->UserId);
    const int index = played;
    ++played;
    // As a game does: the whole unconfirmed buffer, again and again, with a claim of the other's side mixed in.
    sender.Send("UserActions", List<Value>{AsSent(*next, index)});
    ASSERT_TRUE(WaitFor(sender, [&] { return Actions(sender).Count() > index; }))
        << "the room refused " << next->Action;
    EXPECT_EQ(Actions(sender)[index].AsList()[1], Value(next->Action));
  }
  ASSERT_TRUE(mirror.IsOver());
  one->Send("PvPCommand", Dict{{"Action", "PlayerWin"}, {"Param", "Player2"}});
  ASSERT_TRUE(WaitFor(*one, [&] { return !one->state.AsList()[kResult].AsText().empty(); }));
  const Value result = ParseJson(one->state.AsList()[kResult].AsText());
  EXPECT_EQ(Status(*one), "finished");
  EXPECT_EQ(result["Winner"], Value(mirror.referee->winner));
  EXPECT_EQ(result["AbnormalFinish"], Value(false));
  EXPECT_EQ(result["ResultUserInfos"][0]["UserID"], Value(mirror.referee->winner));
  std::lock_guard lock(mutex);
  ASSERT_EQ(verdicts.Count(), 1);
  EXPECT_EQ(verdicts[0].loser, mirror.referee->loser);
}

TEST_F(PvPBattleRoomTest, AGameThatCameBackGoesOnAWatcherHasNoSayAndALeaveLoses) {
  StartMatch();
  const std::string session = one->sessionId;
  one->Drop();
  ASSERT_TRUE(WaitFor(*two, [&] { return Player(*two, "Player1").AsList()[1] == Value("disconnected"); }));

  auto back = std::make_unique<ScriptedClient>(server.Address());
  back->Reconnect(roomId, session);
  ASSERT_TRUE(back->Joined());
  one = std::move(back);
  EXPECT_EQ(Actions(*one).Count(), played);
  auto watcher = Seat("Watcher");
  const Ref<UserAction> move = HonestMove();
  ASSERT_TRUE(move);
  const int index = played++;
  watcher->Send("UserActions", List<Value>{AsSent(*move, index)});  // a watcher's word is not heard
  watcher->Send("PvPCommand", Dict{{"Action", "PlayerWin"}, {"Param", "Watcher"}});
  ClientOf(move->UserId).Send("UserActions", List<Value>{AsSent(*move, index)});
  ASSERT_TRUE(WaitFor(*watcher, [&] { return Actions(*watcher).Count() > index; }));
  EXPECT_EQ(Actions(*watcher)[index].AsList()[0], Value(move->UserId));

  one->SendFrame(R"({"leave": true})");
  ASSERT_TRUE(WaitFor(*watcher, [&] { return !watcher->state.AsList()[kResult].AsText().empty(); }));
  const Value result = ParseJson(watcher->state.AsList()[kResult].AsText());
  EXPECT_EQ(result["Winner"], Value("Player2"));
  EXPECT_EQ(result["AbnormalFinish"], Value(true));
}

// The same referee holds for the ranked match, the arena's duel and a guild battle's tile duel.
class PvPForgedEndings : public PvPBattleRoomTest, public testing::WithParamInterface<const char*> {
 protected:
  PvPForgedEndings() : PvPBattleRoomTest(PvPBattleRoom::kTurnMs, GetParam()) {}
};

TEST_P(PvPForgedEndings, AnEndThatClaimsAWinIsRefusedAndAPlayersOwnEndLosesTheMatch) {
  StartMatch();
  const std::string holder = mirror.referee->currentTurn;
  const std::string other = holder == "Player1" ? "Player2" : "Player1";
  const int next = Actions(*one).Count();
  const auto sent = [&](const std::string& verb, int param1) {
    const auto action = New<UserAction>(verb, param1, 0);
    action->UserId = holder;
    return AsSent(*action, next);
  };
  for (const int claim : {1, 2, -1}) ClientOf(holder).Send("UserActions", List<Value>{sent("ActBattleEnd", claim)});
  ClientOf(holder).Send("UserActions", List<Value>{sent("GameStart", 0), sent("Resurrect", 100)});
  ClientOf(holder).Send("UserActions", List<Value>{sent("ActBattleEnd", 0)});  // the player gives the match up

  ASSERT_TRUE(WaitFor(*one, [&] { return !one->state.AsList()[kResult].AsText().empty(); }));
  ASSERT_EQ(Actions(*one).Count(), next + 1);
  EXPECT_EQ(Actions(*one)[next].AsList()[1], Value("ActBattleEnd"));
  EXPECT_EQ(Actions(*one)[next].AsList()[2], Value(0));
  const Value result = ParseJson(one->state.AsList()[kResult].AsText());
  EXPECT_EQ(result["Winner"], Value(other));
  std::lock_guard lock(mutex);
  ASSERT_EQ(verdicts.Count(), 1);
  EXPECT_EQ(verdicts[0].loser, holder);
}

INSTANTIATE_TEST_SUITE_P(Mods, PvPForgedEndings, testing::Values("PvP", "PvPArena", "GuildPvP"));

class PvPShortTurns : public PvPBattleRoomTest {
 protected:
  PvPShortTurns() : PvPBattleRoomTest(200) {}
};

TEST_F(PvPShortTurns, ATurnThatRunsOutOnTheRoomsClockPassesAndTheThirdInARowLoses) {
  StartMatch();
  ASSERT_TRUE(WaitFor(*one, [&] { return !one->state.AsList()[kResult].AsText().empty(); }, 10));
  const List<Value> taken = Actions(*one);
  ASSERT_GE(taken.Count(), 2 + 2 * (PvPBattleRoom::kTimeoutsToLose - 1));
  for (int i = 2; i < taken.Count(); ++i) {
    EXPECT_EQ(taken[i].AsList()[1], Value("PassMyTurn"));
    EXPECT_EQ(taken[i].AsList()[0], Value(i % 2 == 0 ? "Player1" : "Player2"));
  }
  CatchUp(*one);  // the games play the passes as the room did
  const Value result = ParseJson(one->state.AsList()[kResult].AsText());
  EXPECT_EQ(result["Winner"], Value("Player2"));
  EXPECT_EQ(result["AbnormalFinish"], Value(true));
}

// A move of the player's own ends their turns in a row that ran out: they lose at the third in a row, not the third in
// all. Turns long enough for the move to come in time.
class PvPTurnsThatRunOut : public PvPBattleRoomTest {
 protected:
  PvPTurnsThatRunOut() : PvPBattleRoomTest(600) {}
};

TEST_F(PvPTurnsThatRunOut, AMoveBetweenThemEndsAPlayersTurnsInARow) {
  StartMatch();
  // Two turns of each run out: both have two in a row.
  ASSERT_TRUE(WaitFor(*one, [&] { return Actions(*one).Count() >= 6; }, 10));
  ASSERT_EQ(Actions(*one).Count(), 6);
  CatchUp(*one);
  // Both move, well within their turns; then every turn runs out again.
  List<std::string> moved;
  while (moved.Count() < 2) {
    const Ref<UserAction> move = HonestMove();
    ASSERT_TRUE(move);
    if (!moved.Contains(move->UserId)) moved.Add(move->UserId);
    const int index = played++;
    ClientOf(move->UserId).Send("UserActions", List<Value>{AsSent(*move, index)});
    ASSERT_TRUE(WaitFor(*one, [&] { return Actions(*one).Count() > index; }));
  }
  const int lastMove = played - 1;
  const std::string holder = mirror.referee->currentTurn;
  ASSERT_TRUE(WaitFor(*one, [&] { return !one->state.AsList()[kResult].AsText().empty(); }, 15));
  // Four turns run out and are passed, and the holder's third in a row since their move loses: without the moves,
  // the first would have.
  const List<Value> taken = Actions(*one);
  ASSERT_EQ(taken.Count(), lastMove + 1 + 4);
  for (int i = lastMove + 1; i < taken.Count(); ++i) EXPECT_EQ(taken[i].AsList()[1], Value("PassMyTurn"));
  const Value result = ParseJson(one->state.AsList()[kResult].AsText());
  EXPECT_EQ(result["Winner"], Value(holder == "Player1" ? "Player2" : "Player1"));
  EXPECT_EQ(result["AbnormalFinish"], Value(true));
}

}  // namespace
