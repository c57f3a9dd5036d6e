#pragma once

#include "core/rooms/room_states.h"
#include "core/server_date_time.h"

struct MasterGuildBattleStage;

// The rules of the guild-battle map that the room referees by and the game shows by: both read the same state and
// must agree on what a player may do.
namespace GuildBattleRules {

constexpr int kGuestActionCount = -99;  // shown as "-"

// Actions left: those regenerated from `start` until `now` (at most until `regenEnd`), plus the start count, less what
// was spent and discarded, and never more than `maxCount`.
int GetActionCount(DateTime start, DateTime regenEnd, int startCount, int maxCount, int used, int discarded,
                   int secondsPerAction, DateTime now);
// The same for a player of the room: kGuestActionCount for a guest.
int GetActionCount(const GuildBattleState& battle, const GuildPlayerState& player, DateTime now);
// The end of regeneration: "StopRegenACBeforeEndM" minutes before the battle's end.
DateTime RegenEnd(const GuildBattleState& battle);
DateTime RegenEnd(DateTime battleEnd);

// A dead player lives again once the server time reaches `reviveTime`.
bool IsAlive(const GuildPlayerState& player, DateTime now);

int Distance(const Tile& a, const Tile& b);  // in steps between adjacent hexes
bool IsStartArea(const Tile& tile);          // "StartingPoint" or "StartingNeighbor"

// Whether a fight may start on the tile by its status: a free tile, or one whose fighter has left the room.
bool EnterableTile(const GuildBattleState& battle, const Tile& tile);
// Whether `guildId` may take the tile on: an occupiable tile outside the start areas that is not its own free tile,
// next to one of its own reachable tiles, and not locked at `now`.
bool InReach(const GuildBattleState& battle, const Tile& tile, const std::string& guildId, DateTime now);
// What an attack on the tile costs: 1, or 0 for defending an own tile under attack when "UseDefenceActionAdvantage".
int AttackPrice(const Tile& tile, const std::string& guildId);

// The tile battle's monsters: drawn from the master tile's stages by the tile's seed, the hard ones on a boss tile.
Ref<MasterGuildBattleStage> StageOf(const Tile& tile);

// The dates of the room state are texts of the server's clock; an empty one reads as the epoch.
DateTime ParseDate(const std::string& text);
std::string DateText(DateTime date);

}  // namespace GuildBattleRules
