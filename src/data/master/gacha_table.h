#pragma once

#include "data/master/master_data.h"

struct GeneralReward;

// The chance of one tier in one kind of draw. The rows of a Type stand in tier order.
struct GachaChance : MasterData {
  std::string Type;
  int Tier = 0;
  double Chance = 0;
};

// A kind of draw that a shop item sells.
struct GachaTable : MasterData {
  int Count = 0;  // items per draw
  int RuneLevelMin = 0;
  int RuneLevelMax = 0;
  std::string ChanceType;  // a GachaChance type, and the text key of the draw's title
  std::string Job;
  std::string Category;
  std::string Element;
  bool LegendGuarentee = false;
  bool MatchingBonus = false;
  List<int> TargetCardIDs;
};

// The bonus for drawing Count cards of one Tier at once.
struct GachaBonus : MasterData {
  int Tier = 0;
  int Count = 0;
  List<Ref<GeneralReward>> Reward;

  // The gacha screen's explanation of all bonuses.
  static std::string GetMatchingBonusTooltip();
};

// One possible content of a random box.
struct MasterRandomBox : MasterData {
  Ref<GeneralReward> Reward;
  int BoxID = 0;
  float Chance = 0;  // a weight within its box

  static std::string GetBoxName(int boxID);
  std::string GetBoxName() const;
  std::string GetTooltip() const;
};
