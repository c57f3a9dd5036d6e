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

constexpr std::string_view kPlaying = "playingBy:";
constexpr std::string_view kConflict = "conflict:";

int GBInt(const std::string& key, int fallback) {
  const Value value = MasterTable::Instance().GetGBConstValue(key);
  return value.IsNumber() ? value.To<int>() : fallback;
}

List<int> BossTimes() {
  const Value times = MasterTable::Instance().GetGBConstValue("BossAppearTimes");
  List<int> minutes;
  if (times.IsList()) {
    for (const Value& entry : times.AsList()) minutes.Add(entry.To<int>());
  }
  return minutes;
}

int64_t Millis(DateTime date) { return static_cast<int64_t>((date - DateTime::UnixEpoch()).TotalMilliseconds()); }

// A small generator of the map's own, so that a match's map follows from its seed alone.
struct MapRandom {
  uint64_t state;
  int Below(int bound) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return bound <= 0 ? 0 : static_cast<int>((state >> 33) % static_cast<uint64_t>(bound));
  }
};

}  // namespace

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
  MapRandom random{static_cast<uint64_t>(setup_.mapSeed) * 2654435761ULL + 1};
  const MasterTable& tables = MasterTable::Instance();
  const List<Ref<MasterGuildBattleTile>> kinds =
      tables.MasterGuildBattleTile.Where([](const Ref<MasterGuildBattleTile>& row) { return row && row->Occupiable; });
  const Ref<MasterGuildBattleTile> ground =
      tables.MasterGuildBattleTile.Empty() ? nullptr : tables.MasterGuildBattleTile[0];
  const auto starts = List<std::array<int, 3>>{{-1, 2, -1}, {1, -2, 1}};
  for (int x = -kMapRadius; x <= kMapRadius; ++x) {
    for (int y = -kMapRadius; y <= kMapRadius; ++y) {
      const int z = -x - y;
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
      const int fromCentre = (std::abs(x) + std::abs(y) + std::abs(z)) / 2;
      tile->DistFromCenter = fromCentre;
      tile->type = fromCentre == 0 ? "MiddleBossBattle" : "NormalBattle";
      tile->Point = fromCentre == 0 ? 3 : fromCentre == 1 ? 2 : 1;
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
    const int at = random.Below(plain.Count());
    plain[at]->ArtifactID = hidden[random.Below(hidden.Count())]->ID;
    plain.RemoveAt(at);
  }
  UpdateReach();
}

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

bool GuildBattleMatch::Running(DateTime now) const {
  return winner_.empty() && now >= setup_.start && now < setup_.end;
}

int GuildBattleMatch::ActionsLeft(const GuildPlayerState& player, DateTime now) const {
  return ActionCount(*Common(), player, now);
}

void GuildBattleMatch::DiscardOverflow(GuildPlayerState& player, DateTime now) const {
  if (player.IsGuest) return;
  const int most = GBInt("MaxActionCount", 10);
  const int unbounded =
      ActionCount(setup_.start, RegenEnd(setup_.end), GBInt("StartActionCount", 3), std::numeric_limits<int>::max(),
                  player.UsedActionCount, player.DiscardedActionCount, GBInt("RecoverActionCountSec", 600), now);
  if (unbounded > most) player.DiscardedActionCount += unbounded - most;
}

// A token bucket: `capacity` at once, and then `perSecond`.
bool GuildBattleMatch::TakeToken(const std::string& key, double capacity, double perSecond, DateTime now) {
  if (!buckets_.Contains(key)) buckets_.Set(key, Bucket{capacity, now});
  Bucket& bucket = buckets_[key];
  bucket.tokens = std::min(capacity, bucket.tokens + (now - bucket.last).TotalSeconds() * perSecond);
  bucket.last = now;
  if (bucket.tokens < 1) return false;
  bucket.tokens -= 1;
  return true;
}

void GuildBattleMatch::Enter(const std::string& playerId, const std::string& guildId, DateTime now) {
  const int side = SideOf(guildId);
  if (side < 0) throw ArgumentError("Not a guild of this battle");
  if (const Ref<GuildPlayerState> known = Player(playerId)) {
    known->online = true;
    return;
  }
  const auto player = New<GuildPlayerState>();
  player->objectId = playerId;
  player->guildId = guildId;
  player->nickname = playerId;
  player->status = "idle";
  player->online = true;
  player->IsGuest = true;
  for (const GuildBattleSetup::Member& member : setup_.sides[side].members) {
    if (member.id != playerId) continue;
    player->nickname = member.nickname;
    player->level = member.level;
    player->GuildRole = member.role;
    player->IsGuest = false;
  }
  players_.Set(playerId, player);
  sideOf_.Set(playerId, side);
  SystemLog(side, "GB_LOG_MEMBER_ENTERED", playerId, now);
}

