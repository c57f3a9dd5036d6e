/*
 * Works out the multipliers of expeditions and the rewards a free expedition has gathered. All
 * three records convert CombinationValues through one shared function. For the free expedition,
 * the elapsed time drives both the hourly amounts of the master row and the rewards tied to time
 * thresholds.
 */
#include "data/player/player_support.h"

#include "data/master/expedition_rules.h"

List<double> ExpeditionInfo::GetBaseMultiplier(const Dict& combinationValues) {
  List<double> multipliers;
  for (int type = 0; CardCombinationType{type} <= CardCombinationType::Earth; ++type) {
    // A missing combination still adds an entry, so a position in the list keeps matching the
    // enumeration's value.
    multipliers.Add(combinationValues.GetOr(EnumName(CardCombinationType{type}), 1).To<double>());
  }
  return multipliers;
}

List<double> ExpeditionInfo::GetBaseMultiplier() const { return GetBaseMultiplier(CombinationValues); }

List<double> SkipInfo::GetBaseMultiplier() const { return ExpeditionInfo::GetBaseMultiplier(CombinationValues); }

List<double> FreeExpeditionInfo::GetBaseMultiplier() const {
  return ExpeditionInfo::GetBaseMultiplier(CombinationValues);
}

TimeSpan FreeExpeditionInfo::GetAccTime() const {
  return ExpeditionRules::FreeExpeditionTime(StartTime, GetServerTime());
}

const FreeExpeditionInfo::RewardTable& FreeExpeditionInfo::GetRewardsByTime() {
  // The start time is the cache key and is empty at first, so the first call converts. New rewards
  // under an unchanged start time are not picked up.
  if (parseStartTime != StartTime) {
    // Without this, thresholds of the previous expedition would remain beside the new ones.
    parsedRewardsByTime.Clear();
    for (const auto& [minutes, rewards] : RewardsByTime) {
      Util::CopySameNameValues(rewards.AsList(), parsedRewardsByTime.GetOrAdd(minutes));
    }
    parseStartTime = StartTime;
  }
  return parsedRewardsByTime;
}

List<Ref<GeneralReward>> FreeExpeditionInfo::GetAcquirableRewards() { return GetAcquirableRewards(GetAccTime()); }

List<Ref<GeneralReward>> FreeExpeditionInfo::GetAcquirableRewards(TimeSpan accTime) {
  const int minutes = static_cast<int>(accTime.TotalMinutes());
  List<Ref<GeneralReward>> rewards;
  for (const Dict& item : GetFreeExpeditionRewardData()->Items) {
    const std::string type = item["ItemType"].ToString();
    if (type != "Gold" && type != "CardExp") continue;
    const double perHour = item["ItemAmount"].To<double>();
    // Hourly amounts grow by the minute: 100 per hour gives 150 after 90 minutes.
    rewards.Add(New<GeneralReward>(type, ToInt32(perHour * minutes / 60)));
  }
  List<Ref<GeneralReward>> milestones;
  for (const auto& [threshold, reached] : GetRewardsByTime()) {
    // Thresholds add up, so 130 minutes collects those at both 60 and 120.
    if (Text::ParseInt(threshold) <= minutes) milestones.AddRange(reached);
  }
  // Only the threshold rewards are merged with each other; hourly amounts stay separate entries.
  rewards.AddRange(GeneralReward::GetMergedRewards(milestones));
  return rewards.Where([](const Ref<GeneralReward>& reward) { return reward->RewardValue > 0; });
}

Ref<MasterFreeExpeditionReward> FreeExpeditionInfo::GetFreeExpeditionRewardData() const {
  return MasterFreeExpeditionReward::GetTargetExpeditionReward(ClearChapterCount);
}
