#pragma once

#include "data/master/master_data.h"

// Something the player gets or pays. A kind without a rule of its own is the currency or item of that name.
struct GeneralReward : Object {
  std::string RewardType;
  int RewardValue = 0;    // the amount, or the record's ID for kinds that are not addable
  int Extra = -1;         // by kind: a card ID, a count or part of a text key; -1 for none
  List<int> ArrayValues;  // "EventCardPiece" keeps its card ID here

  // Looks of the reward's icon.
  std::string OverrideName;
  std::string OverrideTex1;
  std::string OverrideImg;
  int OverrideTexSize = 0;
  float OverrideTexScale = 1;
  bool Highlight = false;

  GeneralReward() = default;
  GeneralReward(std::string type, int value, int extra = -1);
  explicit GeneralReward(const Dict& data);  // from a server reply

  Dict ToDictionary() const;
  Ref<GeneralReward> Clone() const;  // kind, value and extra only

  bool IsAddableType() const;
  bool IsSameReward(const Ref<GeneralReward>& other) const;

  static int GetCardCount(const List<Ref<GeneralReward>>& rewards, int cardID);
  // Adds up amounts by kind alone: the first entry of a kind keeps its Extra.
  static List<Ref<GeneralReward>> GetMergedRewards(const List<Ref<GeneralReward>>& rewards);

  std::string GetName() const;
  std::string GetSpriteName() const;
  std::string GetTooltipKey() const;
};

// One weighted outcome of a draw.
struct RandomReward : Object {
  float Chance = 0;
  Ref<GeneralReward> Reward;
};

// A bracket of a ranking: from Rank to just before the next bracket's.
struct RankReward : Object {
  int Rank = 0;
  List<Ref<GeneralReward>> Reward;
  Ref<GeneralReward> Gift;
};

// A row that pays a list of rewards.
struct MasterRewardsData : MasterData {
  List<Ref<GeneralReward>> Rewards;
};
