#include <deque>
#include <mutex>

#include "base/json.h"
#include "battle/engine/gm_pvp.h"
#include "battle/model/battle_seed.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_info.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/model/cc_clonable.h"
#include "battle/model/user_action.h"
#include "core/json_binding.h"
#include "core/record_copy.h"
#include "core/rooms/room_protocol.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/pvp_records.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "dev/soak/bot.h"
#include "server/calls/pvp_matches.h"
#include "server/calls/wallet.h"
#include "server/rooms/live_rooms.h"
#include "server/rooms/live_rooms/backends.h"
#include "server/rooms/room_server.h"
#include "server/rooms/room_standing.h"
#include "server/rooms/room_tickets.h"
#include "server/rooms/scripted_client.h"
#include "server/service_fixture.h"

namespace {

constexpr int kResult = 2, kActions = 3, kSeeds = 4;  // places in an encoded `BattleRoomState`

// The shipped game with its rooms. The backend's work waits for the test's thread, as it waits for the listener's.
class RankedMatchTest : public ServiceTest {
 protected:
  RankedMatchTest() : ServiceTest(Paths::SourceDir() + "/content"), rooms(tickets) {
    rooms.toBackend = [this](std::function<void()> work) {
      std::lock_guard lock(mutex);
      backlog.push_back(std::move(work));
    };
    options.forfeitLiveMatch = [this](const std::string& player) { ForfeitLiveMatch(rooms, player); };
    options.roomTickets = &tickets;
    options.roomAddress = rooms.Address();
    Restart();
    DefineLiveRooms(rooms, *service, {.botAfterMs = 300, .botThinkMs = 1}, &seats);
    second = SignUpPlayer("second");
  }

  ~RankedMatchTest() override {
    for (auto* client : {&one, &two}) client->reset();
  }

  void RunBacklog() {
    std::deque<std::function<void()>> work;
    {
      std::lock_guard lock(mutex);
      work.swap(backlog);
    }
    for (const auto& each : work) each();
  }

  // Frames of `client` until `done`, running the backend's work between them.
  bool Pump(ScriptedClient& client, const std::function<bool(const Value&)>& done, double seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      RunBacklog();
      if (const auto frame = client.Next(0.02); frame && done(*frame)) return true;
    }
    return false;
  }

  std::optional<Value> MessageOf(ScriptedClient& client, const std::string& type, double seconds = 10) {
    std::optional<Value> body;
    Pump(
        client,
        [&](const Value& frame) {
          if (frame.Get("message").ToString() == type) body = frame.Get("body");
          return body.has_value();
        },
        seconds);
    return body;
  }

  // The public channel of the sparring lobby, as the game joins it: no deck yet.
  std::unique_ptr<ScriptedClient> InSparringLobby(const std::string& player) {
    auto client = std::make_unique<ScriptedClient>(rooms.Address());
    client->Join("TrainingLobby", {{"objectId", player}, {"ticket", tickets.Issue(player)}, {"channel", "public"}});
    EXPECT_TRUE(client->Joined());
    return client;
  }

  std::unique_ptr<ScriptedClient> InLobby(const std::string& player, const std::string& lobby = "PvPLobby",
                                          std::string ticket = {}, int deck = 0) {
    auto client = std::make_unique<ScriptedClient>(rooms.Address());
    if (ticket.empty()) ticket = tickets.Issue(player);
    client->Join(lobby, {{"objectId", player}, {"ticket", ticket}, {"settingIndex", deck}});
    EXPECT_TRUE(client->Joined());
    return client;
  }

  // The battle room that the lobby's "RoomInfo" names, entered with its ticket, and "Ready" said.
  std::unique_ptr<ScriptedClient> Enter(const Value& info, const std::string& player, int deck = 0) {
    EXPECT_EQ(info["address"], Value(rooms.Address()));
    auto client = std::make_unique<ScriptedClient>(info["address"].AsText());
    client->JoinById(info["roomId"].AsText(),
                     {{"objectId", player}, {"ticket", info["ticket"]}, {"settingIndex", deck}});
    const auto joined = client->Joined();
    EXPECT_TRUE(joined && joined->Contains("joined"));
    client->Send("PvPCommand", Dict{{"Action", "Ready"}});
    return client;
  }

  static List<Value> Actions(const ScriptedClient& client) { return client.state.AsList()[kActions].AsList(); }

