#pragma once

#include "core/server_date_time.h"
#include "data/master/master_data.h"

struct GeneralReward;
struct MasterMonster;

// What opening a raid level pays.
struct LevelOpenReward : Object {
  int PieceCount = 0;
  int GemCount = 0;
  List<Ref<GeneralReward>> Rewards;
};

// A raid level. Lists by rank start at rank 1, and their last entry serves all lower ranks.
struct MasterRaid : MasterData {
  int Level = 0;  // from 1
  int Stamina = 0;
  int GlobalOpenStamina = 0;  // for a raid that is open to everyone
  int ReqSoulStone = 0;
  int ReqGem = 0;
  int ReqDarkPiece = 0;
  int MaxDamageBossPieceCount = 0;
  int PickRewardPieceCount = 0;
  int MaxDamageBossTrPieceCount = 0;
  int PickRewardTrPieceCount = 0;
  int MaxPlayRewardBoxCount = 0;
  double AttackDelta = 0;
  double HealthDelta = 0;
  List<int> RewardBoxCount;
  List<int> RewardPieceCount;
  List<int> RewardTrPieceCount;
  List<int> GlobalRewardFriendPoint;
  List<int> GlobalRewardBoxCount;
  Ref<GeneralReward> SummonerReward;
  List<Value> BossBuffSkills;  // MonsterSkill objects
  Ref<LevelOpenReward> LevelOpenRewards;
  Ref<GeneralReward> GlobalSummonerReward;
  int GlobalSummonerRewardPieceCount = 0;
  int GlobalSummonerRewardTrPieceCount = 0;
  int GlobalSummonerRewardBoxCount = 0;

  // The entry of a list by rank for a place from 1; 0 for no place or an empty list.
  static int AtPlace(const List<int>& byPlace, int place);
};

// The hero whose transcendence pieces a raid boss pays: the first hero of the boss's character. -1 for none.
int RaidTrPieceCardID(const MasterMonster& boss);

// A raid season and its bosses.
struct MasterRaidSeason : MasterData {
  ServerDateTime OpenTime;
  ServerDateTime CloseTime;
  List<int> BossMonsters;
  bool HideSeasonInLeaderBoard = false;
};
