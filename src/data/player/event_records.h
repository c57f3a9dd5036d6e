#pragma once

#include "core/server_date_time.h"

struct CardGachaShop;
struct GeneralReward;
struct MasterAttendance;
struct MasterEventAttendance;
struct MasterSelectionGachaExtraInfo;
struct MasterSocialEvent;
struct MasterZuduZorede;
struct MasterZuduZoredeTile;
struct UserInfo;

// Progress in the daily attendance calendar.
struct DailyAttendanceInfo : Object {
  int AttendanceType = -1;  // Negative for the default calendar.
  int RewardedDays = 0;
  int MembershipRewardableDays = 0;

  List<Ref<MasterAttendance>> GetMasterAttendances() const;
};

// The calendar rewards taken, by their multiplier.
struct ClaimedCalendarReward : Object {
  List<int> Triple;
  List<int> Double;
  List<int> Single;
  List<int> Zero;
};

// Progress in one attendance event.
struct EventAttendanceInfo : Object {
  int MasterID = -1;
  int AttendanceCnt = 0;
  ServerDateTime EndDate;
  List<int> RewardedDays;

  Ref<MasterEventAttendance> GetMasterEvent() const;
  bool IsActive() const;
  int RemainRewardCount() const;
  bool RemainReward() const;
};

// Progress in one social event.
struct SocialEventInfo : Object {
  int MasterSocialEventID = -1;
  Dict EventProgress;  // By goal.
  List<int> Rewarded;
  ServerDateTime EndDate;
  ServerDateTime DailyRewardTakenDate;
  DateTime LastResetDate;
  int DailyRewardedCount = 0;

  Ref<MasterSocialEvent> GetMasterSocialEvent() const;
  bool AllRewarded() const;
  int GetProgress(int goal) const;
};

// Progress in one card-collecting event.
struct CardCollectEventInfo : Object {
  int EventID = -1;
  List<int> RewardedSteps;
};

// Free draws that open as days pass and chapters are cleared.
struct UserEventGacha : Object {
  bool Enabled = false;
  Ref<CardGachaShop> GachaInfo;
  List<int> GachaCount;  // Entry i opens with day i + 1 and chapter i + 1.
  int UseCount = 0;
  ServerDateTime StartDate;
  ServerDateTime EndDate;

  int GetDay() const;  // 1 during the first 24 hours.
  int GetChapterNumber(const Ref<UserInfo>& user) const;
  int GetRemainCount(const Ref<UserInfo>& user) const;
};

// A draw whose cards the player picks.
struct SelectionGachaInfo : Object {
  List<int> SelectionGachaCards;
  DateTime EndDate;
  int Extra = 0;

  Ref<MasterSelectionGachaExtraInfo> GetMasterData() const;
};

// Draws that come with a purchase.
struct PremiumBenefitInfo : Object {
  std::string BundleID;
  Ref<CardGachaShop> GachaInfo;
  int GachaCount = 0;
  int UseCount = 0;
  ServerDateTime NextGachaDate;
};

// An event whose tokens are earned by spending stamina, up to a daily limit.
struct DailyTokenEventInfoBase : Object {
  int MasterID = 0;
  int Token = 0;
  int UsedToken = 0;
  int GainedTokenByStamina = 0;
  int SpentStamina = 0;
  int TokenPerStamina = 0;
  int DailyGainedToken = 0;
  int DailyTokenLimit = 0;
  DateTime DailyTokenLimitRefreshDate;
  DateTime StartDate;
  DateTime EndDate;
  DateTime RealEndDate;

  int RemainToken() const;
  int RemainStaminaForGetToken() const;
};

// One roll of the board-dice event.
struct DiceHistoryInfo : Object {
  DateTime TimeStamp;
  List<int> DiceResult;
  List<int> TileHistory;  // The tiles passed, in order.
  std::string Rewards;    // A JSON array.

  List<Ref<GeneralReward>> GetRewards() const;
  int GetMoveCnt() const;
};

// Progress in the board-dice event.
struct ZuduZoredeEventInfo : DailyTokenEventInfoBase {
  int CycleCnt = 0;
  List<int> CycleRewardHistory;
  List<Ref<DiceHistoryInfo>> DiceHistory;

  Ref<MasterZuduZorede> GetMasterData() const;
  List<Ref<MasterZuduZoredeTile>> GetTiles() const;
  int GetCurTileIdx() const;
};
