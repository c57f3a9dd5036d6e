/*
 * Answers what a guild may do on the battle map from the room state alone: the functions change
 * nothing and take the time as an argument. Dates in the state are texts, so each time rule goes
 * through ParseDate before comparing. Tunable values come from the constants in MasterTable.
 * InReach builds on Distance and IsStartArea, while EnterableTile judges the tile's status
 * separately, so neither answer implies the other.
 */
#include "data/player/guild_battle_rules.h"

#include "battle/model/simple_rng.h"
#include "data/master/master_guild_battle.h"
#include "data/master/master_table.h"

namespace GuildBattleRules {

namespace {

// A constant that is not a boolean counts as false, so a rule behind a flag stays off until the
// table turns it on.
bool GBFlag(const std::string& key) {
  const Value flag = MasterTable::Instance().GetGBConstValue(key);
  return flag.IsBool() && flag.As<bool>();
}

}  // namespace

DateTime ParseDate(const std::string& text) {
  if (text.empty()) return DateTime::UnixEpoch();
  return ServerDateTime::FromValue(Value(text)).ToServerTime();
}

std::string DateText(DateTime date) { return ServerDateTime::FromServerTime(date).ToString(); }

int GetActionCount(DateTime start, DateTime regenEnd, int startCount, int maxCount, int used, int discarded,
                   int secondsPerAction, DateTime now) {
  // Time after the end of regeneration adds nothing, so the count stops growing there.
  const DateTime until = now > regenEnd ? regenEnd : now;
  const double elapsed = (until - start).TotalSeconds();
  // An interval of zero or less turns regeneration off and also keeps the division from running on
  // zero. With 5 at the start, 3600 seconds per action and 9000 seconds elapsed, this gives
  // floor(2.5 + 5) = 7.
  const int regenerated = secondsPerAction > 0 ? FloorToInt(elapsed / secondsPerAction + startCount) : startCount;
  // The cap applies after spending, so regeneration above it is not lost: with a maximum of 10, 14
  // regenerated and 3 used, the result is 10, and after two more uses it is 9.
  return std::min(maxCount, regenerated - used - discarded);
}

DateTime RegenEnd(const GuildBattleState& battle) { return RegenEnd(ParseDate(battle.EndDate)); }

DateTime RegenEnd(DateTime battleEnd) {
  // Without a numeric constant, regeneration runs right up to the battle's end.
  const Value stop = MasterTable::Instance().GetGBConstValue("StopRegenACBeforeEndM");
  return battleEnd.AddMinutes(stop.IsNumber() ? -stop.To<double>() : 0);
}

int GetActionCount(const GuildBattleState& battle, const GuildPlayerState& player, DateTime now) {
  if (player.IsGuest) return kGuestActionCount;
  return GetActionCount(ParseDate(battle.StartDate), RegenEnd(battle), battle.startActionCount, battle.maxActionCount,
                        player.UsedActionCount, player.DiscardedActionCount, battle.recoverActionCountSec, now);
}

bool IsAlive(const GuildPlayerState& player, DateTime now) {
  // An empty reviveTime parses to the epoch, so a dead player without one counts as alive.
  return player.status != "die" || now >= ParseDate(player.reviveTime);
}

int Distance(const Tile& a, const Tile& b) {
  // Cube coordinates: one step changes two of the three axes by 1, hence the halving. From (0, 0,
  // 0) to (1, -1, 0) the sum is 2 and the distance 1.
  return (std::abs(a.x - b.x) + std::abs(a.y - b.y) + std::abs(a.z - b.z)) / 2;
}

bool IsStartArea(const Tile& tile) { return tile.type == "StartingPoint" || tile.type == "StartingNeighbor"; }

bool EnterableTile(const GuildBattleState& battle, const Tile& tile) {
  if (tile.status == "idle") return true;
  constexpr std::string_view kPlaying = "playingBy:";
  if (!tile.status.starts_with(kPlaying)) return false;
  // The rest of the status after the prefix is the fighter's key in battle.players. Statuses other
  // than idle and this one refuse entry.
  return !battle.players.Contains(tile.status.substr(kPlaying.size()));
}

bool InReach(const GuildBattleState& battle, const Tile& tile, const std::string& guildId, DateTime now) {
  if (!tile.Occupiable || IsStartArea(tile)) return false;
  // An own tile that is being fought over passes, which leaves room for the defence that
  // AttackPrice may make free.
  if (tile.owner == guildId && tile.status == "idle") return false;
  // A start area cannot be a target, but an owned, reachable one still serves as the neighbour to
  // attack from.
  const bool nextToOwn = battle.tileMap.Any([&](const Ref<Tile>& other) {
    return other->owner == guildId && other->Reachable && Distance(*other, tile) < 2;
  });
  return nextToOwn && (tile.EnterableDate.empty() || ParseDate(tile.EnterableDate) <= now);
}

int AttackPrice(const Tile& tile, const std::string& guildId) {
  const bool defending = tile.owner == guildId && tile.status.starts_with("playingBy:");
  return defending && GBFlag("UseDefenceActionAdvantage") ? 0 : 1;
}

Ref<MasterGuildBattleStage> StageOf(const Tile& tile) {
  const MasterTable& tables = MasterTable::Instance();
  const auto master =
      FindRow(tables.MasterGuildBattleTile, [&](const auto& row) { return row.ID == tile.MasterTileID; });
  if (!master) return nullptr;
  const bool hard = tile.type == "BossBattle";
  const List<Ref<MasterGuildBattleStage>> candidates =
      tables.MasterGuildBattleStages.Where([&](const Ref<MasterGuildBattleStage>& stage) {
        return stage && master->StageTypeIDs.Contains(stage->TypeID) && stage->IsHardStage == hard;
      });
  // Callers must expect null, both for an unknown master tile and when no stage has the wanted
  // type and difficulty.
  if (candidates.Empty()) return nullptr;
  SimpleRNG rng;
  rng.SetSeed(static_cast<uint32_t>(tile.Seed));
  // The generator is seeded afresh from the tile, so repeated calls give the same stage as long as
  // the candidates and their order stay the same. Dividing by 10001 keeps a draw of up to 10000
  // inside the list: with 3 candidates, 5000 picks index 1 and 10000 picks index 2.
  return candidates[rng.GetZeroToMann() * candidates.Count() / 10001];
}

}  // namespace GuildBattleRules
