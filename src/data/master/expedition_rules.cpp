/*
 * Computes the stamina, duration and rewards of timed expeditions, and the swap price and gathered
 * time of the free one. A chapter's last dungeon sets the base figures and the hard level's row
 * raises them; the slider then scales the stamina, from which RewardRatio derives the multiplier
 * for the base rewards.
 */
#include "data/master/expedition_rules.h"

#include "data/master/const_value.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "data/master/outpost_rules.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"

namespace {

const MasterOutpostDungeon& LastDungeon(const MasterOutpost& chapter) {
  // The chapter must list at least one dungeon, and the last one must have a row.
  return *Tables().MasterOutpostDungeon[chapter.Dungeons.Last()];
}

// Of the level's row: how much more the expedition asks and pays than the normal level.
double LevelMultiplier(const MasterOutpost& chapter, int hardLevel) {
  const Ref<MasterHardOutpost> row = OutpostRules::HardLevelRow(hardLevel);
  const MasterOutpostDungeon& last = LastDungeon(chapter);
  if (!row || last.Stamina <= 0) return 1;
  // An extra 5 stamina on a last dungeon of 10 gives 1.5, so the base rewards grow in step with
  // BaseStamina.
  return static_cast<double>(row->AddStaminaExpedition) / last.Stamina + 1;
}

}  // namespace

namespace ExpeditionRules {

int BaseStamina(const MasterOutpost& chapter, int hardLevel) {
  const Ref<MasterHardOutpost> row = OutpostRules::HardLevelRow(hardLevel);
  return LastDungeon(chapter).Stamina + (row ? row->AddStaminaExpedition : 0);
}

double ClampedRatio(double sliderValue) { return std::clamp(sliderValue, 1.0 / kStaminaSteps, 1.0); }

int UseStamina(double sliderValue, int baseStamina) {
  // Half the slider at a base of 20 gives 0.5 * 6 * 20 = 60 stamina.
  return ToInt32(RoundHalfEven(ClampedRatio(sliderValue) * kStaminaSteps * baseStamina));
}

int DurationMinutes(double sliderValue) { return ToInt32(RoundHalfEven(ClampedRatio(sliderValue) * kLongestMinutes)); }

double RewardRatio(int use, int baseStamina) {
  const Ref<ConstValue> values = MasterTable::Const();
  const double highest = values->ExpeditionMaxRewardRatio;
  const double lowest = values->ExpeditionMinRewardRatio;
  const double most = static_cast<double>(kStaminaSteps) * baseStamina;
  if (baseStamina <= 0) return 0;
  const double share = most > baseStamina ? (use - baseStamina) / (most - baseStamina) : 0;
  // With a highest rate of 1.2, a lowest of 0.6 and a base of 10: 10 stamina gives 1.2, 35 gives
  // 3.5 * 0.9 = 3.15, and 60 gives 6 * 0.6 = 3.6. More stamina pays more in total but less per
  // point.
  return static_cast<double>(use) / baseStamina * (highest + (lowest - highest) * share);
}

int BaseGold(const MasterOutpost& chapter, int hardLevel) {
  return ToInt32(std::ceil(LevelMultiplier(chapter, hardLevel) * LastDungeon(chapter).Gold));
}

int BaseCardExp(const MasterOutpost& chapter, int hardLevel) {
  return ToInt32(std::ceil(LevelMultiplier(chapter, hardLevel) * LastDungeon(chapter).CardExp));
}

bool IsThreeStarred(const UserInfo& user, const MasterOutpost& chapter, int hardLevel) {
  int dungeons = 0;
  for (const int id : chapter.Dungeons) {
    const Ref<MasterOutpostDungeon> dungeon = Tables().MasterOutpostDungeon.GetOr(id);
    if (dungeon && dungeon->Enabled) ++dungeons;
  }
  // Disabled or missing dungeons do not raise the goal, and a chapter with none enabled never
  // qualifies.
  return dungeons > 0 && OutpostRules::ChapterStars(user, chapter, hardLevel) >= 3 * dungeons;
}

int FreeExpeditionSwapPrice(int gold) {
  const double price = std::floor(MasterTable::Const()->FreeExpeditionData->FriendPointRatio * gold);
  return std::max(ToInt32(price), 1);
}

TimeSpan FreeExpeditionTime(DateTime start, DateTime now) {
  const TimeSpan elapsed = now - start;
  // Cuts off the started second: 90.7 seconds count as 90.
  const TimeSpan wholeSeconds{elapsed.ticks - elapsed.ticks % TimeSpan::kSecond};
  return std::min(wholeSeconds, TimeSpan::FromMinutes(MasterTable::Const()->FreeExpeditionData->MaxRewardMinutes));
}

}  // namespace ExpeditionRules
