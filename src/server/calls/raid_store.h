#pragma once

#include "data/player/raid_records.h"

class CloudCall;

// The raids of the server and their fighters' records. A raid is one row that every fighter's call reads and writes
// inside its own transaction, so claims that arrive together are counted one after the other.
class RaidStore {
 public:
  explicit RaidStore(CloudCall& call) : call_(call) {}

  Ref<UserRaid> Find(const std::string& raidId) const;  // null when there is none
  Ref<UserRaid> Require(const std::string& raidId) const;
  void Save(UserRaid& raid);
  // Those not yet gone, a week after their summoning.
  List<Ref<UserRaid>> Recent() const;

  List<Ref<UserRaidRecord>> Records(const std::string& raidId) const;  // without their battles
  List<Ref<UserRaidRecord>> WholeRecords(const std::string& raidId) const;
  Ref<UserRaidRecord> RecordOf(const std::string& raidId, const std::string& playerId) const;
  Ref<UserRaidRecord> FindRecord(const std::string& recordId) const;
  void SaveRecord(const UserRaidRecord& record);
  // A new record of the caller's profile that has fought nothing yet.
  Ref<UserRaidRecord> NewRecord(const std::string& raidId) const;

  // A record as the raid's page lists it: without the battle, which only a replay fetches.
  static Dict Shown(const UserRaidRecord& record);
  List<Value> ShownRecords(const std::string& raidId) const;

 private:
  CloudCall& call_;
};
