/*
 * Turns the backend's raid replies into cached entries keyed by id, and answers list and rank
 * queries from them. A raid list fills the player's map and the global one, a detail reply refines
 * a single entry and announces the change, and a friend list is kept by its owner. Entries are
 * made on first mention and updated in place, so a part that a reply leaves out keeps its earlier
 * value.
 */
#include "data/client/raid_cache.h"

#include "battle/model/card_info.h"
#include "core/radio_station.h"
#include "core/util.h"
#include "data/master/master_monster.h"
#include "data/master/master_raid.h"
#include "data/master/master_table.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"

namespace {

template <class Entry>
Ref<Entry> EntryOf(Map<std::string, Ref<Entry>>& cache, const std::string& key) {
  if (!cache.Contains(key)) cache.Add(key, New<Entry>());
  return cache[key];
}

// For a raid already cached only `raidInfo` is replaced: the records and the time stamp of its
// last detail reply stay.
void TakeRaids(const Dict& reply, std::string_view key, Map<std::string, Ref<RaidDetailInfo>>& cache) {
  if (!reply.Contains(key)) return;
  for (const Ref<UserRaid>& raid : reply[key].AsList().Select(Util::RecordFrom<UserRaid>)) {
    EntryOf(cache, raid->objectId)->raidInfo = raid;
  }
}

// An absent key keeps the old history, a map replaces it whole, and a value of another kind
// empties it.
void TakeHistory(const Value& clearInfo, std::string_view key, Dict& history) {
  if (clearInfo.Contains(key)) history = clearInfo[key].IsMap() ? clearInfo[key].AsMap() : Dict();
}

float Stamp() { return static_cast<float>(FrameClock::UnscaledNow()); }

}  // namespace

void RaidCache::ApplyRaidInfo(const Dict& reply, const Ref<UserInfo>& user) {
  TakeRaids(reply, "RaidList", raidDetailInfos);
  TakeRaids(reply, "GlobalRaidList", globalRaidDetailInfos);
  // A raid in both maps would appear twice in GetAllRaidList, so the player's entry wins. The loop
  // also covers raids cached by earlier replies, not just those in this one.
  for (const std::string& raidID : raidDetailInfos.Keys()) globalRaidDetailInfos.Remove(raidID);

  const Value clearInfo = reply.GetOr("RaidClearInfo");
  // The histories are written into `user`, so they are taken only when the reply names that same
  // user.
  if (!clearInfo.IsMap() || clearInfo.Get("UserObjectID").ToString() != user->objectId) return;
  TakeHistory(clearInfo, "RaidClearHistory", user->RaidClearHistory);
  TakeHistory(clearInfo, "RaidClearRewardHistory", user->RaidClearRewardHistory);
}

void RaidCache::ApplyRaidDetailInfo(const std::string& raidID, const Dict& reply) {
  const Ref<RaidDetailInfo> entry = EntryOf(raidDetailInfos, raidID);
  entry->timeStamp = Stamp();
  const Value* raid = reply.Find("RaidInfo");
  const Value* records = reply.Find("RaidRecords");
  const Value* ownRecord = reply.Find("MyRecord");
  if (raid) entry->raidInfo = Util::RecordFrom<UserRaid>(*raid);
  if (records) entry->records = records->AsList().Select(Util::RecordFrom<UserRaidRecord>);
  // Runs after the records are replaced, so the player's own record is merged into the new list
  // instead of vanishing with the old one.
  if (ownRecord) {
    const std::string me = RulesHost::Get().CurrentUser()->objectId;
    Ref<UserRaidRecord> own = entry->records.Find([&](const auto& record) { return record->GameUserObjectID == me; });
    // The list and `own` share the new record, so the copy below fills the listed one too.
    if (!own) entry->records.Add(own = New<UserRaidRecord>());
    Util::CopySameNameValues2(*ownRecord, *own);
  }
  if (raid || records || ownRecord) RadioStation::RaidInfoChanged(entry->raidInfo);
}

void RaidCache::ApplyRaidFriendlist(const std::string& ownerID, const Dict& reply) {
  const Ref<RaidUserFriendList> entry = EntryOf(raidFriendList, ownerID);
  entry->nickname = reply.GetOr("Nickname").ToString();
  entry->timeStamp = Stamp();
  // Without a list the friends known so far stay, though the nickname and the stamp are already
  // renewed.
  if (!reply.Contains("FriendList")) return;
  entry->friendList = reply["FriendList"].AsList().Select(Util::RecordFrom<UserBase>);
  for (const Ref<UserBase>& player : entry->friendList) {
    if (player->RepresentCard && player->RepresentCard->level() < 1) player->RepresentCard->SetLevel(1);
  }
}

List<Ref<RaidDetailInfo>> RaidCache::GetAllRaidList() const {
  List<Ref<RaidDetailInfo>> all = raidDetailInfos.Values();
  all.AddRange(globalRaidDetailInfos.Values());
  const MasterTable& tables = MasterTable::Instance();
  return all.Where([&](const Ref<RaidDetailInfo>& entry) {
    return FindByID(tables.MasterMonster, entry->raidInfo->MonsterID) &&
           tables.MasterRaid.Any([&](const auto& row) { return row->Level == entry->raidInfo->RaidLevel; });
  });
}

int RaidCache::RaidRecordSort(const UserRaidRecord& a, const UserRaidRecord& b) {
  return UserRaidRecord::DamageOrder(a, b);
}

int RaidCache::GetRaidRank(const std::string& raidID, const std::string& userID) const {
  if (!raidDetailInfos.Contains(raidID)) return -1;
  // Sorts a list of its own, so the cached records keep their order. A player found at index 2 has
  // rank 3.
  List<Ref<UserRaidRecord>> ranking = raidDetailInfos[raidID]->records;
  ranking.Sort([](const auto& a, const auto& b) { return RaidRecordSort(*a, *b) < 0; });
  const int index = ranking.FindIndex([&](const auto& record) { return record->GameUserObjectID == userID; });
  return index < 0 ? -1 : index + 1;
}