void GuildBattleMatch::Leave(const std::string& playerId, bool forGood, DateTime now) {
  const Ref<GuildPlayerState> player = Player(playerId);
  if (!player) return;
  player->online = false;
  if (!forGood || !player->status.starts_with("playing:")) return;
  const Ref<Tile> tile = FindTile(player->status.substr(std::string_view("playing:").size()));
  // A duel is decided in its own room, which knows who has gone.
  if (!tile || tile->status != std::string(kPlaying) + playerId) return;
  seeds_.Remove(playerId);
  player->battleData.clear();
  Die(*player, now);
  FreeTile(*tile, now, false);
}

std::string GuildBattleMatch::RegisterDeck(const std::string& playerId, int index) {
  const Ref<GuildPlayerState> player = Player(playerId);
  if (!player || player->IsGuest) return "GB_NOT_A_FIGHTER";
  if (player->battleSettingIndex >= 0) return "GB_DECK_ALREADY_REGISTERED";
  if (index < 0 || index >= 20) return "INVALID_DECK";
  player->battleSettingIndex = index;
  return "";
}

GuildBattleMatch::Attack GuildBattleMatch::StartAttack(const std::string& playerId, const std::string& tileId,
                                                       DateTime now) {
  const Ref<GuildPlayerState> player = Player(playerId);
  if (!player || player->IsGuest) return {"GB_NOT_A_FIGHTER"};
  if (!Running(now)) return {"Already_GulidBattle_Finished"};
  if (!TakeToken("move:" + playerId, 4, 1, now)) return {"GB_TOO_FAST"};
  if (player->battleSettingIndex < 0) return {"GB_NO_DECK"};
  if (!IsAlive(*player, now)) return {"GB_DEAD"};
  if (player->status.starts_with("playing")) return {"GB_ALREADY_FIGHTING"};
  const Ref<Tile> tile = FindTile(tileId);
  if (!tile) return {"GB_NO_SUCH_TILE"};
  const Ref<GuildBattleState> battle = Common();
  if (!InReach(*battle, *tile, player->guildId, now)) return {"GB_OUT_OF_REACH"};
  const int price = AttackPrice(*tile, player->guildId);
  DiscardOverflow(*player, now);
  if (ActionsLeft(*player, now) < price) return {"SHORTAGE_ACTIONCOUNT"};

  Attack attack;
  const auto standing = New<TilePlayerState>();
  standing->objectId = playerId;
  standing->guildId = player->guildId;
  standing->nickname = player->nickname;
  standing->level = player->level;
  for (const GuildBattleSetup::Member& member : setup_.sides[sideOf_[playerId]].members) {
    if (member.id == playerId) {
      standing->RepCardMID = member.repCard;
      standing->RepCardLevel = member.repCardLevel;
      standing->RepCardTRLevel = member.repCardTrLevel;
      standing->RepCardGrade = member.repCardGrade;
      standing->RepCardTRGrade = member.repCardTrGrade;
      standing->RepCardIsTr = member.repCardIsTr;
    }
  }
  if (StatusEnterable(*battle, *tile)) {
    if (tile->status != "idle") FreeTile(*tile, now, false);  // its fighter has left the room
    tile->status = std::string(kPlaying) + playerId;
  } else if (tile->status.starts_with(kPlaying)) {
    const std::string defender = tile->status.substr(kPlaying.size());
    const Ref<GuildPlayerState> other = Player(defender);
    if (!other || other->guildId == player->guildId) return {"GB_ALLY_FIGHTING"};
    tile->status = std::string(kConflict) + defender + "," + playerId;
    attack.duel = true;
    attack.opponent = defender;
    seeds_.Remove(defender);  // the defender's tile battle gives way to the duel
    other->battleData.clear();
  } else {
    return {"GB_TILE_BUSY"};
  }
  Spend(*player, price);
  attackPrices_.Set(playerId, price);
  tile->players.Add(standing);
  tile->userActions.Clear();
  if (!tile->EnteredGuildIDs.Contains(player->guildId)) tile->EnteredGuildIDs.Add(player->guildId);
  player->status = "playing:" + tile->objectId;
  player->battleData.clear();
  fightSince_.Set(tile->objectId, now);
  NoteAction(playerId, "Attack", *tile);
  return attack;
}

