#include "server/rooms/guild_battle_room.h"

#include <mutex>

#include "base/json.h"
#include "battle/engine/game_master.h"
#include "battle/model/card_info.h"
#include "battle/model/user_action.h"
#include "core/backend_protocol.h"
#include "core/json_binding.h"
#include "core/record_copy.h"
#include "core/rooms/room_protocol.h"
#include "data/master/master_fixture.h"
#include "data/player/guild_battle_rules.h"
#include "data/player/user_base.h"
#include "server/calls/battle_road.h"
#include "server/rooms/guild_battle_room_fixture.h"
#include "server/rooms/scripted_client.h"

namespace {

using namespace GuildBattleRules;

TEST_F(GuildBattleRoomTest, EachGuildReadsItsOwnSideAndOnlyItsMembersComeIn) {
  const auto ann = Enter("ann", "lanterns", 0);
  const auto eve = Enter("eve", "embers", 1);
  ASSERT_TRUE(WaitFor(*ann, [](const GuildBattleState& battle) { return battle.players.Contains("eve"); }))
      << ToJson(ann->state);
  const Ref<GuildBattleState> lanterns = Typed(*ann);
  const Ref<GuildBattleState> embers = Typed(*eve);
  EXPECT_EQ(lanterns->guildId, "lanterns");
  EXPECT_EQ(lanterns->otherGuildName, "Embers");
  EXPECT_EQ(embers->guildId, "embers");
  EXPECT_EQ(embers->otherGuildName, "Lanterns");
  EXPECT_EQ(lanterns->tileMap.Count(), 37);  // a hexagon of radius 3
  // Each guild holds its starting point with its ring; the row between the two rings is open to both at once.
  EXPECT_EQ(TileAt(*lanterns, -1, 2)->owner, "lanterns");
  EXPECT_EQ(TileAt(*lanterns, 1, -2)->owner, "embers");
  for (const auto& [x, y] : {std::pair{-1, 0}, {0, 0}, {1, 0}}) {
    EXPECT_TRUE(InReach(*lanterns, *TileAt(*lanterns, x, y), "lanterns", DateTime::UtcNow())) << x << "," << y;
    EXPECT_TRUE(InReach(*embers, *TileAt(*embers, x, y), "embers", DateTime::UtcNow())) << x << "," << y;
  }
  EXPECT_EQ(lanterns->players["ann"]->battleSettingIndex, -1);

  // Another guild's pass does not open the room, and says so; nor does a pass of another player.
  for (const auto& [who, ticket, code] : {std::tuple{"eve", tickets.Issue("eve", "embers"), RoomProtocol::kNotMember},
                                          {"eve", tickets.Issue("ann", "lanterns"), RoomProtocol::kJoinRefused}}) {
    ScriptedClient stranger(server.Address());
    stranger.JoinById(GuildBattles::RoomIdOf(matchId, 0), {{"objectId", who}, {"ticket", ticket}});
    const auto refused = stranger.Joined();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Get("error").To<int>(), code);
  }
}

