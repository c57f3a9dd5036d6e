#pragma once

#include "base/base.h"

struct AbyssCrackRankRecord;
struct BattleSeed;
struct MasterAbyssCrack;
struct UserInfo;

// The abyss crack's season as every abyss screen, the map and the hub see it: the running season, and the process's
// cache of its leaders with the player's standing, which a battle's new record is merged into until the next fetch.
class AbyssCrackRanks {
 public:
  static constexpr double kRefreshSeconds = 300;
  static constexpr char CachedIndexKey[] = "CACHED_BATTLE_SETTING_INDEX_ABYSSCRACK";

  // The first season whose window holds now.
  static Ref<MasterAbyssCrack> RunningSeason();

  // Asks the server for the leaders when the cache is five minutes old or of another season.
  static void FetchAbyssCrackRankInfo(const Ref<UserInfo>& user);
  // Puts the player's newest record into the cached leaders and numbers them again.
  static void ReCalcAbyssCrackRank(const Ref<UserInfo>& user);
  // The merge on a given list: the player's entry takes their score, or the player joins a list that is short or
  // whose last they reach; then higher score, earlier record and lower rank first.
  static void Merge(List<Ref<AbyssCrackRankRecord>>& list, const Ref<AbyssCrackRankRecord>& mine, int season,
                    int serverRank);

  static inline double AbyssCrackTopRankInfoTimeStamp = -1;  // unscaled seconds; -1 fetches at the next chance
  static inline List<Ref<AbyssCrackRankRecord>> AbyssCrackTopInfos;
  static inline int MyAbyssCrackRank = std::numeric_limits<int>::max();
  static inline int TotalRecordCnt = 1;
  static inline Map<std::string, Ref<BattleSeed>> CachedSeedList;  // the battles of past seasons' records, by id
};
