#pragma once

#include "data/player/guild_battle_records.h"

struct MasterGuildPvPReward;

// What a decided guild battle pays, read from the master rewards the same way by the server that pays and by the
// screens that show it.
namespace GuildBattleRewards {

// "Win", "Draw" or "Lose" for the guild: a winner joined by "," with others is a draw; an undecided match is lost.
std::string ResultWord(const std::string& winnerGuild, const std::string& guildId);

// The first row of that exact type, or none.
Ref<MasterGuildPvPReward> RowOfType(const std::string& type);
// The highest step of the result's contribution rewards that the points reach, or none.
Ref<MasterGuildPvPReward> ContributionStep(const std::string& resultWord, int contribution);
// The guild's money for the result: the full amount once its members together made GBMinTotalContributionPoint, a
// share of it below, rounded down.
int GuildMoney(const std::string& resultWord, int totalContribution);

// Places by score, highest first: each entry's place is the number of entries whose score is at least its own, so
// tied guilds share the lower place (30, 30, 10 are placed 2, 2, 3). Ties keep their order.
struct Placed {
  Ref<GBTileScore> score;
  int place = 0;
};
List<Placed> Places(const List<Ref<GBTileScore>>& scores);
// The place of the guild among the scores; 0 when it has none.
int PlaceOf(const List<Ref<GBTileScore>>& scores, const std::string& guildId);

// The guild's contribution: that of its players in the result.
int TotalContribution(const GuildBattleResultPacket& result, const std::string& guildId);

}  // namespace GuildBattleRewards