// A duel's pass into its room goes to the two duellists' own seats alone: the state that both guilds read shows where
// the duel is, never a pass that would let another seat sit in it as one of them.
TEST_F(GuildBattleRoomTest, ADuelsPassReachesOnlyTheDuellists) {
  duelRoom = "duel-room";
  const auto ann = Enter("ann", "lanterns", 0);
  const auto bob = Enter("bob", "lanterns", 0);
  const auto eve = Enter("eve", "embers", 1);
  ann->Send("RegisterBattleSettingIndex", 0);
  eve->Send("RegisterBattleSettingIndex", 1);
  const std::string middle = TileAt(*Typed(*ann), 0, 0)->objectId;
  ann->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", middle}});
  ASSERT_TRUE(
      WaitFor(*eve, [&](const GuildBattleState& battle) { return TileOf(battle, middle)->status == "playingBy:ann"; }));
  eve->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", middle}});

  for (const auto& [client, player] : {std::pair{ann.get(), "ann"}, {eve.get(), "eve"}}) {
    const auto pass = client->Message("DuelTicket");
    ASSERT_TRUE(pass) << player;
    EXPECT_EQ(pass->Get("roomId").ToString(), "duel-room");
    EXPECT_EQ(tickets.Holder(pass->Get("ticket").ToString()), player);
  }
  EXPECT_FALSE(bob->Message("DuelTicket", 0.3));
  const auto dealtToBoth = [&](const GuildBattleState& battle) {
    return !Of(battle, "ann")->battleData.empty() && !Of(battle, "eve")->battleData.empty();
  };
  for (ScriptedClient* reader : {ann.get(), bob.get(), eve.get()}) {
    ASSERT_TRUE(WaitFor(*reader, dealtToBoth));
    const Ref<GuildBattleState> seen = Typed(*reader);
    EXPECT_EQ(TileOf(*seen, middle)->status, "conflict:ann,eve");
    for (const std::string player : {"ann", "eve"}) {
      const Dict duel = ParseJson(Of(*seen, player)->battleData).AsMap();
      const Dict info = ParseJson(duel.GetOr("RoomInfo").ToString()).AsMap();
      EXPECT_EQ(info.GetOr("roomId").ToString(), "duel-room");
      EXPECT_FALSE(info.Contains("ticket")) << player;
    }
    EXPECT_FALSE(Text::Contains(ToJson(reader->state), "ticket")) << ToJson(reader->state);
  }
}

// The store's answer for the defender's tile battle may come only after an attacker of the other guild has turned it
// into a duel: the late answer, a seed or a refusal, is set aside, and the defender keeps the duel's room and tile.
TEST_F(GuildBattleRoomTest, ATileBattleDealtAfterTheDuelTookItsTileLeavesTheDuelStanding) {
  duelRoom = "duel-room";
  holdDeals = true;
  const auto ann = Enter("ann", "lanterns", 0);
  const auto eve = Enter("eve", "embers", 1);
  ann->Send("RegisterBattleSettingIndex", 0);
  eve->Send("RegisterBattleSettingIndex", 1);
  const std::string middle = TileAt(*Typed(*ann), 0, 0)->objectId;
  ann->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", middle}});
  ASSERT_TRUE(
      WaitFor(*eve, [&](const GuildBattleState& battle) { return TileOf(battle, middle)->status == "playingBy:ann"; }));
  eve->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", middle}});
  ASSERT_TRUE(ann->Message("DuelTicket"));
  std::function<void(std::string, std::string)> late;
  {
    const std::lock_guard lock(mutex);
    ASSERT_EQ(held.Count(), 1);
    late = held[0];
  }
  for (const auto& [seed, refusal] :
       {std::pair<std::string, std::string>{"", "GB_STORE_DOWN"}, {Util::SerializeJson(scenario->seeds[0]), ""}}) {
    late(seed, refusal);
    // The answer was posted to ann's room before this move, which a fighter may not make: its refusal comes after.
    ann->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", middle}});
    EXPECT_EQ(ErrorOf(*ann), "GB_ALREADY_FIGHTING") << refusal;
    const Ref<GuildBattleState> seen = Typed(*ann);
    EXPECT_EQ(TileOf(*seen, middle)->status, "conflict:ann,eve");
    EXPECT_EQ(Of(*seen, "ann")->status, "playing:" + middle);
    const std::string dealt = Of(*seen, "ann")->battleData;
    EXPECT_TRUE(!dealt.empty() && ParseJson(dealt).AsMap().Contains("RoomInfo")) << dealt.substr(0, 80);
  }
}

