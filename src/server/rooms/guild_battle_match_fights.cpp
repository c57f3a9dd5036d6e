// The fights of a guild battle: attacks on tiles, the tile battles and duels they start, and what each one's end
// changes on the map.
#include "base/json.h"
#include "core/record_copy.h"
#include "core/rooms/room_schema.h"
#include "data/master/master_artifact.h"
#include "data/master/master_guild_battle.h"
#include "data/master/master_table.h"
#include "data/player/guild_battle_rules.h"
#include "server/rooms/guild_battle_match.h"

namespace {

using namespace GuildBattleRules;

}  // namespace

// A negative `battleSettingIndex` means that no deck is chosen yet. The first accepted index, 0 to
// 19, stands for the match: a second call is refused even with the same index. StartAttack and
// ForceSecure both refuse a player without one.
std::string GuildBattleMatch::RegisterDeck(const std::string& playerId, int index) {
  const Ref<GuildPlayerState> player = Player(playerId);
  if (!player || player->IsGuest) return "GB_NOT_A_FIGHTER";
  if (player->battleSettingIndex >= 0) return "GB_DECK_ALREADY_REGISTERED";
  if (index < 0 || index >= 20) return "INVALID_DECK";
  player->battleSettingIndex = index;
  return "";
}

// Each check that can refuse comes before the price is spent, so a refused attack costs nothing.
// An accepted one takes the tile at once, but there is nothing to fight yet: the seed or the
// duel's room comes later through Dealt.
GuildBattleMatch::Attack GuildBattleMatch::StartAttack(const std::string& playerId, const std::string& tileId,
                                                       DateTime now) {
  const Ref<GuildPlayerState> player = Player(playerId);
  if (!player || player->IsGuest) return {"GB_NOT_A_FIGHTER"};
  if (!Running(now)) return {"Already_GulidBattle_Finished"};
  if (player->battleSettingIndex < 0) return {"GB_NO_DECK"};
  if (!IsAlive(*player, now)) return {"GB_DEAD"};
  // One fight at a time: `seeds_` and `attackPrices_` hold a single entry for a player, which a
  // second attack would overwrite.
  if (player->status.starts_with("playing")) return {"GB_ALREADY_FIGHTING"};
  const Ref<Tile> tile = FindTile(tileId);
  if (!tile) return {"GB_NO_SUCH_TILE"};
  const Ref<GuildBattleState> battle = Common();
  if (!InReach(*battle, *tile, player->guildId, now)) return {"GB_OUT_OF_REACH"};
  const int price = AttackPrice(*tile, player->guildId);
  // The surplus has to go before the price is paid, or it would pay part of it. Were the maximum
  // 10 and 12 had built up, a price of 3 must leave 7, not 9.
  DiscardOverflow(*player, now);
  if (ActionsLeft(*player, now) < price) return {"SHORTAGE_ACTIONCOUNT"};

  Attack attack;
  const auto standing = New<TilePlayerState>();
  standing->objectId = playerId;
  standing->guildId = player->guildId;
  standing->nickname = player->nickname;
  standing->level = player->level;
  // The card comes from the setup's member list, as the backend sent it; for a player not listed
  // there the card fields keep their defaults.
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
  if (EnterableTile(*battle, *tile)) {
    if (tile->status != "idle") FreeTile(*tile, now, false);  // its fighter has left the room
    tile->status = std::string(kPlaying) + playerId;
  } else if (tile->status.starts_with(kPlaying)) {
    // The tile's status itself names its fighters. With p1 of the other guild on it,
    // "playingBy:p1" becomes "conflict:p1,p2" when p2 attacks, the defender first.
    const std::string defender = tile->status.substr(kPlaying.size());
    const Ref<GuildPlayerState> other = Player(defender);
    if (!other || other->guildId == player->guildId) return {"GB_ALLY_FIGHTING"};
    tile->status = std::string(kConflict) + defender + "," + playerId;
    attack.duel = true;
    attack.opponent = defender;
    // Without a seed EndTileBattle refuses the defender, so a late end of the old battle cannot
    // decide the tile. The defender's own status stays "playing:" and the tile's id, which keeps
    // them bound to the duel.
    seeds_.Remove(defender);  // the defender's tile battle gives way to the duel
    other->battleData.clear();
  } else {
    return {"GB_TILE_BUSY"};
  }
  Spend(*player, price);
  attackPrices_.Set(playerId, price);
  // In a duel the defender's entry is still in the list, so it now holds both fighters; EndDuel
  // walks it to release them.
  tile->players.Add(standing);
  tile->userActions.Clear();
  if (!tile->EnteredGuildIDs.Contains(player->guildId)) tile->EnteredGuildIDs.Add(player->guildId);
  // ReportActions and EndTileBattle cut the tile's id back out of this text, so its form must stay
  // the same here and there. The tile's own prefix is a different one, "playingBy:".
  player->status = "playing:" + tile->objectId;
  player->battleData.clear();
  // A duel starts the tile's fight time anew, in place of the defender's earlier start.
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
    // Gives back what was paid but never below zero used: 5 used at a price of 2 goes back to 3,
    // and 1 used goes to 0. The price is then removed, so it is given back once.
    player->UsedActionCount = std::max(0, player->UsedActionCount - (price ? *price : 0));
    attackPrices_.Remove(playerId);
    player->status = "idle";
    player->battleData.clear();
    // The empty date is never read, as FreeTile uses `now` only when it locks the tile.
    if (onTile) FreeTile(*tile, {}, false);
    return true;
  }
  if (!onTile) return false;  // the fight ended before it was dealt
  player->battleData = battleData;
  // A duel's text goes to the player alone and not into `seeds_`, so EndTileBattle keeps refusing
  // duellists and EndDuel settles their fight.
  if (tile->status.starts_with(kPlaying)) {
    seeds_.Set(playerId, battleData);
    for (const Ref<TilePlayerState>& standing : tile->players) {
      if (standing->objectId == playerId) standing->battleData = battleData;
    }
  }
  return true;
}