bool GuildBattleMatch::Dealt(const std::string& playerId, const std::string& tileId, const std::string& battleData,
                             bool duel) {
  const Ref<GuildPlayerState> player = Player(playerId);
  const Ref<Tile> tile = FindTile(tileId);
  if (!player || !tile) return false;
  const bool onTile = Text::Contains(tile->status, playerId);
  // The store may answer for a tile battle only once another guild's fighter has come onto the tile: the duel has
  // taken the fight over, and the late seed, or its refusal, must not stand in for the duel's room.
  if (!duel && onTile && tile->status.starts_with(kConflict)) return false;
  if (battleData.empty()) {
    // A duel called off frees its tile with the first of its two players; the other still stands ready on it.
    if (!onTile && player->status != "playing:" + tileId) return false;  // the fight ended before it was dealt
    // What the attack cost, which the tile, a duel's now, no longer tells.
    const int* price = attackPrices_.Find(playerId);
    player->UsedActionCount = std::max(0, player->UsedActionCount - (price ? *price : 0));
    attackPrices_.Remove(playerId);
    player->status = "idle";
    player->battleData.clear();
    if (onTile) FreeTile(*tile, {}, false);
    return true;
  }
  if (!onTile) return false;  // the fight ended before it was dealt
  player->battleData = battleData;
  if (tile->status.starts_with(kPlaying)) {
    seeds_.Set(playerId, battleData);
    for (const Ref<TilePlayerState>& standing : tile->players) {
      if (standing->objectId == playerId) standing->battleData = battleData;
    }
  }
  return true;
}

std::string GuildBattleMatch::ForceSecure(const std::string& playerId, const std::string& tileId, DateTime now) {
  const Ref<GuildPlayerState> player = Player(playerId);
  if (!player || player->IsGuest) return "GB_NOT_A_FIGHTER";
  if (!Running(now)) return "Already_GulidBattle_Finished";
  if (!TakeToken("move:" + playerId, 4, 1, now)) return "GB_TOO_FAST";
  if (player->battleSettingIndex < 0) return "GB_NO_DECK";
  if (!IsAlive(*player, now)) return "GB_DEAD";
  if (player->status.starts_with("playing")) return "GB_ALREADY_FIGHTING";
  const Ref<Tile> tile = FindTile(tileId);
  if (!tile) return "GB_NO_SUCH_TILE";
  if (tile->type != "NormalBattle" || tile->status != "idle" || tile->owner.empty() || tile->owner == player->guildId)
    return "GB_CANNOT_FORCE_SECURE";
  const int price = GBInt("ForceSecureTileActionCount", 3);
  if (price < 1) return "GB_CANNOT_FORCE_SECURE";
  if (!InReach(*Common(), *tile, player->guildId, now)) return "GB_OUT_OF_REACH";
  DiscardOverflow(*player, now);
  if (ActionsLeft(*player, now) < price) return "SHORTAGE_ACTIONCOUNT";
  Spend(*player, price);
  Capture(*tile, sideOf_[playerId], player.Get(), now);
  NoteAction(playerId, "ForceSecureTile", *tile);
  return "";
}

void GuildBattleMatch::NoteAction(const std::string& playerId, const std::string& type, const Tile& tile) {
  const auto action = New<GuildUserAction>();
  action->actor = playerId;
  action->type = type;
  action->xPos = tile.x;
  action->yPos = tile.y;
  action->zPos = tile.z;
  action->tileId = tile.objectId;
  if (setup_.sides[sideOf_[playerId]].house) action->botId = playerId;
  userActions_.Add(action);
}

std::string GuildBattleMatch::ReportActions(const std::string& playerId, const Value& actions) {
  const Ref<GuildPlayerState> player = Player(playerId);
  if (!player || !player->status.starts_with("playing:")) return "GB_NOT_FIGHTING";
  const Ref<Tile> tile = FindTile(player->status.substr(std::string_view("playing:").size()));
  if (!tile || tile->status != std::string(kPlaying) + playerId || !actions.IsList()) return "GB_NOT_FIGHTING";
  if (actions.AsList().Count() > kLongestLog) return "INVALID_BATTLE_INFO";
  List<Ref<UserActionPvp>> log;
  for (const Value& entry : actions.AsList()) {
    if (!entry.IsMap()) return "INVALID_BATTLE_INFO";
    log.Add(Util::RecordFrom<UserActionPvp>(entry));
  }
  tile->userActions = std::move(log);
  return "";
}