  // The test's own copy of the match, from the seeds that the room shows everyone.
  void BuildMirror(const ScriptedClient& client) {
    const auto packet = Util::DeserializeJson<PvPInfoPacket>(client.state.AsList()[kSeeds].AsText());
    for (const auto& seed : packet->BattleSeeds) {
      const Ref<BattleSnapShot> origin = GameMaster::GenerateBattleStatus(seed);
      mirror.engines.Add(packet->GameMod == "PvPArena" ? Ref<GMPvP>(New<GMPvPArena>(origin)) : New<GMPvP>(origin));
    }
    mirror.referee = New<PvPMaster>();
    mirror.referee->Init(mirror.engines[0].Cast<GMPvP>(), mirror.engines[1].Cast<GMPvP>());
  }

  void CatchUp(const ScriptedClient& client) {
    const List<Value> taken = Actions(client);
    for (; played < taken.Count(); ++played) {
      const List<Value>& wire = taken[played].AsList();
      const auto action = New<UserAction>(wire[1].AsText(), wire[2].To<int>(), wire[3].To<int>());
      action->UserId = wire[0].AsText();
      action->ExtraBool = wire[4].To<bool>();
      action->Param3 = wire[5].To<int>();
      ASSERT_FALSE(mirror.Act(action).Empty()) << ToJson(taken[played]);
    }
  }

  // An honest game's move for `player`, played on the copy first; none when it is not that player's turn.
  Ref<UserAction> MoveOf(const std::string& player) {
    if (mirror.referee->gameover || mirror.referee->currentTurn != player) return nullptr;
    for (int tries = 0; tries < 200; ++tries) {
      const Ref<UserAction> move = bot.NextMove(mirror);
      if (List<std::string>{"GameStart", "ActBattleEnd", "Stop", "AddHand", "CheatUseCard", "PassMyTurn"}.Contains(
              move->Action)) {
        continue;
      }
      if (!mirror.Act(move).Empty()) return move;
    }
    return nullptr;
  }

  static Value AsSent(const UserAction& action, int index) {
    return Value(Dict{{"UserId", action.UserId},
                      {"Action", action.Action},
                      {"Param1", action.Param1},
                      {"Param2", action.Param2},
                      {"Index", index},
                      {"ExtraBool", action.ExtraBool},
                      {"Param3", action.Param3}});
  }

  Ref<PvPRankRecord> RecordOf(const std::string& player) {
    const Value json = service->RunForPlayer(
        player, [](CloudCall& call) { return Value(Util::SerializeJson(PvPMatches::CurrentRecord(call))); });
    return Util::DeserializeJson<PvPRankRecord>(json.AsText());
  }

  // The deck's totals as the duels' pages count them: the player's cards at even growth (level 99, grade 5), with
  // the team bonus when duels have one; and the same deck at the cards' own growth.
  struct Counted {
    int atk = 0;
    int64_t hth = 0;
  };
  std::pair<Counted, Counted> PageCountOf(const std::string& player, int deck) {
    const Value counts = service->RunForPlayer(player, [deck](CloudCall& call) {
      List<Value> both;
      for (const auto revise : {CardInfo::StatReviseType::Normal, CardInfo::StatReviseType::None}) {
        const Ref<UserInfo> user = Clone(call.user());
        const Ref<BattleSetting> preset = user->BattleSetting[deck];
        for (const Ref<CardInfo>& card : user->allCards) {
          card->ResetStat();
          card->SetReviseType(revise);
          card->UpdateBasicInfo(preset->GetCardTrSkillIdx(card->ID));
        }
        preset->CalcTotalUserStat(user, {.useTeamBonus = MasterTable::Const()->PvpUseTeamBonus});
        both.Add(List<Value>{preset->totalUserStat->atk, preset->totalUserStat->hth});
      }
      return Value(std::move(both));
    });
    const auto counted = [&](int i) { return Counted{counts[i][0].To<int>(), counts[i][1].To<int64_t>()}; };
    return {counted(0), counted(1)};
  }

  // What a side of the mirror deals: its cards' attack and its hit points, as the match begins.
  static Counted DealtBy(const GameMaster& engine) {
    const BattleUser& side = *engine.battleOrigin->User;
    return {ToInt32(side.cardinfos.Sum(&CardInfoInBattle::AtkOrigin)), side.maxHP};
  }

  List<int> BattleSettingOf(const std::string& player, int deck) {
    const Value json = service->RunForPlayer(
        player, [deck](CloudCall& call) { return Value(ToJson(call.user()->BattleSetting[deck]->CardList)); });
    return Util::DeserializeJson<List<int>>(json.AsText());
  }

  RoomTickets tickets;
  LiveSeats seats;  // before the rooms, which end first
  RoomServer rooms;
  std::mutex mutex;
  std::deque<std::function<void()>> backlog;
  std::string second;
  std::unique_ptr<ScriptedClient> one, two;
  Soak::Match mirror;
  Soak::Bot bot{7};
  int played = 0;
};