// A house player's tile battle is played by the room, move by move, into the tile's inputs: a member who watches it
// replays those on the seed the tile shows and sees the same battle, and the room ends it by its own engine.
TEST_F(GuildBattleRoomTest, AHousePlayersTileBattleIsPlayedMoveByMoveForMembersToWatch) {
  GuildBattleSetup setup;
  setup.matchId = matchId + "h";
  setup.start = DateTime::UtcNow().AddMinutes(-1);
  setup.end = DateTime::UtcNow().AddMinutes(60);
  setup.sides.Add({.guildId = "lanterns", .name = "Lanterns", .members = {{.id = "ann"}}});
  setup.sides.Add({.guildId = "house_1", .name = "Ashen Vigil", .house = true, .members = {{.id = "house_1_bot0"}}});
  GuildBattles::Open(server, setup);
  const auto enter = [&](const std::string& player, const std::string& guild, int side) {
    auto client = std::make_unique<ScriptedClient>(server.Address());
    client->JoinById(GuildBattles::RoomIdOf(setup.matchId, side),
                     {{"objectId", player}, {"ticket", tickets.Issue(player, guild)}, {"isPreview", false}});
    EXPECT_TRUE(client->Joined());
    return client;
  };
  const auto ann = enter("ann", "lanterns", 0);
  const auto bot = enter("house_1_bot0", "house_1", 1);
  bot->Send("RegisterBattleSettingIndex", 0);
  const Ref<Tile> middle = TileAt(*Typed(*bot), 0, 0);
  bot->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", middle->objectId}});
  ASSERT_TRUE(WaitFor(*ann, [&](const GuildBattleState& battle) {
    const Ref<Tile> tile = TileOf(battle, middle->objectId);
    return !tile->players.Empty() && !tile->players[0]->battleData.empty() && tile->userActions.Count() >= 3;
  }));
  const Ref<Tile> watched = TileOf(*Typed(*ann), middle->objectId);
  EXPECT_EQ(watched->status, "playingBy:house_1_bot0");
  const Ref<GameMaster> replay = MakeStandardEngine(BackendProtocol::Read(watched->players[0]->battleData).AsMap());
  List<Ref<UserAction>> inputs;
  for (const Ref<UserActionPvp>& input : watched->userActions) {
    inputs.Add(Util::RecordFrom<UserAction>(Value(Util::ObjectToDic(input))));
  }
  EXPECT_EQ(inputs[0]->Action, "GameStart");
  EXPECT_EQ(replay->HandleActions(inputs), inputs.Count()) << "every input replays on the tile's seed";

  // The fight ends by the room's engine: the tile is the house's, or its player has fallen.
  ASSERT_TRUE(ann->Until([&](const Value&) { return TileOf(*Typed(*ann), middle->objectId)->status == "idle"; }, 60));
  const Ref<GuildBattleState> after = Typed(*ann);
  EXPECT_TRUE(TileOf(*after, middle->objectId)->owner == "house_1" || Of(*after, "house_1_bot0")->status == "die");
}

