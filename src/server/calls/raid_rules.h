#pragma once

#include "base/base.h"

class CloudCall;
class RaidStore;
struct MasterMonster;
struct MasterRaid;
struct UserRaid;
struct RankEntry;

// What the raids' calls share: the levels' rows, the day of the rank boxes and the raid's page as a reply.
namespace RaidRules {

// The enabled row of a level, none where the table has none.
Ref<MasterRaid> LevelRow(int level);
// The gem of the boss's element, which its summoning takes and its boxes hold.
std::string GemOf(const MasterMonster& boss);
// Adds the level to the boss's levels in a clear history, once.
void AddLevel(Dict& history, int bossID, int level);
// The day's count of rank boxes starts afresh when the server's day turns.
void OpenTheDay(CloudCall& call);
// The raid, its records and the player's own, as the raid's page shows them.
Dict DetailReply(RaidStore& store, const UserRaid& raid, const std::string& playerId);
void SetAll(Dict& reply, const Dict& values);

// The ranking of a season's boss: every player's hardest hit on it.
std::string RankType(int bossID);
std::string BoardName(int season, int bossID);
// A record of that ranking as the rankings show it.
Dict ShownRank(const RankEntry& entry);
// Tells everyone the first places of every raid season that has closed since, once a season, with the time of its
// close: called before the feed is read and before a season's ranking is.
void TellClosedSeasons(CloudCall& call);

}  // namespace RaidRules