TEST_F(RankedMatchTest, TwoPlayersAreMatchedPlayToTheEndAndTheRoomsVerdictIsRecorded) {
  auto lobbyOne = InLobby(playerId);
  auto lobbyTwo = InLobby(second);
  ASSERT_EQ(MessageOf(*lobbyOne, "Booking"), Value("15"));
  ASSERT_EQ(MessageOf(*lobbyTwo, "Booking"), Value("15"));
  lobbyOne->Send("Accept");
  lobbyTwo->Send("Accept");
  const auto infoOne = MessageOf(*lobbyOne, "RoomInfo");
  const auto infoTwo = MessageOf(*lobbyTwo, "RoomInfo");
  ASSERT_TRUE(infoOne && infoTwo);
  EXPECT_EQ((*infoOne)["roomId"], (*infoTwo)["roomId"]);
  EXPECT_NE((*infoOne)["ticket"], (*infoTwo)["ticket"]);
  one = Enter(*infoOne, playerId);
  two = Enter(*infoTwo, second);
  // Seated in a match, a player is not matched again until it ends.
  const auto lobbyJoin = [this](const std::string& lobby) {
    ScriptedClient again(rooms.Address());
    again.Join(lobby, {{"objectId", playerId}, {"ticket", tickets.Issue(playerId)}, {"settingIndex", 0}});
    const auto joined = again.Joined();
    return joined && joined->Contains("joined");
  };
  for (const char* lobby : {"PvPLobby", "ArenaLobby"}) EXPECT_FALSE(lobbyJoin(lobby)) << lobby;

  // Two games take turns; each hears the other's moves through the room.
  for (int round = 0; round < 20'000 && one->state.AsList()[kResult].AsText().empty(); ++round) {
    RunBacklog();
    one->Next(0.005);
    two->Next(0.005);
    if (Actions(*one).Count() < 2 || Actions(*two).Count() < Actions(*one).Count()) continue;
    if (mirror.engines.Empty()) BuildMirror(*one);
    CatchUp(*one);
    if (played != Actions(*one).Count()) continue;
    for (const std::string& player : {playerId, second}) {
      if (const Ref<UserAction> move = MoveOf(player)) {
        (player == playerId ? *one : *two).Send("UserActions", List<Value>{AsSent(*move, played)});
        ++played;
        break;
      }
    }
  }
  ASSERT_FALSE(one->state.AsList()[kResult].AsText().empty()) << "after " << played << " actions";
  EXPECT_TRUE(mirror.referee->gameover);
  const Value result = ParseJson(one->state.AsList()[kResult].AsText());
  const std::string winner = mirror.referee->winner;
  EXPECT_EQ(result["Winner"], Value(winner));
  EXPECT_EQ(result["AbnormalFinish"], Value(false));
  EXPECT_EQ(result["ResultUserInfos"].AsList().Count(), 2);
  const std::string loser = winner == playerId ? second : playerId;
  EXPECT_EQ(RecordOf(winner)->Win, 1);
  EXPECT_EQ(RecordOf(winner)->PvPPoint, PvPMatches::kWinPoints);
  EXPECT_EQ(RecordOf(loser)->Lose, 1);
  EXPECT_EQ(RecordOf(loser)->PvPPoint, 0);
  EXPECT_TRUE(lobbyJoin("PvPLobby")) << "the match is over";
}

TEST_F(RankedMatchTest, APlayerWhoWaitsAloneMeetsABotThatPlaysThroughTheRoom) {
  auto lobby = InLobby(playerId);
  ASSERT_EQ(MessageOf(*lobby, "Booking"), Value("15"));
  lobby->Send("Accept");
  const auto info = MessageOf(*lobby, "RoomInfo");
  ASSERT_TRUE(info);
  one = Enter(*info, playerId);
  int botMoves = 0;
  for (int round = 0; round < 40'000 && one->state.AsList()[kResult].AsText().empty(); ++round) {
    RunBacklog();
    one->Next(0.005);
    if (Actions(*one).Count() < 2) continue;
    if (mirror.engines.Empty()) {
      BuildMirror(*one);
      // Both sides deal the deck as the duels' page counts it, at even growth, and not at the cards' own: the
      // bot's side is the player's deck again.
      const auto [page, own] = PageCountOf(playerId, 0);
      ASSERT_GT(page.atk, own.atk) << "a newcomer's cards are below even growth";
      for (const Ref<GameMaster>& side : mirror.engines) {
        EXPECT_EQ(DealtBy(*side).atk, page.atk);
        EXPECT_EQ(DealtBy(*side).hth, page.hth);
      }
    }
    const int before = played;
    CatchUp(*one);
    for (int i = before; i < played; ++i) botMoves += Actions(*one)[i].AsList()[0] != Value(playerId) && i >= 2;
    if (played != Actions(*one).Count()) continue;
    if (const Ref<UserAction> move = MoveOf(playerId)) {
      one->Send("UserActions", List<Value>{AsSent(*move, played)});
      ++played;
    }
  }
  ASSERT_FALSE(one->state.AsList()[kResult].AsText().empty());
  EXPECT_GT(botMoves, 0);
  const Value result = ParseJson(one->state.AsList()[kResult].AsText());
  EXPECT_EQ(result["Winner"], Value(mirror.referee->winner));
  EXPECT_EQ(result["ResultUserInfos"].AsList().Count(), 1);  // the bot keeps no record
  EXPECT_EQ(RecordOf(playerId)->Win + RecordOf(playerId)->Lose, 1);
}

