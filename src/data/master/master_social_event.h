#pragma once

#include "core/server_date_time.h"
#include "data/master/master_data.h"

struct GeneralReward;

// A goal that all players work towards.
struct MasterSocialEventGoal : MasterData {
  int ConditionValue = 0;
  int Repeat = 0;
  std::string Condition;
  std::string ProcessBy;
  std::string ProgressIcon;
  std::string ProgressColor;  // "#RRGGBB"
  bool Accumulate = false;
  float IconScale = 1;
  List<Ref<GeneralReward>> Rewards;

  Color GetProgressColor() const;
};

// An event made of shared goals.
struct MasterSocialEvent : MasterData {
  bool OnlyFinishReward = false;
  std::string EventType;
  List<int> Goals;
  List<Ref<GeneralReward>> FinishRewards;
  List<Ref<GeneralReward>> DailyRewards;

  List<Ref<MasterSocialEventGoal>> GetGoals() const;
};

// A card that is lent to everyone for a period.
struct FriendCardEvent : MasterData {
  int MasterCardID = 0;
  int Grade = 0;
  int Level = 0;
  int SkillLevel1 = 0;
  int SkillLevel2 = 0;
  ServerDateTime BeginDate;
  ServerDateTime EndDate;
};