// A game that loses its connection in the middle of a fight takes its seat back with the fight as it stood; the end it
// sent as the line broke, sent again, is answered as the first was and counts once.
TEST_F(GuildBattleRoomTest, AGameThatReconnectsMidFightFinishesItAndARepeatedEndCountsOnce) {
  const auto ann = Enter("ann", "lanterns", 0);
  const auto bob = Enter("bob", "lanterns", 0);
  ann->Send("RegisterBattleSettingIndex", 0);
  const std::string tile = InReachOf(*Typed(*ann), "lanterns")->objectId;
  ann->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", tile}});
  ASSERT_TRUE(WaitFor(*ann, [](const GuildBattleState& battle) { return !Of(battle, "ann")->battleData.empty(); }));
  const std::string seed = Typed(*ann)->players["ann"]->battleData;
  const std::string room = ann->roomId;
  const std::string session = ann->sessionId;
  ann->Drop();
  ASSERT_TRUE(WaitFor(*bob, [](const GuildBattleState& battle) { return !Of(battle, "ann")->online; }));

  ScriptedClient back(server.Address());
  back.Reconnect(room, session);
  const auto rejoined = back.Joined();
  ASSERT_TRUE(rejoined && rejoined->Contains("joined")) << (rejoined ? ToJson(*rejoined) : "nothing");
  ASSERT_TRUE(WaitFor(back, [](const GuildBattleState& battle) { return Of(battle, "ann")->online; }));
  const Ref<GuildBattleState> resumed = Typed(back);
  EXPECT_EQ(resumed->players["ann"]->battleData, seed);
  EXPECT_EQ(TileOf(*resumed, tile)->status, "playingBy:ann");

  bool won = false;
  const Dict end{{"BattleSeedJson", seed}, {"Win", true}, {"Quit", false}, {"UserActions", PlayHonestly(won)}};
  ASSERT_TRUE(won);
  back.Send("TileBattleEnd", end);
  ASSERT_TRUE(WaitFor(back, [&](const GuildBattleState& battle) { return TileOf(battle, tile)->owner == "lanterns"; }));
  const Ref<GuildBattleState> taken = Typed(back);
  back.Send("TileBattleEnd", end);
  EXPECT_FALSE(back.Message("ErrorLog", 0.5)) << "the repeat is answered as the first was";
  const Ref<GuildBattleState> after = Typed(back);
  EXPECT_EQ(after->Score, taken->Score);
  EXPECT_EQ(after->players["ann"]->TileClearCount, 1);
  EXPECT_EQ(after->players["ann"]->ContributionPoint, taken->players["ann"]->ContributionPoint);
  EXPECT_EQ(after->players["ann"]->status, "idle");

  // A forged end is refused again when it is repeated, and neither takes anything.
  bob->Send("RegisterBattleSettingIndex", 0);
  ASSERT_TRUE(WaitFor(*bob, [&](const GuildBattleState& battle) { return TileOf(battle, tile)->owner == "lanterns"; }));
  const std::string next = InReachOf(*Typed(*bob), "lanterns")->objectId;
  bob->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", next}});
  ASSERT_TRUE(WaitFor(*bob, [](const GuildBattleState& battle) { return !Of(battle, "bob")->battleData.empty(); }))
      << ErrorOf(*bob);
  const Dict forged{{"BattleSeedJson", Typed(*bob)->players["bob"]->battleData},
                    {"Win", true},
                    {"UserActions", Util::SerializeJson(List<Ref<UserAction>>{New<UserAction>("GameStart")})}};
  for (int time = 0; time < 2; ++time) {
    bob->Send("TileBattleEnd", forged);
    EXPECT_EQ(ErrorOf(*bob), "INVALID_BATTLE_INFO") << time;
  }
  ASSERT_TRUE(WaitFor(*bob, [](const GuildBattleState& battle) { return Of(battle, "bob")->status == "die"; }));
  EXPECT_EQ(TileOf(*Typed(*bob), next)->owner, "");
}

// A fight that the store cannot deal, for a registered deck that a battle does not take, say, is called off at the
// attack: the player hears why and has the action back, and a duel that cannot be dealt leaves neither fighter stuck.
TEST_F(GuildBattleRoomTest, AFightThatCannotBeDealtIsCalledOffAndThePlayerToldWhy) {
  const auto ann = Enter("ann", "lanterns", 0);
  const auto eve = Enter("eve", "embers", 1);
  ann->Send("RegisterBattleSettingIndex", 3);
  eve->Send("RegisterBattleSettingIndex", 0);
  const std::string middle = TileAt(*Typed(*ann), 0, 0)->objectId;
  dealRefusal = "INVALID_DECK_CARD";
  ann->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", middle}});
  EXPECT_EQ(ErrorOf(*ann), "INVALID_DECK_CARD");
  const auto calledOff = [&](const std::string& player) {
    return [&, player](const GuildBattleState& battle) {
      return TileOf(battle, middle)->status == "idle" && Of(battle, player)->status == "idle" &&
             Of(battle, player)->UsedActionCount == 0;
    };
  };
  EXPECT_TRUE(WaitFor(*ann, calledOff("ann"))) << ToJson(ann->state);

  // Ann's fight is dealt; eve's challenge to it finds no room for their duel.
  dealRefusal.clear();
  ann->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", middle}});
  ASSERT_TRUE(WaitFor(*eve, [&](const GuildBattleState& battle) { return !Of(battle, "ann")->battleData.empty(); }));
  eve->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", middle}});
  EXPECT_EQ(ErrorOf(*eve), "GB_FIGHT_NOT_DEALT");
  EXPECT_EQ(ErrorOf(*ann), "GB_FIGHT_NOT_DEALT");
  ASSERT_TRUE(WaitFor(*eve, calledOff("eve"))) << ToJson(eve->state);
  EXPECT_EQ(Of(*Typed(*eve), "ann")->status, "idle");
  // Neither is left standing on the tile: eve may attack again.
  eve->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", middle}});
  EXPECT_TRUE(WaitFor(*eve, [&](const GuildBattleState& battle) {
    return TileOf(battle, middle)->status == "playingBy:eve";
  })) << ErrorOf(*eve);
}