// A player who lets the offer's seconds run out leaves the lobby by their own game's count, which started when the
// offer came on screen, a little after the room sent it: the room does not turn them out first, which their game would
// take for a lost connection.
TEST_F(RankedMatchTest, AnOfferLeftToRunOutIsEndedByThePlayersOwnLeaveNotByTheRoom) {
  const PvPLobbyRoom::Backend quick =
      LiveRooms::LobbyBackend(rooms, *service, {.botAfterMs = 300, .botThinkMs = 1, .acceptMs = 1000}, &seats, false,
                              std::make_shared<RoomStanding>(options.dataFolder + "/vorendal.sqlite"));
  rooms.Define("PvPLobby", [quick] { return std::make_unique<PvPLobbyRoom>(quick); });
  auto lobby = InLobby(playerId);
  ASSERT_EQ(MessageOf(*lobby, "Booking"), Value("1"));
  Pump(*lobby, [](const Value&) { return false; }, 1.5);  // the offer's second, and the half second the game took
  EXPECT_FALSE(lobby->Closed(0)) << "turned out before the game's own count ran out";
  lobby->SendFrame(ToJson(Value(Dict{{"leave", true}})));
  EXPECT_EQ(lobby->Closed(5), std::optional<int>(RoomProtocol::kNormalClose));
}

// A searcher who jams the lobby, as the first to come: one who never accepts, one who names a deck they lack, one
// whose account is deleted and one whose session is pushed out by a login elsewhere while they search. Each is sent
// out at the booking that falls through, and the player who came after is offered the bot at once, having waited long
// enough; the jammer who comes back is not offered that player again.
TEST_F(RankedMatchTest, ASearcherWhoJamsTheLobbyIsSentOutAndTheOtherIsStillOfferedTheBot) {
  struct Jam {
    const char* how;
    int deck;
    std::optional<Sql> sql;  // what befalls the jammer's account once they search
  };
  const Jam jams[] = {
      {"never accepts", 0, std::nullopt},
      {"names a deck they lack", 7, std::nullopt},
      {"is deleted", 0, Sql("DELETE FROM accounts WHERE id = (SELECT account_id FROM players WHERE id = ?)")},
      {"is pushed out", 0,
       Sql("UPDATE sessions SET superseded = 1 WHERE account_id = (SELECT account_id FROM players WHERE id = ?)")},
  };
  // The ranked lobby as the server defines it, with three seconds to accept: the real player's accept is in time
  // however slow the machine.
  const PvPLobbyRoom::Backend quick =
      LiveRooms::LobbyBackend(rooms, *service, {.botAfterMs = 300, .botThinkMs = 1, .acceptMs = 3000}, &seats, false,
                              std::make_shared<RoomStanding>(options.dataFolder + "/vorendal.sqlite"));
  rooms.Define("PvPLobby", [quick] { return std::make_unique<PvPLobbyRoom>(quick); });
  int round = 0;
  for (const Jam& jam : jams) {
    SCOPED_TRACE(jam.how);
    const std::string jammer = SignUpPlayer(Format("jammer{0}", round));
    const std::string ticket = Call("GetPvPLobbyAddress").result["ticket"].ToString();
    const std::string waiting = SignUpPlayer(Format("waiting{0}", round++));
    auto jamming = InLobby(jammer, "PvPLobby", ticket, jam.deck);
    if (jam.sql) service->database.Run(*jam.sql, jammer);
    auto real = InLobby(waiting);
    const auto bookingOrCancel = [&](const Value& frame) {
      const std::string type = frame.Get("message").ToString();
      return type == "Booking" || type == "CancelBooking";
    };
    if (!jam.sql) {  // a booking with the jammer, which falls through
      std::optional<Value> heard;
      Pump(*real, [&](const Value& frame) { return bookingOrCancel(frame) && (heard = frame); });
      ASSERT_TRUE(heard);
      ASSERT_EQ(heard->Get("message"), Value("Booking"));
      real->Send("Accept");
      ASSERT_TRUE(MessageOf(*real, "CancelBooking", 8));
    }
    EXPECT_EQ(jamming->Closed(5), std::optional<int>(RoomProtocol::kKicked)) << "the jammer is sent out";
    // One whose booking fell through comes back for more, and is not offered the same player again. One whose
    // session or account went may have been closed out before any booking: coming back, it is a searcher like any
    // other, and comes once the player has been offered the bot.
    std::unique_ptr<ScriptedClient> back;
    if (!jam.sql) back = InLobby(jammer, "PvPLobby", tickets.Issue(jammer), jam.deck);
    ASSERT_EQ(MessageOf(*real, "Booking", 5), Value("3")) << "the bot, without waiting again";
    if (jam.sql) back = InLobby(jammer, "PvPLobby", tickets.Issue(jammer), jam.deck);
    real->Send("Accept");
    const auto info = MessageOf(*real, "RoomInfo", 5);
    ASSERT_TRUE(info);
    EXPECT_EQ(rooms.Count("PvPBattle"), round) << "a match of the player and the bot, none with the jammer";
  }
}

