#pragma once

#include "data/player/raid_records.h"
#include "platform/scene/engine.h"

struct UserInfo;

// The copies of the server's raids that the screens work from. The screens decide when to refresh them, by the time
// stamps here, which are unscaled seconds. Nothing is ever dropped: a raid is judged by its own dates.
class RaidCache final : public EngineSystem {  // [no-reflect]
 public:
  static RaidCache& Instance() { return Engine::Current().Use<RaidCache>(); }

  Map<std::string, Ref<RaidDetailInfo>> raidDetailInfos;        // the player's, and any whose details were fetched
  Map<std::string, Ref<RaidDetailInfo>> globalRaidDetailInfos;  // open to everybody
  Map<std::string, Ref<RaidUserFriendList>> raidFriendList;     // by owner
  float lastGetRaidTimeStamp = -1;                              // the caller of ApplyRaidInfo sets it

  void ApplyRaidInfo(const Dict& reply, const Ref<UserInfo>& user);  // of "GetRaidList"
  void ApplyRaidDetailInfo(const std::string& raidID, const Dict& reply);
  void ApplyRaidFriendlist(const std::string& ownerID, const Dict& reply);

  List<Ref<RaidDetailInfo>> GetAllRaidList() const;  // those whose boss and level this build knows
  int GetRaidRank(const std::string& raidID, const std::string& userID) const;  // from 1; -1 without a record
  static int RaidRecordSort(const UserRaidRecord& a, const UserRaidRecord& b);  // negative when `a` ranks first
};
