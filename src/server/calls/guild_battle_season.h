#pragma once

#include "base/base.h"

class CloudCall;
struct GuildInfo;

// The end of a guild-battle season: the honour ranking as it stood is kept, and each guild's band of it pays once,
// its money to the guild and its rewards to every member by mail.
namespace GuildBattleSeasonEnd {

// Keeps the ranking of every season that has ended and is not kept yet. Called before a battle writes new scores, and
// before a season pays, so that a season is ranked by the scores it ended with.
void KeepStandings(CloudCall& call);

// The guild's place in the kept ranking of the season and the number of guilds ranked; 0 when it had no score.
std::pair<int, int> PlaceOf(CloudCall& call, int season, const std::string& guildId);

// Pays the guild's band of every ended season from its `RewardSeason` on, and moves `RewardSeason` past them.
void Pay(CloudCall& call, GuildInfo& guild);

}  // namespace GuildBattleSeasonEnd
