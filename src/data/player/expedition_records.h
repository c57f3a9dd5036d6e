#pragma once

#include "base/base.h"

struct BattleSetting;
struct GeneralReward;
struct MasterFreeExpeditionReward;

// A running expedition.
struct ExpeditionInfo : Object {
  bool Rewarded = false;
  int ChapterID = 0;
  int HardLevel = 0;
  int Duration = 0;
  int DungeonStamina = 0;
  int UseStamina = 0;
  int BattleSettingIndex = 0;
  Ref<struct BattleSetting> BattleSetting;
  List<int> PreDefinedThreeCards;
  Dict CombinationValues;  // Multipliers by the name of the card combination.

  // The multipliers of the eight ordinary combinations in their enumeration's order; 1 where none is given.
  static List<double> GetBaseMultiplier(const Dict& combinationValues);
  List<double> GetBaseMultiplier() const;
};

// A skipped dungeon whose three cards have not been picked yet.
struct SkipInfo : Object {
  std::string Mod;
  Ref<struct BattleSetting> BattleSetting;
  int ModID = 0;
  int HardLevel = 0;
  List<int> PreDefinedThreeCards;
  Dict CombinationValues;

  List<double> GetBaseMultiplier() const;
};

// The free expedition, which gathers rewards as time passes.
struct FreeExpeditionInfo : Object {
  using RewardTable = Map<std::string, List<Ref<GeneralReward>>>;

  DateTime StartTime;
  int BattleSettingIndex = 0;
  int ClearChapterCount = 0;
  Ref<struct BattleSetting> BattleSetting;
  List<int> PreDefinedThreeCards;
  Dict CombinationValues;
  List<Ref<GeneralReward>> Rewards;
  Dict RewardsByTime;  // Minutes to the rewards reached by then.

  List<double> GetBaseMultiplier() const;
  TimeSpan GetAccTime() const;  // The time that counts for rewards.
  const RewardTable& GetRewardsByTime();
  List<Ref<GeneralReward>> GetAcquirableRewards();
  // What `accTime` of the expedition has gathered: the hourly amounts for its whole minutes, and the drops reached.
  List<Ref<GeneralReward>> GetAcquirableRewards(TimeSpan accTime);
  Ref<MasterFreeExpeditionReward> GetFreeExpeditionRewardData() const;

 private:
  // The screen asks on every tick, so the rewards are converted once for each expedition.
  std::optional<DateTime> parseStartTime;
  RewardTable parsedRewardsByTime;
};
