#include "server/rooms/guild_battle_room.h"

#include <mutex>

#include "base/json.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_seed.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/user_action.h"
#include "core/backend_protocol.h"
#include "core/json_binding.h"
#include "core/record_copy.h"
#include "core/rooms/room_protocol.h"
#include "core/rooms/room_schema.h"
#include "data/master/master_fixture.h"
#include "data/player/guild_battle_rules.h"
#include "dev/soak/bot.h"
#include "server/calls/battle_road.h"
#include "server/rooms/room_tickets.h"
#include "server/rooms/scripted_client.h"

namespace {

using namespace GuildBattleRules;

// A battle of "lanterns" (ann, bob) against "embers" (eve) that began a minute ago, in the soak's world. The store's
// side is a stand-in: every tile battle is dealt the same seed of that world, which the test can also play honestly.
class GuildBattleRoomTest : public MasterDataTest {
 protected:
  GuildBattleRoomTest() : server(tickets) {
    world.Install();
    InstallRows("GuildBattleConstValue", R"([
      {"ID": 0, "Key": "StartActionCount", "Value": 1}, {"ID": 1, "Key": "MaxActionCount", "Value": 5},
      {"ID": 2, "Key": "RecoverActionCountSec", "Value": 3600}, {"ID": 3, "Key": "ForceSecureTileActionCount", "Value": 2},
      {"ID": 4, "Key": "StopRegenACBeforeEndM", "Value": 0}])");
    scenario.emplace(world, "GuildBattleNormalBattle", 7);
    GuildBattles::Backend backend;
    backend.dealTileBattle = [this](const std::string& player, int, const Ref<Tile>& tile, const List<int>&,
                                    auto done) {
      {
        const std::lock_guard lock(mutex);
        dealt.Add(player + "@" + tile->objectId);
        if (holdDeals) return held.Add(done);
      }
      if (!dealRefusal.empty()) return done("", dealRefusal);
      // The tile's artifact rides on the seed, as the store deals it; the battle itself does not change.
      Value seed = ParseJson(Util::SerializeJson(scenario->seeds[0]));
      seed.AsMap().Set("FoundArtifact", artifact);
      done(ToJson(seed), "");
    };
    backend.dealHouseTileBattle = [this](const std::string&, const std::string&, const std::string&, int,
                                         const Ref<Tile>&, const List<int>&,
                                         auto done) { done(Util::SerializeJson(scenario->seeds[0])); };
    backend.houseMoveMs = 5;
    backend.dealDuel = [this](const std::string&, int, const std::string&, int, auto done) { done(duelRoom); };
    backend.record = [this](const GuildBattleSetup&, const GuildBattleOutcome& outcome, auto done) {
      {
        const std::lock_guard lock(mutex);
        recorded.Add(outcome);
      }
      done(Value());
    };
    GuildBattles::Define(server, backend);

    GuildBattleSetup setup;
    static int made = 0;
    matchId = Format("m{0}", ++made);  // the open matches outlive a test
    setup.matchId = matchId;
    setup.start = DateTime::UtcNow().AddMinutes(-1);
    setup.end = DateTime::UtcNow().AddMinutes(60);
    setup.sides.Add({.guildId = "lanterns", .name = "Lanterns", .members = {{.id = "ann"}, {.id = "bob"}}});
    setup.sides.Add({.guildId = "embers", .name = "Embers", .members = {{.id = "eve"}}});
    GuildBattles::Open(server, setup);
  }

  std::unique_ptr<ScriptedClient> Enter(const std::string& player, const std::string& guild, int side,
                                        std::string match = "") {
    auto client = std::make_unique<ScriptedClient>(server.Address());
    client->JoinById(GuildBattles::RoomIdOf(match.empty() ? matchId : match, side),
                     {{"objectId", player}, {"ticket", tickets.Issue(player, guild)}, {"isPreview", false}});
    const auto joined = client->Joined();
    EXPECT_TRUE(joined && joined->Contains("joined")) << (joined ? ToJson(*joined) : "nothing");
    return client;
  }