// A searcher let down once, and past the bot's wait, is offered the bot and not the next newcomer, who could let them
// down again: however many jammers come, the wait ends within one accept window.
TEST_F(RankedMatchTest, ASearcherLetDownPastTheBotsWaitMeetsTheBotAndNotTheNextNewcomer) {
  const PvPLobbyRoom::Backend quick =
      LiveRooms::LobbyBackend(rooms, *service, {.botAfterMs = 300, .botThinkMs = 1, .acceptMs = 3000}, &seats, false,
                              std::make_shared<RoomStanding>(options.dataFolder + "/vorendal.sqlite"));
  rooms.Define("PvPLobby", [quick] { return std::make_unique<PvPLobbyRoom>(quick); });
  const std::string waiting = SignUpPlayer("waiting");
  auto first = InLobby(SignUpPlayer("jammer0"));
  auto real = InLobby(waiting);
  ASSERT_TRUE(MessageOf(*real, "Booking"));
  real->Send("Accept");
  Pump(*real, [](const Value&) { return false; }, 0.4);  // past the bot's wait
  auto next = InLobby(SignUpPlayer("jammer1"));          // never accepts
  first->SendFrame(ToJson(Value(Dict{{"leave", true}})));
  ASSERT_TRUE(MessageOf(*real, "CancelBooking", 5));
  ASSERT_TRUE(MessageOf(*real, "Booking", 5));
  real->Send("Accept");
  const auto info = MessageOf(*real, "RoomInfo", 2);
  ASSERT_TRUE(info) << "the bot's booking, which holds at once";
  one = Enter(*info, waiting);
  EXPECT_TRUE(Pump(*one, [&](const Value&) { return Actions(*one).Count() >= 2; }, 5)) << "the bot plays";
}

// An arena match is played with the run's drafted deck, against a bot that mirrors it, and counts in the run alone.
TEST_F(RankedMatchTest, AnArenaRunsMatchIsPlayedWithItsDraftedDeckAndCountsInTheRun) {
  auto early = InLobby(second, "ArenaLobby");
  ASSERT_EQ(MessageOf(*early, "Booking"), Value("15"));
  early->Send("Accept");
  EXPECT_FALSE(MessageOf(*early, "RoomInfo", 1)) << "no run, no match";
  early.reset();

  ASSERT_EQ(Call("CreateArenaDeck").error, "");
  for (int pick = 0; pick < 9; ++pick) ASSERT_EQ(Call("PvPArenaOnSelect", {{"Index", pick % 3}}).error, "");
  auto lobby = InLobby(second, "ArenaLobby");
  ASSERT_TRUE(MessageOf(*lobby, "Booking"));
  lobby->Send("Accept");
  const auto info = MessageOf(*lobby, "RoomInfo");
  ASSERT_TRUE(info);
  one = Enter(*info, second);
  for (int round = 0; round < 40'000 && one->state.AsList()[kResult].AsText().empty(); ++round) {
    RunBacklog();
    one->Next(0.005);
    if (Actions(*one).Count() < 2) continue;
    if (mirror.engines.Empty()) {
      BuildMirror(*one);
      const Ref<BattleUser> mine = mirror.engines[0]->User();
      EXPECT_EQ(mine->UserLevel, 99) << "every arena deck plays at the arena's level";
      EXPECT_EQ(mine->cardinfos.Count(), 27);
    }
    CatchUp(*one);
    if (played != Actions(*one).Count()) continue;
    if (const Ref<UserAction> move = MoveOf(second)) {
      one->Send("UserActions", List<Value>{AsSent(*move, played)});
      ++played;
    }
  }
  ASSERT_FALSE(one->state.AsList()[kResult].AsText().empty());
  const Value result = ParseJson(one->state.AsList()[kResult].AsText());
  const Ref<PvPArenaDeckInfo> run = BootedUser()->PvPArenaDeckInfo;
  EXPECT_EQ(run->Win + run->Lose, 1);
  EXPECT_EQ(run->Win, result["Winner"] == Value(second) ? 1 : 0);
  EXPECT_EQ(result["ResultUserInfos"][0]["Win"], Value(run->Win));
  EXPECT_EQ(RecordOf(second)->Win + RecordOf(second)->Lose, 0) << "the ranked record is untouched";
}

