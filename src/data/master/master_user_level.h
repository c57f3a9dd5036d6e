#pragma once

#include "core/server_date_time.h"
#include "data/master/master_data.h"

struct GeneralReward;

// What a player level grants.
struct MasterUserLevel : MasterData {
  int Level = 0;
  int Stamina = 0;        // the limit
  int ChargeStamina = 0;  // given on reaching the level
  int TotalCost = 0;      // deck cost limit
  int64_t Exp = 0;        // needed to leave the level
  int64_t TotalExp = 0;
};

// One day's welcome gift of a gift plan.
struct MasterNewUserPresent : MasterData {
  int Day = 0;
  int TypeID = 0;  // the plan
  float ImgScale = 0;
  List<Ref<GeneralReward>> Reward;
  bool Highlight = false;
  int DescSize = 0;
  std::string TextAlign;

  std::string GetName() const override;
};

// The period in which new accounts get a gift plan.
struct MasterNewUserPresentType : MasterData {
  ServerDateTime BeginDate;
  ServerDateTime EndDate;
  int NewUserPresentTypeID = 0;
};

// A kind of card dust.
struct MasterDust : MasterData {
  std::string Type;          // its name as a currency, sprite and text key
  int Requirement = 0;       // spent per feeding
  int ProductionAmount = 0;  // gained per extraction
};

// A past result in the rank mode.
struct RankHistory : Object {
  int Rank = 0;
  int64_t Score = 0;
};