  // The client's copy of the state, typed as the game reads it.
  static Ref<GuildBattleState> Typed(const ScriptedClient& client) {
    RoomStateSync sync(New<GuildBattleState>());
    sync.ApplyFull(client.state);
    return sync.As<GuildBattleState>();
  }
  static bool WaitFor(ScriptedClient& client, const std::function<bool(const GuildBattleState&)>& done) {
    return done(*Typed(client)) || client.Until([&](const Value&) { return done(*Typed(client)); }, 5).has_value();
  }
  static std::string ErrorOf(ScriptedClient& client) {
    const auto error = client.Message("ErrorLog");
    return error ? error->AsText() : "no answer";
  }
  static Ref<Tile> TileAt(const GuildBattleState& battle, int x, int y) {
    return battle.tileMap.Find([&](const Ref<Tile>& tile) { return tile->x == x && tile->y == y; });
  }
  // A player's entry, or an empty one until the room has told of it.
  static Ref<GuildPlayerState> Of(const GuildBattleState& battle, const std::string& id) {
    return battle.players.GetOr(id, New<GuildPlayerState>());
  }
  static Ref<Tile> TileOf(const GuildBattleState& battle, const std::string& id) {
    return battle.tileMap.Find([&](const Ref<Tile>& tile) { return tile->objectId == id; });
  }
  // A tile next to the guild's own land that it may attack.
  static Ref<Tile> InReachOf(const GuildBattleState& battle, const std::string& guild) {
    return battle.tileMap.Find(
        [&](const Ref<Tile>& tile) { return InReach(battle, *tile, guild, DateTime::UtcNow()); });
  }

  // An honest game's log of the dealt battle, played to its end by the soak's bot.
  std::string PlayHonestly(bool& won) {
    const Soak::Match match = scenario->Start();
    Soak::Bot bot(3);
    bot.givesUp = false;
    bot.resurrects = false;
    match.Act(New<UserAction>("GameStart"));
    for (int moves = 0; moves < 3000 && !match.IsOver(); ++moves) match.Act(bot.NextMove(match));
    won = match.IsWon();
    return Util::SerializeJson(match.engines[0]->battleStatus->userActions);
  }

  // A match of the same guilds whose battle began `began` ago and lasts `lasts` more.
  std::string OpenAnother(const std::string& suffix, TimeSpan began, TimeSpan lasts) {
    GuildBattleSetup setup;
    setup.matchId = matchId + suffix;
    setup.start = DateTime::UtcNow() - began;
    setup.end = DateTime::UtcNow() + lasts;
    setup.sides.Add({.guildId = "lanterns", .name = "Lanterns", .members = {{.id = "ann"}, {.id = "bob"}}});
    setup.sides.Add({.guildId = "embers", .name = "Embers", .members = {{.id = "eve"}}});
    GuildBattles::Open(server, setup);
    return setup.matchId;
  }

  // The clock of the rooms runs on from where it stands, `seconds` later.
  void MoveClock(double seconds) {
    const DateTime from = DateTime::UtcNow().AddSeconds(seconds);
    const double at = Clock::MonotonicSeconds();
    Clock::SetSource([from, at] { return from.AddSeconds(Clock::MonotonicSeconds() - at); });
  }

  // The player's fight on the tile is dealt and won by an honest log: the tile becomes the guild's.
  void WinTile(ScriptedClient& client, const std::string& player, const std::string& tileId, const std::string& guild) {
    client.Send("UserAction", Dict{{"type", "Attack"}, {"tileId", tileId}});
    ASSERT_TRUE(WaitFor(client, [&](const GuildBattleState& battle) {
      return !Of(battle, player)->battleData.empty();
    })) << ErrorOf(client);
    bool won = false;
    const std::string log = PlayHonestly(won);
    ASSERT_TRUE(won) << "the soak's bot lost the battle it was meant to win";
    client.Send("TileBattleEnd", Dict{{"BattleSeedJson", Typed(client)->players[player]->battleData},
                                      {"Win", true},
                                      {"Quit", false},
                                      {"UserActions", log}});
    ASSERT_TRUE(WaitFor(client, [&](const GuildBattleState& battle) { return TileOf(battle, tileId)->owner == guild; }))
        << ErrorOf(client) << " " << Of(*Typed(client), player)->status;
  }

  const Soak::World world{.skills = false, .monsterStrength = 0.05};
  std::optional<Soak::Scenario> scenario;
  std::string matchId;
  std::mutex mutex;
  List<std::string> dealt;
  List<GuildBattleOutcome> recorded;
  std::string dealRefusal;  // why the store deals no tile battle; it deals them when empty
  int artifact = -1;        // that the next dealt battle finds
  std::string duelRoom;     // the room a duel is dealt in; none when empty
  bool holdDeals = false;   // the store answers for tile battles only when the test calls `held`
  List<std::function<void(std::string, std::string)>> held;
  RoomTickets tickets;
  RoomServer server;
};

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