// The sparring lobby's state: the status of a player in it, as a client's copy tells it.
std::string StatusIn(const ScriptedClient& client, const std::string& player) {
  const Value users = client.state.AsList()[1];
  return users.Contains(player) ? users.Get(player).AsList()[1].ToString() : "";
}

TEST_F(RankedMatchTest, InTheSparringLobbyOnlyTheRoomChangesWhoChallengesWhomAndAMatchIsWatched) {
  auto me = InSparringLobby(playerId);
  auto other = InSparringLobby(second);
  const std::string partner = "Bot-Bramble";
  const auto until = [&](ScriptedClient& client, const std::string& player, const std::string& status) {
    return Pump(client, [&](const Value&) { return StatusIn(client, player) == status; }, 5);
  };
  ASSERT_TRUE(until(*me, partner, "idle")) << "a house partner sits in the public channel";
  ASSERT_TRUE(until(*me, second, "idle"));

  // The room takes no challenge of someone who refuses them, and a challenge ends when either side calls it off.
  const auto takes = [&](const std::string& player) {
    return me->state.AsList()[1].Get(player).AsList()[2].To<bool>();
  };
  other->Send("SetReceiveChallenge", "false");
  ASSERT_TRUE(Pump(*me, [&](const Value&) { return !takes(second); }));
  me->Send("RequestPvP", second);
  me->Send("SetReceiveChallenge", "false");  // told after the challenge, on the same connection
  ASSERT_TRUE(Pump(*me, [&](const Value&) { return !takes(playerId); }));
  EXPECT_EQ(StatusIn(*me, playerId), "idle");
  other->Send("SetReceiveChallenge", "true");
  ASSERT_TRUE(Pump(*me, [&](const Value&) { return takes(second); }));
  me->Send("RequestPvP", second);
  ASSERT_TRUE(until(*me, second, "challenged:" + playerId));
  EXPECT_EQ(StatusIn(*me, playerId), "challenging:" + second);
  other->Send("CancelRequest");
  ASSERT_TRUE(until(*me, playerId, "idle"));
  EXPECT_EQ(StatusIn(*me, second), "idle");

  // The partner takes a challenge; the match is played in a battle room of its own and counts nowhere.
  me->Send("RequestPvP", partner);
  const auto info = MessageOf(*me, "RoomInfo");
  ASSERT_TRUE(info);
  EXPECT_EQ(StatusIn(*me, playerId), "battle:" + partner);
  other->Send("Observe", playerId);
  ASSERT_TRUE(until(*other, second, "observe:" + rooms.Address() + "," + (*info)["roomId"].AsText()));
  one = Enter(*info, playerId);
  for (int round = 0; round < 40'000 && one->state.AsList()[kResult].AsText().empty(); ++round) {
    RunBacklog();
    one->Next(0.005);
    if (Actions(*one).Count() < 2) continue;
    if (mirror.engines.Empty()) BuildMirror(*one);
    CatchUp(*one);
    if (played != Actions(*one).Count()) continue;
    if (const Ref<UserAction> move = MoveOf(playerId)) {
      one->Send("UserActions", List<Value>{AsSent(*move, played)});
      ++played;
    }
  }
  ASSERT_FALSE(one->state.AsList()[kResult].AsText().empty());
  EXPECT_TRUE(ParseJson(one->state.AsList()[kResult].AsText())["ResultUserInfos"].AsList().Empty());
  // The partner comes to the match as the lobby shows it, with the player's deck but nothing of the player's profile.
  const auto listed = Util::DeserializeJson<UserBase>(me->state.AsList()[1].Get(partner).AsList()[3].AsText());
  const auto packet = Util::DeserializeJson<PvPInfoPacket>(one->state.AsList()[kSeeds].AsText());
  const auto seedOf = [&packet](const std::string& id) {
    return packet->BattleSeeds.Find([&id](const auto& seed) { return seed->userInfo->objectId == id; });
  };
  const Ref<UserInfo> theirs = seedOf(partner)->userInfo;
  const Ref<UserInfo> mine = seedOf(playerId)->userInfo;
  EXPECT_EQ(theirs->Nickname, "Bramble");
  EXPECT_EQ(theirs->Level, listed->Level);
  EXPECT_NE(theirs->Level, mine->Level) << "the fixture's player is not at the partner's level";
  ASSERT_TRUE(theirs->RepresentCard && listed->RepresentCard);
  EXPECT_EQ(Util::SerializeJson(theirs->RepresentCard), Util::SerializeJson(listed->RepresentCard));
  EXPECT_EQ(theirs->PvPWin, 0);
  EXPECT_EQ(Util::SerializeJson(theirs->LastPvPSeasonRecord), Util::SerializeJson(New<PvPRankRecord>()));
  EXPECT_EQ(theirs->allCards.Count(), mine->allCards.Count()) << "an even match: the player's own deck";
  me->Send("ToIdle");
  ASSERT_TRUE(until(*me, playerId, "idle"));
  EXPECT_EQ(StatusIn(*me, partner), "idle") << "free again with its opponent";
  EXPECT_EQ(RecordOf(playerId)->Win + RecordOf(playerId)->Lose, 0);
}