// A player who leaves in the middle of a tile battle for good gives it up: it is lost, and the tile is free for another
// at once. (A broken connection keeps the fight for its return a while.)
TEST_F(GuildBattleRoomTest, APlayerWhoLeavesMidFightGivesItUpAndFreesTheTile) {
  const auto ann = Enter("ann", "lanterns", 0);
  const auto bob = Enter("bob", "lanterns", 0);
  ann->Send("RegisterBattleSettingIndex", 0);
  bob->Send("RegisterBattleSettingIndex", 0);
  const std::string tile = InReachOf(*Typed(*ann), "lanterns")->objectId;
  ann->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", tile}});
  ASSERT_TRUE(WaitFor(*bob, [](const GuildBattleState& battle) { return !Of(battle, "ann")->battleData.empty(); }));
  EXPECT_EQ(TileOf(*Typed(*bob), tile)->status, "playingBy:ann");
  ann->SendFrame(R"({"leave": true})");
  ASSERT_TRUE(WaitFor(*bob, [&](const GuildBattleState& battle) { return TileOf(battle, tile)->status == "idle"; }));
  const Ref<GuildPlayerState> gone = Typed(*bob)->players["ann"];
  EXPECT_EQ(gone->status, "die");
  EXPECT_FALSE(gone->online);
  EXPECT_TRUE(gone->battleData.empty());
  bob->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", tile}});
  EXPECT_TRUE(WaitFor(*bob, [&](const GuildBattleState& battle) {
    return TileOf(battle, tile)->status == "playingBy:bob";
  })) << ErrorOf(*bob);
}

// Defending an own tile costs no action where the rules say so; a duel for it that cannot be dealt gives each fighter
// back what their attack cost, and nothing more.
// The defender's advantage: defending a tile of one's own costs no action.
class GuildBattleDefenceTest : public GuildBattleRoomTest {
 protected:
  std::string ConstValues() const override {
    return R"([
      {"ID": 0, "Key": "StartActionCount", "Value": 1}, {"ID": 1, "Key": "MaxActionCount", "Value": 5},
      {"ID": 2, "Key": "RecoverActionCountSec", "Value": 3600}, {"ID": 3, "Key": "ForceSecureTileActionCount", "Value": 2},
      {"ID": 4, "Key": "StopRegenACBeforeEndM", "Value": 0}, {"ID": 5, "Key": "UseDefenceActionAdvantage", "Value": true}])";
  }
};

TEST_F(GuildBattleDefenceTest, ADuelCalledOffGivesBackWhatEachAttackCost) {
  const std::string match = OpenAnother("p", TimeSpan::FromHours(3), TimeSpan::FromHours(1));  // four actions each
  const auto ann = Enter("ann", "lanterns", 0, match);
  const auto eve = Enter("eve", "embers", 1, match);
  ann->Send("RegisterBattleSettingIndex", 0);
  eve->Send("RegisterBattleSettingIndex", 0);
  const std::string middle = TileAt(*Typed(*ann), 1, 0)->objectId;  // between both guilds' rings
  WinTile(*ann, "ann", middle, "lanterns");
  MoveClock(GuildBattleMatch::kLockSeconds + 1);
  eve->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", middle}});
  ASSERT_TRUE(WaitFor(*ann, [](const GuildBattleState& battle) { return !Of(battle, "eve")->battleData.empty(); }))
      << ErrorOf(*eve);
  ASSERT_EQ(Typed(*ann)->players["ann"]->UsedActionCount, 1);
  ASSERT_EQ(Typed(*ann)->players["eve"]->UsedActionCount, 1);

  ann->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", middle}});  // the defence of her own tile
  EXPECT_EQ(ErrorOf(*ann), "GB_FIGHT_NOT_DEALT");
  ASSERT_TRUE(WaitFor(*ann, [&](const GuildBattleState& battle) {
    return TileOf(battle, middle)->status == "idle" && Of(battle, "ann")->status == "idle";
  })) << ToJson(ann->state);
  const Ref<GuildBattleState> after = Typed(*ann);
  EXPECT_EQ(after->players["ann"]->UsedActionCount, 1) << "the defence cost nothing, so nothing comes back";
  EXPECT_EQ(after->players["eve"]->UsedActionCount, 0);
}

}  // namespace

