#pragma once

#include "data/master/master_data.h"

// A title that a player shows beside the nickname.
struct MasterUserTitle : MasterData {
  int Tier = 0;
  int Duration = 0;     // 0 or less: kept for ever
  int TitleParam1 = 0;  // filled into the name
  std::string GainTip;
  std::string TitleIcon;
  bool Legacy = false;

  std::string GetName() const override;
  std::string GetNameWithTierColor() const;
};

// The title that comes with a card.
struct MasterTitleInfo : Object {
  std::string Type;  // "NewCard": on first drawing it
  int ID = 0;
};

// A long-term goal, mirrored to the stores' achievement services.
struct MasterAchievement : MasterData {
  std::string ConditionType;  // the event that advances it
  std::string RewardType;
  std::string ProcessBy;  // "Equal", "Greater" or "GreaterOrEqual", against ConditionValue
  int64_t ConditionValue = 0;
  int64_t RewardValue = 0;
  int64_t Repeat = 0;
  bool Accumulate = false;
  int UserTitleReward = 0;
  std::string GooglePlay;
  std::string GameCenter;
  std::string Steam;

  std::string GetSocialID() const;
  std::string GetDesc() const override;
};