// A sparring match is dealt the decks that its players bring to the battle room, which they may have chosen after
// joining the lobby. A deck that is not the player's own, or may not fight, is told to that player, and the match
// ends before it began.
TEST_F(RankedMatchTest, ASparringMatchIsDealtTheDecksBroughtToItsRoomAndNoneThatIsNotThePlayers) {
  List<int> chosen;  // the player's second deck: the first, with a newly won hero in its place
  const List<int> theirs = BattleSettingOf(second, 0);
  service->RunForPlayer(playerId, [&chosen](CloudCall& call) {
    const Ref<UserInfo> user = call.user();
    const Ref<BattleSetting> swapped = Util::DeepCopy(user->BattleSetting[0]);
    for (const Ref<MasterCard>& row : MasterTable::Instance().MasterCard) {
      if (!row || user->allCards.Any([&](const Ref<CardInfo>& card) { return card->MasterCardID == row->ID; }))
        continue;
      const Ref<CardInfo> card = CardInfo::CreateMockCardInfo(-1, row->ID, 1, 0);
      if (card->tier() >= MYTH_TIER || card->IsWildCard()) continue;
      int slot = 0;
      while (slot < DECK_SLOT_COUNT && card->CheckInvalidCardIndex(slot)) ++slot;
      if (slot == DECK_SLOT_COUNT) continue;
      swapped->CardList[slot] = AddCard(*user, row->ID)->ID;
      break;
    }
    const Ref<BattleSetting> foreign = Util::DeepCopy(user->BattleSetting[0]);
    foreign->CardList[0] = 99'999;  // a hero that the player does not have
    user->BattleSetting.Add(swapped);
    user->BattleSetting.Add(foreign);
    chosen = swapped->CardList;
    return Value();
  });
  ASSERT_NE(chosen, BattleSettingOf(playerId, 0)) << "a hero that a starter does not have";

  auto me = InSparringLobby(playerId);
  auto other = InSparringLobby(second);
  ASSERT_TRUE(Pump(*me, [&](const Value&) { return StatusIn(*me, second) == "idle"; }, 5));
  me->Send("RequestPvP", second);
  ASSERT_TRUE(Pump(*other, [&](const Value&) { return StatusIn(*other, second) == "challenged:" + playerId; }, 5));
  other->Send("StartPvP");
  const auto infoOne = MessageOf(*me, "RoomInfo");
  const auto infoTwo = MessageOf(*other, "RoomInfo");
  ASSERT_TRUE(infoOne && infoTwo);
  one = Enter(*infoOne, playerId, 1);
  two = Enter(*infoTwo, second, 0);
  ASSERT_TRUE(Pump(*one, [&](const Value&) { return Actions(*one).Count() >= 2; })) << "dealt and begun";
  const auto packet = Util::DeserializeJson<PvPInfoPacket>(one->state.AsList()[kSeeds].AsText());
  ASSERT_EQ(packet->BattleSeeds.Count(), 2);
  EXPECT_EQ(packet->GameMod, "PvPTraining");
  EXPECT_EQ(packet->BattleSeeds[0]->userInfo->objectId, playerId) << "the challenger moves first";
  EXPECT_EQ(packet->BattleSeeds[0]->battleSetting->CardList, chosen);
  EXPECT_EQ(packet->BattleSeeds[1]->battleSetting->CardList, theirs);
  one.reset();
  two.reset();

  const struct {
    int deck;
    std::string refusal;
  } refused[] = {{3, "INVALID_DECK"}, {-1, "INVALID_DECK"}, {2, "INVALID_DECK_CARD"}};
  for (const auto& each : refused) {
    SCOPED_TRACE(each.deck);
    me->Send("ToIdle");
    ASSERT_TRUE(Pump(*me, [&](const Value&) { return StatusIn(*me, playerId) == "idle"; }, 5));
    me->Send("RequestPvP", "Bot-Bramble");
    const auto info = MessageOf(*me, "RoomInfo");
    ASSERT_TRUE(info);
    one = Enter(*info, playerId, each.deck);
    const auto toast = MessageOf(*one, "Toast");
    ASSERT_TRUE(toast) << "told to the player";
    EXPECT_EQ((*toast)["msg"], Value(each.refusal));
    ASSERT_TRUE(Pump(*one, [&](const Value&) { return !one->state.AsList()[kResult].AsText().empty(); }));
    const Value result = ParseJson(one->state.AsList()[kResult].AsText());
    EXPECT_EQ(result["AbnormalFinish"], Value(true));
    EXPECT_EQ(result["Error"], Value("PVP_END_NOT_STARTED"));
    EXPECT_EQ(one->state.AsList()[kSeeds].AsText(), "") << "nothing was dealt";
    one.reset();
  }
}