// The room takes the end of a tile battle only as its own replay of the log against the seed it dealt; it refuses
// moves out of reach, without actions or from the dead, and a flood of pings; and the battle goes on for the others.
TEST_F(GuildBattleRoomTest, RefusesForgedWinsMovesItCannotAllowAndPingFloodsWhileTheBattleGoesOn) {
  const auto ann = Enter("ann", "lanterns", 0);
  const auto bob = Enter("bob", "lanterns", 0);
  const auto eve = Enter("eve", "embers", 1);
  const Ref<GuildBattleState> start = Typed(*ann);
  const Ref<Tile> near = InReachOf(*start, "lanterns");
  ASSERT_TRUE(near);
  ann->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", near->objectId}});
  EXPECT_EQ(ErrorOf(*ann), "GB_NO_DECK");
  ann->Send("RegisterBattleSettingIndex", 0);
  ann->Send("RegisterBattleSettingIndex", 1);
  EXPECT_EQ(ErrorOf(*ann), "GB_DECK_ALREADY_REGISTERED");
  // The far side of the embers' ring lies out of the lanterns' reach.
  ann->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", TileAt(*start, 3, -3)->objectId}});
  EXPECT_EQ(ErrorOf(*ann), "GB_OUT_OF_REACH");

  // A win claimed with a log that wins nothing: the tile stays free, the player falls and the error says why.
  ann->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", near->objectId}});
  ASSERT_TRUE(WaitFor(*ann, [](const GuildBattleState& battle) { return !Of(battle, "ann")->battleData.empty(); }));
  EXPECT_EQ(TileOf(*Typed(*ann), near->objectId)->status, "playingBy:ann");
  const List<Ref<UserAction>> forged{New<UserAction>("GameStart")};
  ann->Send("TileBattleEnd", Dict{{"BattleSeedJson", Typed(*ann)->players["ann"]->battleData},
                                  {"Win", true},
                                  {"Quit", false},
                                  {"UserActions", Util::SerializeJson(forged)}});
  EXPECT_EQ(ErrorOf(*ann), "INVALID_BATTLE_INFO");
  ASSERT_TRUE(WaitFor(*ann, [](const GuildBattleState& battle) { return Of(battle, "ann")->status == "die"; }));
  const Ref<GuildBattleState> afterForgery = Typed(*ann);
  const Ref<Tile> stillFree = TileOf(*afterForgery, near->objectId);
  EXPECT_EQ(stillFree->owner, "");
  EXPECT_EQ(stillFree->status, "idle");
  EXPECT_EQ(afterForgery->Score, 0);
  ann->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", near->objectId}});
  EXPECT_EQ(ErrorOf(*ann), "GB_DEAD");

  // Bob plays the same tile honestly: the replay shows the win, and the tile is the lanterns' own.
  bob->Send("RegisterBattleSettingIndex", 0);
  artifact = 2;
  bob->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", near->objectId}});
  ASSERT_TRUE(WaitFor(*bob, [](const GuildBattleState& battle) { return !Of(battle, "bob")->battleData.empty(); }));
  bool won = false;
  const std::string log = PlayHonestly(won);
  ASSERT_TRUE(won) << "the soak's bot lost the battle it was meant to win";
  bob->Send("TileBattleEnd", Dict{{"Win", true}, {"Quit", false}, {"UserActions", log}});
  ASSERT_TRUE(WaitFor(
      *bob, [&](const GuildBattleState& battle) { return TileOf(battle, near->objectId)->owner == "lanterns"; }));
  EXPECT_EQ(Typed(*bob)->Score, near->Point);
  EXPECT_EQ(Typed(*bob)->players["bob"]->TileClearCount, 1);
  EXPECT_EQ(Typed(*bob)->ArtifactIDs, List<int>{2});
  ASSERT_TRUE(WaitFor(*eve, [&](const GuildBattleState& battle) { return battle.otherGuildScore == near->Point; }));
  EXPECT_TRUE(Typed(*eve)->ArtifactIDs.Empty()) << "the artifact is the lanterns' alone";
  // Both guilds hear the news of the artifact taken, naming who took it.
  for (ScriptedClient* heard : {bob.get(), eve.get()}) {
    const auto news = heard->Message("SystemCommand");
    ASSERT_TRUE(news);
    EXPECT_EQ(news->Get("command"), "Toast_Artifact");
    EXPECT_EQ(news->Get("data").Get("Msg"), "Toast_GetGuildBattleArtifact");
    EXPECT_EQ(news->Get("data").Get("PlayerID"), "bob");
    EXPECT_EQ(news->Get("data").Get("ArtifactID").To<int>(), 2);
  }

  // Bob's one action is spent: the next attack is refused however near the tile.
  const Ref<Tile> next = InReachOf(*Typed(*bob), "lanterns");
  ASSERT_TRUE(next);
  bob->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", next->objectId}});
  EXPECT_EQ(ErrorOf(*bob), "SHORTAGE_ACTIONCOUNT");

  // Three pings pass at once, the rest of a flood is refused, and only bob's own guild hears them.
  for (int ping = 0; ping < 6; ++ping) bob->Send("SendPing", Dict{{"TileID", next->objectId}, {"PingType", "Help"}});
  int heard = 0;
  int refused = 0;
  for (int frame = 0; frame < 6; ++frame) {
    const auto said = bob->Until([](const Value& any) { return any.Contains("message"); });
    ASSERT_TRUE(said);
    const std::string type = said->Get("message").AsText();
    heard += type == "ShowPingOnTile";
    refused += type == "ErrorLog" && said->Get("body").AsText() == "GB_TOO_FAST";
  }
  EXPECT_EQ(heard, 3);
  EXPECT_EQ(refused, 3);
  EXPECT_FALSE(eve->Message("ShowPingOnTile", 0.3));

  // The embers go on meanwhile: eve's attack near her own land is dealt.
  eve->Send("RegisterBattleSettingIndex", 0);
  const Ref<Tile> hers = InReachOf(*Typed(*eve), "embers");
  ASSERT_TRUE(hers);
  eve->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", hers->objectId}});
  ASSERT_TRUE(WaitFor(*eve, [](const GuildBattleState& battle) { return !Of(battle, "eve")->battleData.empty(); }));
  const std::lock_guard lock(mutex);
  EXPECT_EQ(dealt, (List<std::string>{"ann@" + near->objectId, "bob@" + near->objectId, "eve@" + hers->objectId}));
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

// Taking a tile of the other guild without a fight costs its price in actions, and is refused to a player without a
// deck, to the fallen, for a tile out of reach or just taken, to a flood of asks, and to a player short of actions.
TEST_F(GuildBattleRoomTest, ForceSecuringIsRefusedAsTheRulesSayAndTakesTheTileOtherwise) {
  const std::string match = OpenAnother("f", TimeSpan::FromHours(3), TimeSpan::FromHours(1));  // four actions each
  const auto ann = Enter("ann", "lanterns", 0, match);
  const auto eve = Enter("eve", "embers", 1, match);
  const Ref<GuildBattleState> start = Typed(*eve);
  const std::string middle = TileAt(*start, 1, 0)->objectId;  // between both guilds' rings
  const std::string far = TileAt(*start, 2, -1)->objectId;    // beyond it, next to the embers' ring
  eve->Send("RegisterBattleSettingIndex", 0);
  WinTile(*eve, "eve", middle, "embers");
  const auto secure = [&](const std::string& tile) {
    ann->Send("ForceSecureTile", Dict{{"tileId", tile}});
    return ErrorOf(*ann);
  };
  EXPECT_EQ(secure(middle), "GB_NO_DECK");
  ann->Send("RegisterBattleSettingIndex", 0);
  EXPECT_EQ(secure(middle), "GB_OUT_OF_REACH") << "a tile just taken is locked a while";
  EXPECT_EQ(secure(TileAt(*start, 1, -1)->objectId), "GB_CANNOT_FORCE_SECURE") << "a guild's ring is never taken so";
  MoveClock(GuildBattleMatch::kLockSeconds + 1);
  WinTile(*eve, "eve", far, "embers");
  MoveClock(GuildBattleMatch::kLockSeconds + 1);
  EXPECT_EQ(secure(far), "GB_OUT_OF_REACH");

  // Four asks pass the door at once and are judged; the rest of a flood is refused as too fast.
  MoveClock(5);
  for (int ask = 0; ask < 6; ++ask) ann->Send("ForceSecureTile", Dict{{"tileId", far}});
  List<std::string> answers;
  for (int ask = 0; ask < 6; ++ask) answers.Add(ErrorOf(*ann));
  EXPECT_EQ(answers.Count([](const std::string& answer) { return answer == "GB_TOO_FAST"; }), 2) << ToJson(answers);
  EXPECT_EQ(answers.Count([](const std::string& answer) { return answer == "GB_OUT_OF_REACH"; }), 4);

  // Fallen by a forged win, ann may not; once back on her feet she takes the embers' middle tile for two actions.
  MoveClock(5);
  const std::string near = TileAt(*start, -1, 0)->objectId;
  ann->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", near}});
  ASSERT_TRUE(WaitFor(*ann, [](const GuildBattleState& battle) { return !Of(battle, "ann")->battleData.empty(); }));
  ann->Send("TileBattleEnd", Dict{{"Win", true}, {"UserActions", Util::SerializeJson(List<Ref<UserAction>>{})}});
  EXPECT_EQ(ErrorOf(*ann), "INVALID_BATTLE_INFO");
  EXPECT_EQ(secure(middle), "GB_DEAD");
  MoveClock(GuildBattleMatch::kReviveSeconds + 1);
  const int embersBefore = Typed(*eve)->Score;
  ann->Send("ForceSecureTile", Dict{{"tileId", middle}});
  ASSERT_TRUE(WaitFor(*ann, [&](const GuildBattleState& battle) {
    return TileOf(battle, middle)->owner == "lanterns";
  })) << ErrorOf(*ann);
  const Ref<GuildBattleState> after = Typed(*ann);
  EXPECT_EQ(after->players["ann"]->UsedActionCount, 1 + 2);  // the forged attack and the price
  EXPECT_EQ(after->Score, TileOf(*after, middle)->Point);
  ASSERT_TRUE(WaitFor(*eve, [&](const GuildBattleState& battle) {
    return battle.Score == embersBefore - TileOf(*after, middle)->Point;
  }));
  // One action is left, and the far tile, now next to ann's land, costs two.
  MoveClock(GuildBattleMatch::kLockSeconds + 1);
  EXPECT_EQ(secure(far), "SHORTAGE_ACTIONCOUNT");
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

// A match that nobody came to is decided by its rooms all the same: opened after its end, at once, by its scores.
TEST_F(GuildBattleRoomTest, AMatchNobodyEnteredIsDecidedByItsScoresAtItsEnd) {
  const std::string match = OpenAnother("e", TimeSpan::FromHours(2), TimeSpan::FromHours(-1));
  const auto decided = [&] {
    const std::lock_guard lock(mutex);
    return recorded.Any([&](const GuildBattleOutcome& outcome) { return outcome.matchId == match; });
  };
  for (int wait = 0; wait < 50 && !decided(); ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::lock_guard lock(mutex);
  const int at = recorded.FindIndex([&](const GuildBattleOutcome& one) { return one.matchId == match; });
  ASSERT_GE(at, 0) << "never decided";
  const GuildBattleOutcome* outcome = &recorded[at];
  EXPECT_EQ(outcome->winner, "lanterns,embers");  // nothing taken: a draw
  EXPECT_EQ(outcome->scores.GetOr("lanterns", -1), 0);
  EXPECT_EQ(outcome->scores.GetOr("embers", -1), 0);
  EXPECT_TRUE(outcome->players.Empty());
  EXPECT_EQ(recorded.Count([&](const GuildBattleOutcome& one) { return one.matchId == match; }), 1);
}

// Actions come back only up to the maximum: a player who has waited long past it has the maximum and no more, and
// what they spend comes off it.
TEST_F(GuildBattleRoomTest, ActionsWaitedForPastTheMaximumAreDiscardedNotBanked) {
  // Eleven actions regenerated by now, of which five may be held.
  const std::string match = OpenAnother("w", TimeSpan::FromHours(10), TimeSpan::FromHours(1));
  const auto ann = Enter("ann", "lanterns", 0, match);
  ann->Send("RegisterBattleSettingIndex", 0);
  ASSERT_TRUE(WaitFor(*ann, [](const GuildBattleState& battle) {
    return Of(battle, "ann")->DiscardedActionCount == 6;
  })) << ToJson(ann->state);
  const std::string tile = InReachOf(*Typed(*ann), "lanterns")->objectId;
  ann->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", tile}});
  ASSERT_TRUE(WaitFor(*ann, [](const GuildBattleState& battle) { return Of(battle, "ann")->UsedActionCount == 1; }))
      << ErrorOf(*ann);
  const Ref<GuildBattleState> after = Typed(*ann);
  EXPECT_EQ(ActionCount(*after, *after->players["ann"], DateTime::UtcNow()), 4);
  EXPECT_EQ(after->players["ann"]->DiscardedActionCount, 6);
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
TEST_F(GuildBattleRoomTest, ADuelCalledOffGivesBackWhatEachAttackCost) {
  InstallRows("GuildBattleConstValue", R"([
    {"ID": 0, "Key": "StartActionCount", "Value": 1}, {"ID": 1, "Key": "MaxActionCount", "Value": 5},
    {"ID": 2, "Key": "RecoverActionCountSec", "Value": 3600}, {"ID": 3, "Key": "ForceSecureTileActionCount", "Value": 2},
    {"ID": 4, "Key": "StopRegenACBeforeEndM", "Value": 0}, {"ID": 5, "Key": "UseDefenceActionAdvantage", "Value": true}])");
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
