#pragma once

#include "data/player/guild_battle_records.h"

class CloudCall;
class GameService;
struct GuildBattleOutcome;
struct GuildBattleSetup;
struct Tile;

// The weekly guild battle in the store. A guild's master (or whoever the permission names) chooses a battle time of
// the week; the guild is matched at once with a guild that waits for the same time, or else with a house guild of bots,
// whose place a guild that asks for that time later, before the battle, takes. The match record is one row that both
// guilds' records copy; its rooms open when the first member comes, and their outcome is written back once.
namespace GuildBattleWeek {

constexpr int kHouseMembers = 5;

// Takes the guild's choice of a time, or its change, and matches it; refused as the entry screen's texts.
void Request(CloudCall& call, GuildInfo& guild, int timeId);

Ref<GuildBattleMatchRecord> Find(CloudCall& call, const std::string& matchId);           // null when there is none
List<Ref<GuildBattleMatchRecord>> OfGuild(CloudCall& call, const std::string& guildId);  // newest first
// The record as the guild's members read it: with the other guilds as `OpponentGuildInfos`.
Value Shown(CloudCall& call, const GuildBattleMatchRecord& record, const std::string& guildId);

// What the match's rooms are made of: its guilds, their members and their times.
GuildBattleSetup SetupOf(CloudCall& call, const GuildBattleMatchRecord& record);

// Writes a decided match: the result into the record and both guilds, the guilds' scores and money, and each
// member's reward for their contribution by mail. Gives the record as the rooms send it. On the backend's thread.
Value Record(GameService& service, const GuildBattleSetup& setup, const GuildBattleOutcome& outcome);

// Opens the rooms of every match whose battle has begun by `now` and that is not decided, through the service's
// `openGuildBattle`, whether or not a member has come: its house guild plays, and its rooms decide it at its end, or at
// once when that has passed. On the backend's thread.
void OpenBegun(GameService& service, DateTime now);

// The seed of a tile's battle for the caller with that deck and the guild's artifacts; empty when the tile has no
// stage. The battle draws its stage itself by the tile's seed, as the tile's panel does, and scales it by the tile's
// deltas.
Dict DealTileBattle(CloudCall& call, int deck, const Tile& tile, const List<int>& artifacts);

}  // namespace GuildBattleWeek
