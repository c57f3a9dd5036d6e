#pragma once

#include "core/server_date_time.h"
#include "data/master/master_data.h"

struct MasterMonster;
struct RankReward;

// A season of the rank mode.
struct MasterRank : MasterData {
  std::string Effect;
  std::string Type;
  std::string ReplayTarget;
  double HealthDelta = 0;
  double AttackDelta = 0;
  StageList Stage;
  bool OldSchool = false;
  int TurnLimit = 0;
  ServerDateTime OpenTime;
  ServerDateTime CloseTime;
  int EnterGold = 0;
  int EnterCash = 0;
  int EnterFriendPoint = 0;
  int RankColorInfoID = 0;
  List<Ref<RankReward>> RewardInfo;  // in ascending rank

  Ref<RankReward> GetRewardInfo(int rank) const;  // nothing when there are no brackets
  List<Ref<MasterMonster>> GetMonsterList() const;
};
