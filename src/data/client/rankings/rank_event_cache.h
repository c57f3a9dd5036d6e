#pragma once

#include "data/player/rank_event_records.h"

struct UserInfo;

// The process's cache of the player's own record in the running rank event, which the map's rank token and shortcut
// read, and the rank event's screens refresh. It stands below the screens so that the map can reach it.
class RankMenuCache {
 public:
  static constexpr double kRefreshSeconds = 300;

  // Calls `done` with the record (none without a running event), from the cache while it is fresh, else once
  // "GetSimpleMyRankInfo" answers. A failed call changes nothing and calls nothing.
  static void FetchMyRank(const Ref<UserInfo>& user, std::function<void(const Ref<FiddleRankUserInfo>&)> done);
  // What the entry screen's fetch of the whole ranking brings along.
  static void Remember(const Ref<FiddleRankUserInfo>& mine);

  static inline Ref<FiddleRankUserInfo> myRankInfo;
  static inline double myRankInfoTimeStamp = -1;
};
