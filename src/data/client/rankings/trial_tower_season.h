#pragma once

#include "base/base.h"

struct MasterTrialTower;
struct TrialTowerRankRecord;
struct UserInfo;

// The stage of a season at a time: entry closes a while before the end, when the ranking is settled.
enum class TrialTowerPhase { NotBegun, Open, Calculation, Over };

// A ranking that screens may share, so that a later fetch or merge shows on every screen holding it.
using TrialTowerRankList = std::shared_ptr<List<Ref<TrialTowerRankRecord>>>;

// What every trial-tower screen, the map and the hub share: the season on show, and the process's cache of the
// running season's leaders with the player's standing.
class TrialTowerRanks {
 public:
  static constexpr double kRefreshSeconds = 300;

  static TrialTowerPhase PhaseOf(const MasterTrialTower& season, DateTime now);
  // The running season, or else the one that ended last.
  static Ref<MasterTrialTower> ShownSeason();

  // Asks the server for the leaders when the cache is five minutes old or of another season.
  static void FetchTrialTowerRankInfo(const Ref<UserInfo>& user);
  // Puts the player's own record into the cached leaders, so that a new best shows before the next fetch.
  static void ReCalcTrialTowerRank(const Ref<UserInfo>& user);
  // Raises the player's listed record to their best, or adds it when it would be among the leaders of `season`; then
  // ranks the list again and gives the player their place in it, or `serverRank` when it is not listed.
  static void Merge(List<Ref<TrialTowerRankRecord>>& list, const Ref<TrialTowerRankRecord>& mine, int season,
                    int serverRank);
  // Higher score first; an equal score recorded earlier first; then the lower present rank.
  static bool RanksBefore(const TrialTowerRankRecord& a, const TrialTowerRankRecord& b);

  static inline double TrialTowerTopRankInfoTimeStamp = -1;  // unscaled seconds; -1 fetches at the next chance
  static inline const TrialTowerRankList TrialTowerTopInfos = std::make_shared<List<Ref<TrialTowerRankRecord>>>();
  static inline int MyTowerRank = std::numeric_limits<int>::max();
  static inline int TotalRecordCnt = 1;
};
