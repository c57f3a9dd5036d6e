#pragma once

#include <mutex>

#include "base/json.h"
#include "battle/model/user_action.h"
#include "core/json_binding.h"
#include "core/rooms/room_schema.h"
#include "data/master/master_fixture.h"
#include "data/player/guild_battle_rules.h"
#include "dev/soak/bot.h"
#include "server/rooms/guild_battle_room.h"
#include "server/rooms/room_tickets.h"
#include "server/rooms/scripted_client.h"

// A battle of "lanterns" (ann, bob) against "embers" (eve) that began a minute ago, in the soak's world. The store's
// side is a stand-in: every tile battle is dealt the same seed of that world, which the test can also play honestly.
class GuildBattleRoomTest : public MasterDataTest {
 protected:
  GuildBattleRoomTest() : server(tickets) {
    world.Install();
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
      Value record;
      {
        const std::lock_guard lock(mutex);
        recorded.Add(outcome);
        record = decided.GetOr(outcome.matchId);
      }
      done(record);
    };
    GuildBattles::Define(server, backend);
  }

  // The rules are read by the rooms on the server's threads from the moment a match opens, so a test that wants
  // others gives them here, before the first match opens, and never changes them while rooms run.
  virtual std::string ConstValues() const {
    return R"([
      {"ID": 0, "Key": "StartActionCount", "Value": 1}, {"ID": 1, "Key": "MaxActionCount", "Value": 5},
      {"ID": 2, "Key": "RecoverActionCountSec", "Value": 3600}, {"ID": 3, "Key": "ForceSecureTileActionCount", "Value": 2},
      {"ID": 4, "Key": "StopRegenACBeforeEndM", "Value": 0}])";
  }

  void SetUp() override {
    InstallRows("GuildBattleConstValue", ConstValues());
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
        [&](const Ref<Tile>& tile) { return GuildBattleRules::InReach(battle, *tile, guild, DateTime::UtcNow()); });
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
  Map<std::string, Value> decided;  // by match: the record that the store gives back once it is decided
  std::string dealRefusal;          // why the store deals no tile battle; it deals them when empty
  int artifact = -1;                // that the next dealt battle finds
  std::string duelRoom;             // the room a duel is dealt in; none when empty
  bool holdDeals = false;           // the store answers for tile battles only when the test calls `held`
  List<std::function<void(std::string, std::string)>> held;
  RoomTickets tickets;
  RoomServer server;
};