// Takes a tile without a fight: the price is paid and the tile captured in the same call, with no
// seed and nothing to wait for. It works on an idle normal tile that the other guild owns; one
// without an owner has to be fought for.
std::string GuildBattleMatch::ForceSecure(const std::string& playerId, const std::string& tileId, DateTime now) {
  const Ref<GuildPlayerState> player = Player(playerId);
  if (!player || player->IsGuest) return "GB_NOT_A_FIGHTER";
  if (!Running(now)) return "Already_GulidBattle_Finished";
  if (player->battleSettingIndex < 0) return "GB_NO_DECK";
  if (!IsAlive(*player, now)) return "GB_DEAD";
  if (player->status.starts_with("playing")) return "GB_ALREADY_FIGHTING";
  const Ref<Tile> tile = FindTile(tileId);
  if (!tile) return "GB_NO_SUCH_TILE";
  if (tile->type != "NormalBattle" || tile->status != "idle" || tile->owner.empty() || tile->owner == player->guildId)
    return "GB_CANNOT_FORCE_SECURE";
  const int price = GBInt("ForceSecureTileActionCount", 3);
  // A table value below 1 closes this move instead of making it free; a negative price would even
  // hand actions out through Spend.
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
  // The exact match also shuts out duels, whose tile status begins with "conflict:".
  if (!tile || tile->status != std::string(kPlaying) + playerId || !actions.IsList()) return "GB_NOT_FIGHTING";
  // The log is built aside and swapped in whole, so a bad entry leaves the last good log on the
  // tile. Each report replaces the one before it and does not add to it.
  List<Ref<UserActionPvp>> log;
  for (const Value& entry : actions.AsList()) {
    if (!entry.IsMap()) return "INVALID_BATTLE_INFO";
    log.Add(Util::RecordFrom<UserActionPvp>(entry));
  }
  tile->userActions = std::move(log);
  return "";
}

