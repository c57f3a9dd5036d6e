#pragma once

#include "data/master/pvp_seasons.h"

struct PvPRankRecord;
struct UserBase;
struct UserInfo;

// The season model that every PvP screen shares, and the process's cache of the season's top rankers. The page itself
// is a screen of its own; these are class-wide.
class PvPPage {
 public:
  using SeasonState = PvPSeasonState;

  static constexpr double kRefreshSeconds = 300;

  static Ref<PvPSeasonInfo> GetCurPvPSeason();
  static Ref<PvPSeasonInfo> GetSeasonAt(DateTime now) { return PvPSeasonInfo::At(now); }
  static SeasonState GetSeasonState(const PvPSeasonInfo& season);
  static SeasonState GetSeasonStateAt(const PvPSeasonInfo& season, DateTime now) { return SeasonStateAt(season, now); }

  // Asks the server for the season's top rankers at most every five minutes of the play week.
  static void FetchPvPRankInfo(const Ref<UserInfo>& user);
  // The reply of "GetPvPRankInfo", as the fetch applies it: for replies that arrive some other way.
  static void ApplyRankReply(const Ref<UserInfo>& user, const Dict& reply, int season);
  // Merges the player's own record into the cache and ranks it and their friends anew, without asking the server.
  static void ReCalcPvPRank(const Ref<UserInfo>& user);
  // Ranking order: more points, a better win ratio, more wins, more inhibitors, the earlier last match, the better
  // rank before.
  static bool RanksBefore(const PvPRankRecord& a, const PvPRankRecord& b);

  // The texts of key1, key2, ... up to the first number that has none, an empty line between each.
  static std::string GetCombinedText(const std::string& keyPrefix, int startNumber);

  static inline double PvPTopRankInfoTimeStamp = -1;  // unscaled seconds of the last fetch; -1 for none this season
  static inline List<Ref<PvPRankRecord>> PvPTopInfos;
  static inline int MyRank = std::numeric_limits<int>::max();
  // The players proposed for friendship, whose ranks a re-ranking sets too; the hub installs it.
  static inline std::function<List<Ref<UserBase>>()> goodFriends;
};
