#pragma once

#include "core/server_date_time.h"

struct MasterAbyssCrackQuest;
struct MasterDayProgressEvent;
struct MasterDayProgressQuest;
struct MasterGuideQuest;
struct MasterQuest;
struct MasterSeasonPassQuest;
struct UserInfo;

// A running quest.
struct UserQuestInfo : Object {
  int MasterQuestID = 0;
  int64_t Count = 0;
  bool Rewarded = false;
  ServerDateTime StartedAt;
  ServerDateTime NextStartTime;
  int MembershipCount = 0;  // The memberships needed to take the reward.

  Ref<MasterQuest> GetMasterQuest() const;
  bool IsRewardable(const Ref<UserInfo>& user) const;
};

// The running guide quest.
struct UserGuideQuestInfo : Object {
  int MasterQuestID = -1;
  int64_t Count = 0;
  bool Rewarded = false;

  Ref<MasterGuideQuest> GetMasterQuest() const;
  bool IsRewardable(const Ref<UserInfo>& user = {}) const;
};

// A running quest of the season pass.
struct SeasonPassQuestInfo : Object {
  int MasterSeasonPassQuestID = -1;
  ServerDateTime StartedAt;
  ServerDateTime NextRefreshDate;
  int64_t Count = 0;
  bool IsRewarded = false;

  Ref<MasterSeasonPassQuest> GetMasterSeasonPassQuest() const;
  bool IsFinished() const;
};

// A running quest of the abyss crack.
struct AbyssCrackQuestInfo : Object {
  int MasterAbyssCrackQuestID = -1;
  ServerDateTime StartedAt;
  ServerDateTime NextRefreshDate;
  int64_t Count = 0;
  bool IsRewarded = false;

  Ref<MasterAbyssCrackQuest> GetMasterAbyssCrackQuest() const;
  bool IsFinished() const;
};

// Progress in an event whose quests open day by day.
struct DayProgressEventInfo : Object {
  ServerDateTime StartDate;
  std::string RewardedHistory;  // Bit set of quest ids.
  Dict Progress;                // By quest key.
  bool Done = false;
  int MasterEventID = 0;
  int FirstMythCardID = 0;
  int FirstMythCardLevel = 0;
  int MythCardID = 0;
  int MythCardLevel = 0;
  List<int> RewardedMythMasterIDs;

  static Ref<DayProgressEventInfo> GetDayProgressInfoByType(const Ref<UserInfo>& user, const std::string& type);
  Ref<MasterDayProgressEvent> GetMasterEvent() const;
  List<Ref<MasterDayProgressQuest>> GetAllQuests() const;
  List<Ref<MasterDayProgressQuest>> GetEnabledQuests() const;

  // Quests that are finished and wait for their reward: of all open ones, of a list, or of one day.
  int GetFinishedQuestCount() const;
  int GetFinishedQuestCount(const List<Ref<MasterDayProgressQuest>>& quests) const;
  int GetFinishedQuestCount(int day) const;
};
