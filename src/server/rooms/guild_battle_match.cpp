/*
 * Holds the state of one battle between two guilds and moves it along with time. The constructor
 * builds a hexagonal map from the setup's seed, players come in through Enter, and regular calls
 * to Tick raise the fallen, end overlong fights, bring bosses and finally settle the winner.
 * Scores, artifacts and text logs are lists indexed by side, in the order of the setup's sides. A
 * winner text that is not empty marks the battle as over. Project gives each guild its own view as
 * a separate copy, and Outcome sums up the result.
 */
#include "server/rooms/guild_battle_match.h"

#include <limits>

#include "base/json.h"
#include "core/record_copy.h"
#include "core/rooms/room_schema.h"
#include "data/master/master_artifact.h"
#include "data/master/master_guild_battle.h"
#include "data/master/master_table.h"
#include "data/player/guild_battle_rules.h"

namespace {

using namespace GuildBattleRules;

// Minutes after the battle's start, in the order that Tick works through them. A value that is no
// list gives none, and then no boss appears.
List<int> BossTimes() {
  const Value times = MasterTable::Instance().GetGBConstValue("BossAppearTimes");
  List<int> minutes;
  if (times.IsList()) {
    for (const Value& entry : times.AsList()) minutes.Add(entry.To<int>());
  }
  return minutes;
}

// A small generator of the map's own, so that a match's map follows from its seed alone.
struct MapRandom {
  uint64_t state;
  int Below(int bound) {
    // Unsigned arithmetic wraps, so the same seed gives the same sequence everywhere.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The shift keeps the top 31 bits, since the low bits of such a generator repeat in short
    // cycles. A bound of zero or less gives 0, though the state has still moved on.
    return bound <= 0 ? 0 : static_cast<int>((state >> 33) % static_cast<uint64_t>(bound));
  }
};

}  // namespace

int GuildBattleMatch::GBInt(const std::string& key, int fallback) {
  const Value value = MasterTable::Instance().GetGBConstValue(key);
  return value.IsNumber() ? value.To<int>() : fallback;
}

int64_t GuildBattleMatch::Millis(DateTime date) {
  return static_cast<int64_t>((date - DateTime::UnixEpoch()).TotalMilliseconds());
}

// Throws unless there are exactly two sides, because the code here reaches the other side as 1 -
// side.
GuildBattleMatch::GuildBattleMatch(GuildBattleSetup setup) : setup_(std::move(setup)) {
  if (setup_.sides.Count() != 2) throw ArgumentError("A guild battle is fought by two guilds");
  for (int side = 0; side < 2; ++side) {
    scores_.Add(0);
    artifacts_.Add({});
    textLogs_.Add({});
  }
  BuildMap();
}