std::string GuildBattleMatch::EndTileBattle(const std::string& playerId, bool won, DateTime now) {
  const Ref<GuildPlayerState> player = Player(playerId);
  if (!player || !player->status.starts_with("playing:") || !seeds_.Contains(playerId)) return "GB_NOT_FIGHTING";
  const Ref<Tile> tile = FindTile(player->status.substr(std::string_view("playing:").size()));
  if (!tile || tile->status != std::string(kPlaying) + playerId) return "GB_NOT_FIGHTING";
  const auto seed = ParseJson(seeds_[playerId]);
  seeds_.Remove(playerId);
  player->battleData.clear();
  player->status = "idle";
  if (!won) {
    Die(*player, now);
    FreeTile(*tile, now, false);
    return "";
  }
  const int side = sideOf_[playerId];
  const int found = seed.IsMap() && seed.Get("FoundArtifact").IsNumber() ? seed.Get("FoundArtifact").To<int>() : -1;
  if (found >= 0) {
    artifacts_[side].Add(found);
    player->TakeArtifactCount += 1;
    SystemLog(side, "GB_LOG_ARTIFACT_FOUND," + Format("Artifact:{0}", found), playerId, now);
    // Both guilds hear of it: the finder's has it from now on, and the other knows what it faces.
    news_.Add(
        {"SystemCommand",
         Dict{{"command", "Toast_Artifact"},
              {"data", Dict{{"Msg", "Toast_GetGuildBattleArtifact"}, {"PlayerID", playerId}, {"ArtifactID", found}}}}});
  }
  player->TileClearCount += 1;
  if (!tile->owner.empty() && tile->owner != player->guildId) player->OtherGuildTileClearCount += 1;
  if (tile->owner == player->guildId) player->DefenceTileCount += 1;
  if (tile->type == "BossBattle") {
    tile->type = "MiddleBossBattle";
    tile->Point = 3;
  }
  tile->ArtifactID = -1;
  Capture(*tile, side, player.Get(), now);
  return "";
}

void GuildBattleMatch::EndDuel(const std::string& winner, const std::string& loser, DateTime now) {
  const Ref<GuildPlayerState> won = Player(winner);
  const Ref<GuildPlayerState> lost = Player(loser);
  const Ref<Tile> tile = tiles_.Find([&](const Ref<Tile>& candidate) {
    return candidate->status.starts_with(kConflict) && Text::Contains(candidate->status, winner) &&
           (loser.empty() || Text::Contains(candidate->status, loser));
  });
  if (!tile) return;
  for (const Ref<TilePlayerState>& standing : tile->players) {
    if (const Ref<GuildPlayerState> fighter = Player(standing->objectId)) {
      fighter->status = "idle";
      fighter->battleData.clear();
      fighter->PvPCount += 1;
    }
  }
  if (won) {
    won->PvPWin += 1;
    won->PvPStraightWin += 1;
    won->PvPStraightWinMax = std::max(won->PvPStraightWinMax, won->PvPStraightWin);
    won->ContributionPoint += 5;
  }
  if (lost) {
    lost->PvPLose += 1;
    lost->PvPStraightWin = 0;
    Die(*lost, now);
  }
  if (won && lost) {
    const auto kill = New<KillLog>();
    kill->Killer = won->nickname;
    kill->KillerGuildId = won->guildId;
    kill->DieUser = lost->nickname;
    kill->timeStamp = Millis(now);
    killLogs_.Add(kill);
  }
  tile->PvPURL.clear();
  if (won) {
    Capture(*tile, sideOf_[winner], won.Get(), now);
  } else {
    FreeTile(*tile, now, false);
  }
}

std::string GuildBattleMatch::Ping(const std::string& playerId, const std::string& tileId, const std::string& pingType,
                                   DateTime now) {
  const Ref<GuildPlayerState> player = Player(playerId);
  if (!player || player->IsGuest) return "GB_NOT_A_FIGHTER";
  if (!winner_.empty()) return "Already_GulidBattle_Finished";
  if (!TakeToken("ping:" + playerId, 3, 1 / 1.5, now)) return "GB_TOO_FAST";
  if (!IsAlive(*player, now)) return "GB_DEAD";
  if (pingType != "Warning" && pingType != "Help") return "GB_NO_SUCH_PING";
  const Ref<Tile> tile = FindTile(tileId);
  if (!tile || !tile->Occupiable || tile->type == "StartingPoint") return "GB_NO_SUCH_TILE";
  return "";
}