// Given up once, however often the press is repeated or made anew: the match that is over ignores the rest.
TEST_F(RankedMatchTest, AMatchGivenUpFromOutsideTheRoomIsLostOnce) {
  auto lobbyOne = InLobby(playerId);
  auto lobbyTwo = InLobby(second);
  ASSERT_TRUE(MessageOf(*lobbyOne, "Booking") && MessageOf(*lobbyTwo, "Booking"));
  lobbyOne->Send("Accept");
  lobbyTwo->Send("Accept");
  const auto infoOne = MessageOf(*lobbyOne, "RoomInfo");
  const auto infoTwo = MessageOf(*lobbyTwo, "RoomInfo");
  ASSERT_TRUE(infoOne && infoTwo);
  one = Enter(*infoOne, playerId);
  two = Enter(*infoTwo, second);
  ASSERT_TRUE(Pump(*one, [&](const Value&) { return Actions(*one).Count() >= 2; }));

  EXPECT_EQ(Press("give-up", "ClearPvPInfo").error, "");  // the second player's session
  ASSERT_TRUE(Pump(*one, [&](const Value&) { return !one->state.AsList()[kResult].AsText().empty(); }));
  const Value result = ParseJson(one->state.AsList()[kResult].AsText());
  EXPECT_EQ(result["Winner"], Value(playerId));
  EXPECT_EQ(result["AbnormalFinish"], Value(true));

  EXPECT_EQ(Press("give-up", "ClearPvPInfo").error, "");  // its answer lost
  EXPECT_EQ(Press("give-up-again", "ClearPvPInfo").error, "");
  RunBacklog();
  EXPECT_EQ(RecordOf(second)->Lose, 1);
  EXPECT_EQ(RecordOf(playerId)->Win, 1);
}

TEST_F(RankedMatchTest, BanSlotsHoldEachCardOnceAndAResetEmptiesThem) {
  const int slots = MasterTable::Const()->BanCardCnt;
  ASSERT_GT(slots, 1);
  EXPECT_EQ(Call("SaveBannedCard", {{"BanIndex", 0}, {"BanCardMID", 5}}).error, "");
  EXPECT_EQ(BootedUser()->BannedCardList.Count(), slots);
  EXPECT_EQ(BootedUser()->BannedCardList[0], 5);
  const struct {
    int index;
    int card;
    std::string error;
  } refused[] = {{1, 5, "ALREADY_BANNED_CARD"}, {1, 99999, "INVALID_CARD"}, {slots, 6, "*"}, {-1, 6, "*"}};
  for (const auto& each : refused) {
    SCOPED_TRACE(Format("{0} {1}", each.index, each.card));
    const std::string error = Call("SaveBannedCard", {{"BanIndex", each.index}, {"BanCardMID", each.card}}).error;
    if (each.error == "*") {
      EXPECT_NE(error, "");
    } else {
      EXPECT_EQ(error, each.error);
    }
  }
  EXPECT_EQ(Call("SaveBannedCard", {{"BanIndex", 0}, {"BanCardMID", 5}}).error, "");  // the same card in its own slot
  EXPECT_EQ(Call("ResetBannedCard").error, "");
  EXPECT_EQ(BootedUser()->BannedCardList, List<int>::Filled(slots, -1));
}

}  // namespace
