/*
 * Checks three parts of the guild battle's rules: how many actions a player has left, which tiles
 * can be fought for, and when a fallen player is alive again. The rules get the current time as an
 * argument, or need none, so each test passes its own instants and no clock is set. Tile rules
 * also read the whole battle, since reach depends on the neighboring tiles and a fight on whether
 * its player is still in the battle.
 */
#include "data/player/guild_battle_rules.h"

#include "data/master/master_fixture.h"
#include "testing.h"

namespace {

using namespace GuildBattleRules;

class GuildBattleRulesTest : public MasterDataTest {};

// 10:00 start, an action each 600 s, 3 to start with, at most 10, 4 spent.
TEST_F(GuildBattleRulesTest, ActionsRegenerateUntilTheEndOfRegenerationAndTheCapComesAfterSpending) {
  const DateTime start(2026, 3, 2, 10, 0, 0);
  const DateTime regenEnd(2026, 3, 2, 11, 0, 0);
  // Before the start the count falls below the start; after the end of regeneration only spending changes it.
  for (auto [minutes, spent, left] : {std::tuple{25, 4, 1}, {-10, 0, 2}, {240, 4, 5}, {240, 0, 9}}) {
    // At 25 minutes two actions have come back: 3 + 2 - 4 = 1. Ten minutes before the start counts
    // as one step back: 3 - 1 = 2. At 240 minutes regeneration stopped after the first hour, so 3
    // + 6 = 9, less what was spent.
    EXPECT_EQ(GetActionCount(start, regenEnd, 3, 10, spent, 0, 600, start.AddMinutes(minutes)), left)
        << minutes << " minutes in, " << spent << " spent";
  }
  // 14:00 with regeneration all day: 24 + 3 - 4 = 23, held at the maximum.
  EXPECT_EQ(GetActionCount(start, start.AddDays(1), 3, 10, 4, 0, 600, start.AddHours(4)), 10);
}

TEST_F(GuildBattleRulesTest, AFightStartsOnAFreeTileOrOneWhoseFighterLeftAndATileIsInReachOnlyNextToOwnLand) {
  GuildBattleState battle;
  // Only ann takes part; the other names in the statuses below belong to nobody in the battle.
  battle.players.Set("ann", New<GuildPlayerState>());
  const auto tile = [&](int x, int y, std::string owner, bool reachable, std::string status = "idle") {
    const auto made = New<Tile>();
    made->x = x;
    made->y = y;
    // The three coordinates of a hex tile add up to zero, so the third follows from the other two.
    made->z = -x - y;
    made->type = "NormalBattle";
    made->Occupiable = true;
    made->owner = std::move(owner);
    made->Reachable = reachable;
    made->status = std::move(status);
    battle.tileMap.Add(made);
    return made;
  };
  const auto home = tile(0, 0, "lanterns", true);
  // Owned but cut off: its neighbor at (3, -2) must not come into reach through it.
  const auto cut = tile(3, -3, "lanterns", false);
  const auto next = tile(1, 0, "", false);
  const auto farAway = tile(-2, 3, "", false);
  const auto nextToCut = tile(3, -2, "", false);
  const auto ownUnderAttack = tile(0, 1, "lanterns", true, "playingBy:eve");
  const DateTime now(2026, 3, 2, 10, 0, 0);
  EXPECT_TRUE(InReach(battle, *next, "lanterns", now));
  EXPECT_FALSE(InReach(battle, *farAway, "lanterns", now));
  EXPECT_FALSE(InReach(battle, *nextToCut, "lanterns", now));  // only reachable land reaches out
  EXPECT_FALSE(InReach(battle, *home, "lanterns", now));       // an own free tile is no fight
  EXPECT_TRUE(InReach(battle, *ownUnderAttack, "lanterns", now));
  // The tile opens at the very second of its date, not after it.
  next->EnterableDate = DateText(now.AddSeconds(90));
  EXPECT_FALSE(InReach(battle, *next, "lanterns", now));
  EXPECT_TRUE(InReach(battle, *next, "lanterns", now.AddSeconds(90)));
  // A tile of this type stays out of reach even when it is next to own land and its date has
  // passed.
  next->type = "StartingNeighbor";
  EXPECT_FALSE(InReach(battle, *next, "lanterns", now.AddSeconds(90)));
  // The tile matters as an entry of the battle's map and is not read by name; the cast keeps the
  // compiler from warning about it.
  static_cast<void>(cut);

  // A fighter who is no longer in the battle frees the tile, but a conflict blocks it even when
  // both of its names are gone.
  for (auto [status, enterable] : {std::pair{"idle", true},
                                   {"playingBy:ann", false},
                                   {"playingBy:gone", true},
                                   {"conflict:ann,eve", false},
                                   {"conflict:gone,left", false}}) {
    farAway->status = status;
    EXPECT_EQ(EnterableTile(battle, *farAway), enterable) << status;
  }
}

TEST_F(GuildBattleRulesTest, TheDeadLiveAgainAtTheirReviveTime) {
  // A player without any status counts as alive.
  GuildPlayerState player;
  const DateTime now(2026, 3, 2, 10, 0, 0);
  EXPECT_TRUE(IsAlive(player, now));
  player.status = "die";
  player.reviveTime = DateText(now.AddSeconds(30));
  EXPECT_FALSE(IsAlive(player, now.AddSeconds(29)));
  EXPECT_TRUE(IsAlive(player, now.AddSeconds(30)));
}

}  // namespace