// Two starting points four steps apart, each with its ring of neighbours, so that both guilds reach the middle row at
// once: the middle boss at the centre, whose ring counts double; artifacts hidden on a few plain tiles.
void GuildBattleMatch::BuildMap() {
  // Every draw below shares this one sequence, so adding, dropping or reordering a draw changes
  // the map of a given seed.
  MapRandom random{static_cast<uint64_t>(setup_.mapSeed) * 2654435761ULL + 1};
  const MasterTable& tables = MasterTable::Instance();
  const List<Ref<MasterGuildBattleTile>> kinds =
      tables.MasterGuildBattleTile.Where([](const Ref<MasterGuildBattleTile>& row) { return row && row->Occupiable; });
  // Stands in when no row is occupiable; it may be null itself, and the tile then keeps its
  // default deltas.
  const Ref<MasterGuildBattleTile> ground =
      tables.MasterGuildBattleTile.Empty() ? nullptr : tables.MasterGuildBattleTile[0];
  const auto starts = List<std::array<int, 3>>{{-1, 2, -1}, {1, -2, 1}};
  for (int x = -kMapRadius; x <= kMapRadius; ++x) {
    for (int y = -kMapRadius; y <= kMapRadius; ++y) {
      const int z = -x - y;
      // The three coordinates sum to zero, and bounding z as well cuts the square of x and y down
      // to a hexagon.
      if (std::abs(z) > kMapRadius) continue;
      const auto tile = New<Tile>();
      tile->objectId = Format("tile_{0}_{1}_{2}", x, y, z);
      tile->x = x;
      tile->y = y;
      tile->z = z;
      tile->status = "idle";
      tile->visible = true;
      tile->ArtifactID = -1;
      tile->Occupiable = true;
      tile->Seed = 1 + random.Below(1'000'000);
      tile->DecoSeed = random.Below(1'000);
      const Ref<MasterGuildBattleTile> kind = kinds.Empty() ? ground : kinds[random.Below(kinds.Count())];
      if (kind) {
        tile->MasterTileID = kind->ID;
        tile->AtkDelta = kind->AttackDelta;
        tile->HthDelta = kind->HealthDelta;
        tile->BossAtkDelta = kind->AttackDelta * 1.5;
        tile->BossHthDelta = kind->HealthDelta * 2;
      }
      // Steps on a hex grid are half the sum of the differences: (1, -2, 1) lies (1 + 2 + 1) / 2 =
      // 2 steps from the centre.
      const int fromCentre = (std::abs(x) + std::abs(y) + std::abs(z)) / 2;
      tile->DistFromCenter = fromCentre;
      tile->type = fromCentre == 0 ? "MiddleBossBattle" : "NormalBattle";
      tile->Point = fromCentre == 0 ? 3 : fromCentre == 1 ? 2 : 1;
      // Runs after the centre rule so that it overrides it: (0, 1, -1) is one step from the centre
      // and would be worth 2, but it borders the first start and ends as an owned tile worth 0.
      for (int side = 0; side < 2; ++side) {
        const auto& [sx, sy, sz] = starts[side];
        const int d = (std::abs(x - sx) + std::abs(y - sy) + std::abs(z - sz)) / 2;
        if (d > 1) continue;
        tile->type = d == 0 ? "StartingPoint" : "StartingNeighbor";
        tile->owner = setup_.sides[side].guildId;
        tile->Point = 0;
        tile->EnteredGuildIDs.Add(tile->owner);
      }
      tiles_.Add(tile);
    }
  }
  const List<Ref<MasterGuildBattleArtifact>> hidden = tables.MasterGuildBattleArtifact.Where(
      [](const Ref<MasterGuildBattleArtifact>& row) { return row && !row->OnlyBoss; });
  List<Ref<Tile>> plain = tiles_.Where([](const Ref<Tile>& tile) { return tile->type == "NormalBattle"; });
  for (int placed = 0; placed < std::min(3, hidden.Count()) && !plain.Empty(); ++placed) {
    // A chosen tile leaves the list, so no tile gets two artifacts; the artifact rows stay, so the
    // same one may be hidden twice.
    const int at = random.Below(plain.Count());
    plain[at]->ArtifactID = hidden[random.Below(hidden.Count())]->ID;
    plain.RemoveAt(at);
  }
  // Comes last, when every tile has its type and owner.
  UpdateReach();
}

// The index into the lists kept by side, or -1 for a guild that is not in this battle.
int GuildBattleMatch::SideOf(const std::string& guildId) const {
  for (int side = 0; side < 2; ++side) {
    if (setup_.sides[side].guildId == guildId) return side;
  }
  return -1;
}

Ref<GuildPlayerState> GuildBattleMatch::Player(const std::string& playerId) const {
  const Ref<GuildPlayerState>* found = players_.Find(playerId);
  return found ? *found : nullptr;
}

Ref<Tile> GuildBattleMatch::FindTile(const std::string& tileId) const {
  return tiles_.Find([&](const Ref<Tile>& tile) { return tile->objectId == tileId; });
}

std::string GuildBattleMatch::DealtSeed(const std::string& playerId) const {
  const std::string* seed = seeds_.Find(playerId);
  return seed ? *seed : "";
}

// The start belongs to the battle and the end does not: at exactly setup_.end this is already
// false.
bool GuildBattleMatch::Running(DateTime now) const {
  return winner_.empty() && now >= setup_.start && now < setup_.end;
}

int GuildBattleMatch::ActionsLeft(const GuildPlayerState& player, DateTime now) const {
  return GetActionCount(*Common(), player, now);
}

// Counts the actions as if there were no cap and books the excess as discarded. With a cap of 10
// and an unbounded count of 12, 2 are added to DiscardedActionCount. Guests are left alone.
void GuildBattleMatch::DiscardOverflow(GuildPlayerState& player, DateTime now) const {
  if (player.IsGuest) return;
  const int most = GBInt("MaxActionCount", 10);
  const int unbounded =
      GetActionCount(setup_.start, RegenEnd(setup_.end), GBInt("StartActionCount", 3), std::numeric_limits<int>::max(),
                     player.UsedActionCount, player.DiscardedActionCount, GBInt("RecoverActionCountSec", 600), now);
  if (unbounded > most) player.DiscardedActionCount += unbounded - most;
}

void GuildBattleMatch::Enter(const std::string& playerId, const std::string& guildId, DateTime now) {
  const int side = SideOf(guildId);
  if (side < 0) throw ArgumentError("Not a guild of this battle");
  // A returning player keeps their record and only goes online again; the log line is for a first
  // entry.
  if (const Ref<GuildPlayerState> known = Player(playerId)) {
    known->online = true;
    return;
  }
  MakePlayer(playerId, side)->online = true;
  SystemLog(side, "GB_LOG_MEMBER_ENTERED", playerId, now);
}

Ref<GuildPlayerState> GuildBattleMatch::MakePlayer(const std::string& playerId, int side) {
  const auto player = New<GuildPlayerState>();
  player->objectId = playerId;
  player->guildId = setup_.sides[side].guildId;
  player->nickname = playerId;
  player->status = "idle";
  player->battleSettingIndex = -1;  // no deck registered yet
  // A guest until the side's member list proves otherwise; a guest can chat, but Ping refuses
  // them.
  player->IsGuest = true;
  for (const GuildBattleSetup::Member& member : setup_.sides[side].members) {
    if (member.id != playerId) continue;
    player->nickname = member.nickname;
    player->level = member.level;
    player->GuildRole = member.role;
    player->IsGuest = false;
  }
  players_.Set(playerId, player);
  // Set together with players_, as Chat looks up the side of any player it finds without a check.
  sideOf_.Set(playerId, side);
  return player;
}

void GuildBattleMatch::Leave(const std::string& playerId, bool forGood, DateTime now) {
  const Ref<GuildPlayerState> player = Player(playerId);
  if (!player) return;
  player->online = false;
  // A dropped connection only shows the player offline. Leaving for good also forfeits a fight in
  // progress.
  if (!forGood || !player->status.starts_with("playing:")) return;
  // The status carries the tile, as in "playing:tile_0_1_-1".
  const Ref<Tile> tile = FindTile(player->status.substr(std::string_view("playing:").size()));
  // A duel is decided in its own room, which knows who has gone.
  if (!tile || tile->status != std::string(kPlaying) + playerId) return;
  seeds_.Remove(playerId);
  player->battleData.clear();
  Die(*player, now);
  FreeTile(*tile, now, false);
}

// Returns the text key of the refusal, or empty text when the ping may go out; it changes nothing
// in the match.
std::string GuildBattleMatch::Ping(const std::string& playerId, const std::string& tileId, const std::string& pingType,
                                   DateTime now) {
  const Ref<GuildPlayerState> player = Player(playerId);
  if (!player || player->IsGuest) return "GB_NOT_A_FIGHTER";
  if (!winner_.empty()) return "Already_GulidBattle_Finished";
  // A fallen member still signals to the guild while waiting to rise: a ping is no action on the map.
  if (pingType != "Warning" && pingType != "Help") return "GB_NO_SUCH_PING";
  const Ref<Tile> tile = FindTile(tileId);
  if (!tile || !tile->Occupiable || tile->type == "StartingPoint") return "GB_NO_SUCH_TILE";
  return "";
}

std::string GuildBattleMatch::Chat(const std::string& playerId, const std::string& text, DateTime now) {
  const Ref<GuildPlayerState> player = Player(playerId);
  if (!player) return "GB_NOT_A_FIGHTER";
  if (Text::Trim(text).empty()) return "GB_CHAT_REFUSED";
  const auto line = New<TextLog>();
  line->type = "UserChat";
  line->from = playerId;
  line->value = text;
  line->timeStamp = Millis(now);
  // Goes to the speaker's own side alone, so Project never shows it to the other guild.
  textLogs_[sideOf_[playerId]].Add(line);
  return "";
}

void GuildBattleMatch::SystemLog(int side, const std::string& key, const std::string& from, DateTime now) {
  const auto line = New<TextLog>();
  line->type = "System";
  line->from = from;
  line->value = key;
  line->timeStamp = Millis(now);
  textLogs_[side].Add(line);
}

// True only on the tick that ends the battle; the winner set then makes every later call return
// false at once.
bool GuildBattleMatch::Tick(DateTime now) {
  if (!winner_.empty()) return false;
  for (const Ref<GuildPlayerState>& player : players_.Values()) {
    DiscardOverflow(*player, now);
    // The status stays "die" until a tick notices that the revive time has passed.
    if (player->status == "die" && IsAlive(*player, now)) {
      player->status = "idle";
      player->reviveTime.clear();
    }
  }
  for (const Ref<Tile>& tile : tiles_) {
    const DateTime* since = fightSince_.Find(tile->objectId);
    // A fight that has lasted kFightSeconds ends without a result: its players go back to idle,
    // not to "die", and their seeds are dropped.
    if (!since || (now - *since).TotalSeconds() < kFightSeconds) continue;
    for (const Ref<TilePlayerState>& standing : tile->players) {
      if (const Ref<GuildPlayerState> fighter = Player(standing->objectId)) {
        fighter->status = "idle";
        fighter->battleData.clear();
        seeds_.Remove(fighter->objectId);
      }
    }
    FreeTile(*tile, now, false);
  }
  const List<int> bossTimes = BossTimes();
  const Ref<Tile> centre = tiles_.Find([](const Ref<Tile>& tile) { return tile->x == 0 && tile->y == 0; });
  if (centre && bossAppearCnt_ < bossTimes.Count()) {
    const DateTime appears = setup_.start.AddMinutes(bossTimes[bossAppearCnt_]);
    // A boss that falls due while the centre is being fought over waits for the first tick that
    // finds it idle. The count moves on by one, so a tick brings at most one boss.
    if (now >= appears && centre->status == "idle") {
      bossAppearCnt_ += 1;
      centre->type = "BossBattle";
      centre->Point = 5;
      centre->owner.clear();
      centre->bossAppear = 0;
      UpdateReach();
      for (int side = 0; side < 2; ++side) SystemLog(side, "GB_LOG_BOSS_APPEARED", "", now);
    } else if (now >= appears.AddMinutes(-kBossAnnounceMinutes) && now < appears) {
      // Announces the coming boss by its number, counted from 1; its appearance sets this back to
      // 0.
      centre->bossAppear = bossAppearCnt_ + 1;
    }
  }
  if (now < setup_.end) return false;
  Finish();
  return true;
}

void GuildBattleMatch::Finish() {
  const std::string& first = setup_.sides[0].guildId;
  const std::string& second = setup_.sides[1].guildId;
  // A draw names both guilds, joined by a comma, so the text is a single guild's id only when one
  // scored more.
  winner_ = scores_[0] > scores_[1] ? first : scores_[1] > scores_[0] ? second : first + "," + second;
  for (const Ref<Tile>& tile : tiles_) {
    if (tile->status != "idle") FreeTile(*tile, setup_.end, false);
  }
  for (const Ref<GuildPlayerState>& player : players_.Values()) {
    // Covers every status that begins with "playing"; a fallen player stays "die".
    if (player->status.starts_with("playing")) player->status = "idle";
    player->battleData.clear();
  }
  seeds_.Clear();
}

// The players and tiles in it are the match's own objects, not copies, so it suits reading on the
// spot; Project makes the copy that may be handed on.
Ref<GuildBattleState> GuildBattleMatch::Common() const {
  const auto battle = New<GuildBattleState>();
  battle->StartDate = DateText(setup_.start);
  battle->EndDate = DateText(setup_.end);
  battle->players = players_;
  battle->userActions = userActions_;
  battle->tileMap = tiles_;
  battle->width = 2 * kMapRadius + 1;
  battle->startActionCount = GBInt("StartActionCount", 3);
  battle->maxActionCount = GBInt("MaxActionCount", 10);
  battle->recoverActionCountSec = GBInt("RecoverActionCountSec", 600);
  battle->ForceSecureTileActionCount = GBInt("ForceSecureTileActionCount", 3);
  battle->WinnerGuild = winner_;
  battle->BossAppearCnt = bossAppearCnt_;
  // A tile without an artifact holds -1, so 0 and above count as still hidden.
  battle->RemainArtifactCnt = tiles_.Count([](const Ref<Tile>& tile) { return tile->ArtifactID >= 0; });
  return battle;
}

Ref<GuildBattleState> GuildBattleMatch::Project(int side) const {
  const Ref<GuildBattleState> battle = Common();
  const GuildBattleSetup::Side& own = setup_.sides[side];
  const GuildBattleSetup::Side& other = setup_.sides[1 - side];
  battle->guildId = own.guildId;
  battle->Score = scores_[side];
  battle->ArtifactIDs = artifacts_[side];
  battle->otherGuildLevel = other.level;
  battle->otherGuildMark = other.mark;
  battle->otherGuildName = other.name;
  battle->otherGuildScore = scores_[1 - side];
  battle->otherBattleScore = other.battleScore;
  battle->textLogs = textLogs_[side];
  battle->killLogs = killLogs_;
  // A copy by way of the wire, which the room sends from on its own thread while the other guild's room goes on
  // changing the match.
  RoomStateSync copy(New<GuildBattleState>());
  copy.ApplyFull(RoomSchema::Encode(*battle));
  return copy.As<GuildBattleState>();
}

GuildBattleOutcome GuildBattleMatch::Outcome() const {
  GuildBattleOutcome outcome;
  outcome.matchId = setup_.matchId;
  outcome.winner = winner_;
  for (int side = 0; side < 2; ++side) outcome.scores.Set(setup_.sides[side].guildId, scores_[side]);
  // Either side's projection would do, as both carry the players of both guilds; it is used here
  // for its copied records, which later changes to the match do not touch.
  const Ref<GuildBattleState> copy = Project(0);
  for (const Ref<GuildPlayerState>& player : copy->players.Values()) outcome.players.Add(player);
  return outcome;
}
