#include "server/calls/raid_rules.h"

#include "data/master/master_monster.h"
#include "data/master/master_raid.h"
#include "server/calls/cloud_call.h"
#include "server/calls/raid_store.h"
#include "server/calls/server_day.h"

namespace {

constexpr const char* kBoxDayNote = "RaidRankBoxDay";

}  // namespace

namespace RaidRules {

Ref<MasterRaid> LevelRow(int level) {
  return FindRow(MasterTable::Instance().MasterRaid,
                 [&](const MasterRaid& row) { return row.Enabled && row.Level == level; });
}

std::string GemOf(const MasterMonster& boss) { return boss.Element + "Gem"; }

void AddLevel(Dict& history, int bossID, int level) {
  const std::string key = std::to_string(bossID);
  List<int> levels = history.GetOr(key).IsList() ? history[key].To<List<int>>() : List<int>();
  if (!levels.Contains(level)) levels.Add(level);
  history.Set(key, levels);
}

void OpenTheDay(CloudCall& call) {
  if (TurnTheDay(call.notes(), kBoxDayNote, call.now)) call.user()->TakenRaidRankBoxCount = 0;
}

Dict DetailReply(RaidStore& store, const UserRaid& raid, const std::string& playerId) {
  Dict reply{{"RaidInfo", Value(Ref<UserRaid>(const_cast<UserRaid*>(&raid)))},
             {"RaidRecords", store.ShownRecords(raid.objectId)}};
  if (const Ref<UserRaidRecord> mine = store.RecordOf(raid.objectId, playerId)) {
    reply.Set("MyRecord", RaidStore::Shown(*mine));
  }
  return reply;
}

void SetAll(Dict& reply, const Dict& values) {
  for (const auto& [key, value] : values) reply.Set(key, value);
}

}  // namespace RaidRules