// Both guilds' seats hear the decided record at the match's end. The two rooms tell it at the same moment, each on its
// own thread, and the players' cards in it count their references on one thread at a time: a record shared by the
// rooms had its cards freed under one of them (as the sanitizers report).
// A duel decided while its battle was not open, as when a server that stopped makes the battle again only after its
// rooms: it counts for its players once that battle opens, and only then is it done with.
TEST_F(GuildBattleRoomTest, ADuelDecidedWhileItsBattleWasNotOpenCountsForItsPlayersOnceItOpens) {
  // Duellists of their own: the open matches and their duels outlive a test.
  const std::string kai = "kai-" + matchId, lux = "lux-" + matchId;
  GuildBattleSetup setup;
  setup.matchId = matchId + "-again";
  setup.start = DateTime::UtcNow().AddMinutes(-1);
  setup.end = DateTime::UtcNow().AddMinutes(60);
  setup.sides.Add({.guildId = "lanterns", .name = "Lanterns", .members = {{.id = kai}}});
  setup.sides.Add({.guildId = "embers", .name = "Embers", .members = {{.id = lux}}});
  std::atomic<int> counted{0};
  EXPECT_FALSE(GuildBattles::DuelDecided(server, kai, lux, setup.matchId, [&] { ++counted; }));
  EXPECT_FALSE(GuildBattles::DuelDecided(server, lux, kai, "", [&] { ++counted; })) << "no battle named: none counts";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(counted, 0) << "not before the battle opens";

  GuildBattles::Open(server, setup);
  auto seat = Enter(kai, "lanterns", 0, setup.matchId);
  ASSERT_TRUE(WaitFor(*seat, [&](const GuildBattleState& battle) { return Of(battle, kai)->PvPWin == 1; }));
  const Ref<GuildBattleState> battle = Typed(*seat);
  EXPECT_EQ(Of(*battle, lux)->PvPLose, 1) << "once";
  EXPECT_EQ(Of(*battle, kai)->PvPLose, 0);
  EXPECT_EQ(Of(*battle, lux)->status, "die");
  EXPECT_EQ(battle->killLogs.Count(), 1);
  EXPECT_EQ(counted, 1) << "what waited for the count ran once it was counted";
}

TEST_F(GuildBattleRoomTest, BothGuildsHearTheDecidedRecordAtTheEnd) {
  List<Value> players;  // as the record names the guilds' members, each with the card they show
  for (int id = 0; id < 3000; ++id) {
    const Ref<UserBase> player = New<UserBase>();
    player->Nickname = Format("Member{0}", id);
    player->RepresentCard = New<CardInfo>();
    player->RepresentCard->ID = id;
    players.Add(Value(Ref<Object>(player)));
  }
  const std::string match = matchId + "d";
  {
    const std::lock_guard lock(mutex);
    decided.Set(match, Value(Dict{{"objectId", match}, {"Members", Value(players)}}));
  }
  players.Clear();
  OpenAnother("d", TimeSpan::FromMinutes(59), TimeSpan::FromSeconds(2));
  const auto ann = Enter("ann", "lanterns", 0, match);
  const auto eve = Enter("eve", "embers", 1, match);
  for (ScriptedClient* seat : {ann.get(), eve.get()}) {
    const std::optional<Value> end = seat->Message("GameEnd", 10);
    ASSERT_TRUE(end) << "no record at the end";
    EXPECT_EQ(end->Get("objectId").ToString(), match);
    ASSERT_EQ(end->Get("Members").AsList().Count(), 3000);
    EXPECT_EQ(end->Get("Members").AsList()[2999].Get("RepresentCard").Get("ID").ToString(), "2999");
  }
}
