/*
 * Holds the small rules that the raid calls share: finding a level's row, keeping a boss's cleared
 * levels, restarting the day's box count and building the reply for one raid. The rest serves the
 * season rankings: RankType names a boss's ranking, BoardName puts it under its season, and
 * TellClosedSeasons reads those boards to post first places to the news feed. What must last
 * between calls sits in the player's notes, the player's record and the feed.
 */
#include "server/calls/raid_rules.h"

#include "data/master/master_monster.h"
#include "data/master/master_raid.h"
#include "server/calls/cloud_call.h"
#include "server/calls/news_feed.h"
#include "server/calls/raid_store.h"
#include "server/calls/rankings.h"
#include "server/calls/server_day.h"
#include "server/players/player_store.h"

namespace {

constexpr const char* kBoxDayNote = "RaidRankBoxDay";

}  // namespace

namespace RaidRules {

Ref<MasterRaid> LevelRow(int level) {
  return FindRow(MasterTable::Instance().MasterRaid,
                 [&](const MasterRaid& row) { return row.Enabled && row.Level == level; });
}

std::string GemOf(const MasterMonster& boss) { return boss.Element + "Gem"; }

// The history is keyed by the boss's ID as text, and a missing or non-list value starts as an
// empty list. With levels [1, 2], adding 2 changes nothing and adding 3 gives [1, 2, 3].
void AddLevel(Dict& history, int bossID, int level) {
  const std::string key = std::to_string(bossID);
  List<int> levels = history.GetOr(key).IsList() ? history[key].To<List<int>>() : List<int>();
  if (!levels.Contains(level)) levels.Add(level);
  history.Set(key, levels);
}

void OpenTheDay(CloudCall& call) {
  // The count restarts only when TurnTheDay answers true for this note, so call this before
  // reading or raising the count.
  if (TurnTheDay(call.notes(), kBoxDayNote, call.now)) call.user()->TakenRaidRankBoxCount = 0;
}

Dict DetailReply(RaidStore& store, const UserRaid& raid, const std::string& playerId) {
  Dict reply{{"RaidInfo", Value(Ref<UserRaid>(const_cast<UserRaid*>(&raid)))},
             {"RaidRecords", store.ShownRecords(raid.objectId)}};
  // A player who has not fought this raid gets a reply without the "MyRecord" key, not an empty
  // record.
  if (const Ref<UserRaidRecord> mine = store.RecordOf(raid.objectId, playerId)) {
    reply.Set("MyRecord", RaidStore::Shown(*mine));
  }
  return reply;
}

void SetAll(Dict& reply, const Dict& values) {
  for (const auto& [key, value] : values) reply.Set(key, value);
}

std::string RankType(int bossID) { return Format("DamageTo{0}", bossID); }
// Season 3 and boss 12 give "Raid:3:DamageTo12".
std::string BoardName(int season, int bossID) { return Format("Raid:{0}:{1}", season, RankType(bossID)); }

Dict ShownRank(const RankEntry& entry) {
  Dict shown = entry.record;
  // The removal works on a copy, so the board's stored record keeps its raid record ID.
  shown.Remove("RaidRecordID");
  shown.Set("Rank", entry.rank);
  return shown;
}

void TellClosedSeasons(CloudCall& call) {
  NewsFeed feed(call.database());
  for (const Ref<MasterRaidSeason>& season : MasterTable::Instance().MasterRaidSeason) {
    if (!season || !season->Enabled) continue;
    const DateTime closed = season->CloseTime.ToServerTime();
    const std::string deed = Format("RaidRankResultPost:{0}", season->ID);
    // The deed carries the season's ID, so each season is told by itself, and one already told
    // costs no ranking reads.
    if (call.now < closed || feed.WasTold(deed)) continue;
    List<Value> firsts;
    std::string author;
    for (const int boss : season->BossMonsters) {
      const List<RankEntry> first = Ranking(call, BoardName(season->ID, boss)).Top(1);
      if (first.Empty()) continue;
      firsts.Add(ShownRank(first[0]));
      // The post's author is the first of them who still plays here.
      if (author.empty() && call.players().Exists(first[0].playerId)) author = first[0].playerId;
    }
    // A season that nobody fought has no first places to tell.
    if (author.empty()) continue;
    // A season skipped above for want of an author stays untold and is looked at again on the next
    // call.
    feed.PostOnce(deed, author, "RaidRankResultPost", ToJson(Dict{{"FirstRankDatas", firsts}}), true, closed);
  }
}

}  // namespace RaidRules
