#pragma once

#include "base/base.h"

struct BattleSeed;
struct MasterAbyssCrack;
struct MasterPvPRankTier;
struct MasterTrialTower;
struct MasterTrialTowerDebuff;
struct MasterPvPInhibitorDestroyReward;

inline constexpr int kUnranked = std::numeric_limits<int>::max();

// A player's standing in one PvP season.
struct PvPRankRecord : Object {
  int Season = -99;
  int Win = 0;
  int Lose = 0;
  double WinRatio = 0;
  int PvPPoint = 0;
  int HighestPvPPoint = 0;
  int InhibitorDestroyCount = 0;
  bool RewardTaken = false;
  std::string Nickname;
  std::string Owner;
  int Level = 0;
  int RepresentCardID = 0;
  int RepresentCardSkinID = 0;
  int RepresentCardLevel = -1;  // the holder's card as it is; -1, its highest, in a record kept before
  int RepresentCardGrade = -1;
  int UserTitleID = -1;
  bool RepresentCardIsTr = false;
  std::string GuildUID;
  DateTime LastPvPEndDate;
  int Rank = kUnranked;

  Ref<MasterPvPRankTier> GetPvPTier() const;
  // The next goal, or the last one when all are reached.
  Ref<MasterPvPInhibitorDestroyReward> GetCurInhibiDestroyReward() const;
};

// A player's standing in one trial-tower season.
struct TrialTowerRankRecord : Object {
  std::string objectId;
  int Season = -99;
  int HighestScore = 0;
  bool RewardTaken = false;
  std::string Nickname;
  std::string OwnerID;
  int DebuffLevel = 1;
  int Level = 0;
  int RepresentCardID = 0;
  int RepresentCardSkinID = 0;
  int RepresentCardLevel = -1;  // the holder's card as it is; -1, its highest, in a record kept before
  int RepresentCardGrade = -1;
  int UserTitleID = -1;
  bool RepresentCardIsTr = false;
  std::string GuildUID;
  std::string GuildName;
  int64_t GuildMark = 0;
  int GuildLevel = 0;
  Ref<struct BattleSeed> BattleSeed;
  DateTime LastRecordedDate;
  int Rank = kUnranked;

  Ref<MasterTrialTower> GetMasterTrialTower() const;
  Ref<MasterTrialTowerDebuff> GetTargetDebuff() const;
};

// The best hit on one level of the abyss-crack boss.
struct AbyssCrackMaxDamageRecord : Object {
  int BossLevel = 0;
  int64_t MaxDamage = 0;
};

// A player's standing in one abyss crack.
struct AbyssCrackRankRecord : Object {
  std::string objectId;
  int MasterID = -1;
  int Level = 0;
  int64_t HighestScore = 0;
  bool RewardTaken = false;
  std::string Nickname;
  std::string OwnerID;
  int DungeonIdx = 0;
  int BossLevel = 0;
  int RepresentCardID = 0;
  int RepresentCardSkinID = 0;
  int RepresentCardLevel = -1;  // the holder's card as it is; -1, its highest, in a record kept before
  int RepresentCardGrade = -1;
  int UserTitleID = -1;
  bool RepresentCardIsTr = false;
  bool IsBossRecord = false;
  std::string GuildUID;
  std::string GuildName;
  int64_t GuildMark = 0;
  int GuildLevel = 0;
  Ref<struct BattleSeed> BattleSeed;
  DateTime LastRecordedDate;
  List<Ref<AbyssCrackMaxDamageRecord>> MaxDamages;
  int Rank = kUnranked;

  Ref<MasterAbyssCrack> GetMasterAbyssCrack() const;
};

// A player's standing in an event ranking.
struct UserEventRankRecord : Object {
  std::string objectId;
  std::string RankType;
  int MasterID = -1;
  int Level = 0;
  int Difficulty = 0;
  int64_t Score = 0;
  std::string Nickname;
  std::string OwnerID;
  int RepresentCardID = 0;
  int RepresentCardSkinID = 0;
  int RepresentCardLevel = -1;  // the holder's card as it is; -1, its highest, in a record kept before
  int RepresentCardGrade = -1;
  int UserTitleID = -1;
  bool RepresentCardIsTr = false;
  std::string GuildUID;
  std::string GuildName;
  int64_t GuildMark = 0;
  int GuildLevel = 0;
  DateTime LastRecordedDate;
  int Rank = kUnranked;
};