// Needs a dealt seed, so an end sent before the deal is refused. Taking the seed out also makes a
// second end of the same battle fail here, and nothing is counted twice.
std::string GuildBattleMatch::EndTileBattle(const std::string& playerId, bool won, DateTime now) {
  const Ref<GuildPlayerState> player = Player(playerId);
  if (!player || !player->status.starts_with("playing:") || !seeds_.Contains(playerId)) return "GB_NOT_FIGHTING";
  const Ref<Tile> tile = FindTile(player->status.substr(std::string_view("playing:").size()));
  if (!tile || tile->status != std::string(kPlaying) + playerId) return "GB_NOT_FIGHTING";
  const auto seed = ParseJson(seeds_[playerId]);
  seeds_.Remove(playerId);
  player->battleData.clear();
  // Must come before Die, which sets the status to "die"; the other way round the loser would be
  // idle at once.
  player->status = "idle";
  if (!won) {
    Die(*player, now);
    FreeTile(*tile, now, false);
    return "";
  }
  const int side = sideOf_[playerId];
  // -1 stands for no find, so an artifact with id 0 counts as found.
  const int found = seed.IsMap() && seed.Get("FoundArtifact").IsNumber() ? seed.Get("FoundArtifact").To<int>() : -1;
  if (found >= 0) {
    artifacts_[side].Add(found);
    player->TakeArtifactCount += 1;
    // The log key carries its parameter after a comma: artifact 7 gives
    // "GB_LOG_ARTIFACT_FOUND,Artifact:7".
    SystemLog(side, "GB_LOG_ARTIFACT_FOUND," + Format("Artifact:{0}", found), playerId, now);
    // Both guilds hear of it: the finder's has it from now on, and the other knows what it faces.
    news_.Add(
        {"SystemCommand",
         Dict{{"command", "Toast_Artifact"},
              {"data", Dict{{"Msg", "Toast_GetGuildBattleArtifact"}, {"PlayerID", playerId}, {"ArtifactID", found}}}}});
  }
  // These counts read the owner from before the win, so they must stay ahead of Capture, which
  // overwrites it. A tile without an owner raises only the first.
  player->TileClearCount += 1;
  if (!tile->owner.empty() && tile->owner != player->guildId) player->OtherGuildTileClearCount += 1;
  if (tile->owner == player->guildId) player->DefenceTileCount += 1;
  // A beaten boss tile is worth 3 points from here on. As this precedes Capture, the win itself
  // scores those 3 too.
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
  // After the first verdict the tile is no longer in conflict, so the same verdict sent again
  // finds none and counts nothing.
  if (!tile) return;
  // Runs before CountDuel, whose Die must have the last word on the loser's status, and before the
  // tile is freed, which empties this list.
  for (const Ref<TilePlayerState>& standing : tile->players) {
    if (const Ref<GuildPlayerState> fighter = Player(standing->objectId)) {
      fighter->status = "idle";
      fighter->battleData.clear();
      fighter->PvPCount += 1;
    }
  }
  CountDuel(won.Get(), lost.Get(), now);
  tile->PvPURL.clear();
  if (won) {
    Capture(*tile, sideOf_[winner], won.Get(), now);
  } else {
    // With no winner among the players, the tile keeps its owner and opens again without a lock.
    FreeTile(*tile, now, false);
  }
}

// Either side may be null, and the other is still counted; the kill log needs both names. A third
// win in a row makes the streak and its maximum 3; a loss then sets the streak to 0 and leaves the
// maximum.
void GuildBattleMatch::CountDuel(GuildPlayerState* won, GuildPlayerState* lost, DateTime now) {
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
}

void GuildBattleMatch::CountDuelOfBefore(const std::string& winner, const std::string& loser, DateTime now) {
  // The duellists are members of the battle, who may not have come into the one made again yet.
  const auto member = [&](const std::string& id) -> Ref<GuildPlayerState> {
    if (const Ref<GuildPlayerState> known = Player(id)) return known;
    for (int side = 0; side < setup_.sides.Count(); ++side) {
      if (setup_.sides[side].members.Any([&](const GuildBattleSetup::Member& each) { return each.id == id; }))
        return MakePlayer(id, side);
    }
    return nullptr;
  };
  const Ref<GuildPlayerState> won = member(winner);
  const Ref<GuildPlayerState> lost = member(loser);
  if (!won && !lost) return;
  // CountDuel does not raise `PvPCount`; EndDuel does so from the tile's list, and here there is
  // no tile.
  for (const Ref<GuildPlayerState>& fighter : {won, lost}) {
    if (fighter) fighter->PvPCount += 1;
  }
  CountDuel(won.Get(), lost.Get(), now);
}

// Points move only when the owner changes. A tile of 3 points taken at 10 to 2 makes it 13 to 0,
// since a score stops at zero, and gives `by` 30 contribution. Winning one's own tile again scores
// nothing but still locks it. The owner is compared with the old value throughout, so it is set
// only afterwards.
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
  // Needs the new owner in place: the capture can open tiles to one guild and cut off others from
  // the other guild's start.
  UpdateReach();
  if (by) SystemLog(side, "GB_LOG_TILE_TAKEN", by->objectId, now);
}

// Clears the tile's side of a fight only. The owner stays, and the fighters' status, `battleData`
// and seeds are the caller's to reset.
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
  // Everything is worked out anew, because one lost tile can cut off a whole chain. If start, A
  // and B lie in a row and A falls, B keeps its owner but is no longer reachable.
  for (const Ref<Tile>& tile : tiles_) tile->Reachable = false;
  List<Ref<Tile>> frontier = tiles_.Where([](const Ref<Tile>& tile) { return tile->type == "StartingPoint"; });
  for (const Ref<Tile>& start : frontier) start->Reachable = true;
  while (!frontier.Empty()) {
    const Ref<Tile> from = frontier[frontier.Count() - 1];
    frontier.RemoveAt(frontier.Count() - 1);
    for (const Ref<Tile>& next : tiles_) {
      // Both guilds' starts are filled in the same pass; the owner test keeps them apart. Skipping
      // tiles already marked puts each in the frontier at most once, so the loop ends.
      if (next->Reachable || next->owner.empty() || next->owner != from->owner || Distance(*next, *from) != 1) continue;
      next->Reachable = true;
      frontier.Add(next);
    }
  }
}