std::string GuildBattleMatch::Chat(const std::string& playerId, const std::string& text, DateTime now) {
  const Ref<GuildPlayerState> player = Player(playerId);
  if (!player) return "GB_NOT_A_FIGHTER";
  if (Text::Trim(text).empty() || text.size() > kLongestChat) return "GB_CHAT_REFUSED";
  if (!TakeToken("chat:" + playerId, 5, 0.5, now)) return "GB_TOO_FAST";
  const auto line = New<TextLog>();
  line->type = "UserChat";
  line->from = playerId;
  line->value = text;
  line->timeStamp = Millis(now);
  textLogs_[sideOf_[playerId]].Add(line);
  return "";
}

void GuildBattleMatch::Capture(Tile& tile, int side, GuildPlayerState* by, DateTime now) {
  const std::string guild = setup_.sides[side].guildId;
  const bool fromOther = !tile.owner.empty() && tile.owner != guild;
  if (tile.owner != guild) scores_[side] += tile.Point;
  if (fromOther) {
    const int other = 1 - side;
    scores_[other] = std::max(0, scores_[other] - tile.Point);
  }
  if (by && tile.owner != guild) by->ContributionPoint += tile.Point * 10;
  tile.owner = guild;
  if (!tile.EnteredGuildIDs.Contains(guild)) tile.EnteredGuildIDs.Add(guild);
  FreeTile(tile, now, true);
  UpdateReach();
  if (by) SystemLog(side, "GB_LOG_TILE_TAKEN", by->objectId, now);
}

void GuildBattleMatch::FreeTile(Tile& tile, DateTime now, bool lock) {
  tile.status = "idle";
  tile.players.Clear();
  tile.userActions.Clear();
  tile.PvPURL.clear();
  tile.EnterableDate = lock ? DateText(now.AddSeconds(kLockSeconds)) : "";
  fightSince_.Remove(tile.objectId);
}

void GuildBattleMatch::Die(GuildPlayerState& player, DateTime now) {
  player.status = "die";
  player.reviveTime = DateText(now.AddSeconds(kReviveSeconds));
}

// A guild reaches what its own tiles join to its starting point.
void GuildBattleMatch::UpdateReach() {
  for (const Ref<Tile>& tile : tiles_) tile->Reachable = false;
  List<Ref<Tile>> frontier = tiles_.Where([](const Ref<Tile>& tile) { return tile->type == "StartingPoint"; });
  for (const Ref<Tile>& start : frontier) start->Reachable = true;
  while (!frontier.Empty()) {
    const Ref<Tile> from = frontier[frontier.Count() - 1];
    frontier.RemoveAt(frontier.Count() - 1);
    for (const Ref<Tile>& next : tiles_) {
      if (next->Reachable || next->owner.empty() || next->owner != from->owner || Distance(*next, *from) != 1) continue;
      next->Reachable = true;
      frontier.Add(next);
    }
  }
}

void GuildBattleMatch::SystemLog(int side, const std::string& key, const std::string& from, DateTime now) {
  const auto line = New<TextLog>();
  line->type = "System";
  line->from = from;
  line->value = key;
  line->timeStamp = Millis(now);
  textLogs_[side].Add(line);
}

bool GuildBattleMatch::Tick(DateTime now) {
  if (!winner_.empty()) return false;
  for (const Ref<GuildPlayerState>& player : players_.Values()) {
    DiscardOverflow(*player, now);
    if (player->status == "die" && IsAlive(*player, now)) {
      player->status = "idle";
      player->reviveTime.clear();
    }
  }
  for (const Ref<Tile>& tile : tiles_) {
    const DateTime* since = fightSince_.Find(tile->objectId);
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
    if (now >= appears && centre->status == "idle") {
      bossAppearCnt_ += 1;
      centre->type = "BossBattle";
      centre->Point = 5;
      centre->owner.clear();
      centre->bossAppear = 0;
      UpdateReach();
      for (int side = 0; side < 2; ++side) SystemLog(side, "GB_LOG_BOSS_APPEARED", "", now);
    } else if (now >= appears.AddMinutes(-kBossAnnounceMinutes) && now < appears) {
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
  winner_ = scores_[0] > scores_[1] ? first : scores_[1] > scores_[0] ? second : first + "," + second;
  for (const Ref<Tile>& tile : tiles_) {
    if (tile->status != "idle") FreeTile(*tile, setup_.end, false);
  }
  for (const Ref<GuildPlayerState>& player : players_.Values()) {
    if (player->status.starts_with("playing")) player->status = "idle";
    player->battleData.clear();
  }
  seeds_.Clear();
}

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
  const Ref<GuildBattleState> copy = Project(0);
  for (const Ref<GuildPlayerState>& player : copy->players.Values()) outcome.players.Add(player);
  return outcome;
}
