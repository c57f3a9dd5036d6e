#pragma once

#include "data/player/user_base.h"

struct BattleSeed;
struct PvPRankRecord;
struct UserInfo;

// How often one player's card was picked in a raid.
struct UserRaidPlayCount : Object {
  std::string ID;
  int Count = 0;
};

// A summoned boss, whose health all who fight it share. Players are named by their object ids. Every date test takes
// the server's time; `now` defaults to it.
struct UserRaid : Object {
  std::string objectId;
  std::string updatedAt;
  DateTime createdAt;  // the raid is gone a week later
  std::string OwnerNickname;
  std::string OwnerObjectID;
  int OwnerLevel = 0;
  int RaidSeasonID = 0;
  int MonsterID = 0;
  int RaidLevel = 0;
  int Stamina = 0;  // a battle's price while the raid is not open to everybody
  double MaxHP = 0;
  double CurrentHP = 0;
  List<std::string> PlayedUsers;
  List<std::string> GlobalPlayedUsers;
  List<std::string> RewardTakenUsers;
  DateTime GlobalOpenDate;  // when it opens to everybody; the zero date is never
  DateTime EndDate;         // of the fighting
  DateTime RealEndDate;     // rewards can be claimed from here on
  List<Ref<UserRaidPlayCount>> PickUsers;
  std::string OriginalOwnerObjectID;  // the first summoner of a raid summoned again
  bool OpenToFriends = true;
  bool SupportedStamina = false;  // the summoner's free battle is used

  static constexpr int kDaysKept = 7;

  bool IsGlobalOpened(DateTime now = Now()) const;
  bool IsSummoner(const std::string& userID) const;
  bool IsFriendRaid(const UserInfo& user) const;
  bool ExistReward(const std::string& userID, DateTime now = Now()) const;
  bool RewardTaken(const std::string& userID) const { return RewardTakenUsers.Contains(userID); }
  bool RemainReward(const std::string& userID, DateTime now = Now()) const {
    return ExistReward(userID, now) && !RewardTaken(userID);
  }
  bool IsPlaying(const std::string& userID, DateTime now = Now()) const;
  bool IsRunning(DateTime now = Now()) const { return EndDate > now && CurrentHP > 0; }
  bool ReSummonable(DateTime now = Now()) const;
  int GetEnterStamina(const UserInfo& user, DateTime now = Now()) const;
  bool CanSupportStamina(const UserInfo& user) const;
  int GetPickRank(const std::string& userID) const;  // from 1; 0 when not placed
  int GetPickCount(const std::string& userID) const;
  TimeSpan RemainExpireTime(DateTime now = Now()) const;
  std::string GetLevelNameString() const;

  static DateTime Now();
};

// One player's standing in one raid, with the battle of their best hit.
struct UserRaidRecord : CCClonable {
  std::string objectId;
  std::string RaidObjectID;
  std::string GameUserObjectID;
  std::string Nickname;
  int Level = 0;
  int PlayCount = 0;
  int RepresentCardID = 0;
  int RepresentCardSkinID = 0;
  int RepresentCardLevel = -1;  // the holder's card as it is; -1, its highest, in a record kept before
  int RepresentCardGrade = -1;
  int UserTitleID = 0;
  double AccDamage = 0;
  double MaxDamage = 0;
  bool RewardTaken = false;
  bool RepresentCardIsTr = false;
  DateTime AccDamageTime;
  DateTime MaxDamageTime;
  std::string UserAction;  // the best battle's log, as JSON
  std::string MasterTableStamp;
  std::string GMVersion;
  Ref<BattleSeed> BattleSeed;
  std::string OriginStatus = "null";
  Ref<PvPRankRecord> LastPvPRecord;

  // The raid's ranking: most damage first, then fewer battles, then the earlier to reach it. Negative when `a` ranks
  // first, 0 for a tie.
  static int DamageOrder(const UserRaidRecord& a, const UserRaidRecord& b);
  // The best hits: the hardest first, then fewer battles, then the earlier.
  static int BestHitOrder(const UserRaidRecord& a, const UserRaidRecord& b);
};

// A cached raid. It is stale until its details have been applied once.
struct RaidDetailInfo : CCClonable {
  Ref<UserRaid> raidInfo = New<UserRaid>();
  List<Ref<UserRaidRecord>> records;
  float timeStamp = std::numeric_limits<float>::lowest();
};

// The friends of a raid's owner.
struct RaidUserFriendList : Object {
  std::string gameUserObjectID;
  std::string nickname;
  List<Ref<UserBase>> friendList;
  float timeStamp = std::numeric_limits<float>::lowest();
};
