#pragma once

#include "base/base.h"

struct GeneralReward;
struct MasterOutpost;
struct UserInfo;

// What the expeditions cost and pay. The menus show these figures, and the server charges and pays by them.
namespace ExpeditionRules {

// The timed expedition's slider runs from a sixth to the whole: one to six times the base stamina, 2 to 12 hours.
inline constexpr int kStaminaSteps = 6;
inline constexpr int kLongestMinutes = 720;

// The base stamina of a timed expedition to a chapter: its last dungeon's, with the level's extra for expeditions.
int BaseStamina(const MasterOutpost& chapter, int hardLevel);
// The slider's share, never below a sixth nor above the whole.
double ClampedRatio(double sliderValue);
int UseStamina(double sliderValue, int baseStamina);
int DurationMinutes(double sliderValue);
// The multiplier of the base rewards for `use` stamina: the rate falls from the highest at the base price to the
// lowest at six times it.
double RewardRatio(int use, int baseStamina);
// The base gold and card experience of the chapter at the level, before the slider's multiplier.
int BaseGold(const MasterOutpost& chapter, int hardLevel);
int BaseCardExp(const MasterOutpost& chapter, int hardLevel);
// Whether every enabled dungeon of the chapter holds three stars at the level.
bool IsThreeStarred(const UserInfo& user, const MasterOutpost& chapter, int hardLevel);

// The friend points that a swap in the free expedition's pick costs: a share of the gold gathered, one at least.
int FreeExpeditionSwapPrice(int gold);

// The free expedition's accumulated time at `now`, whole seconds, never beyond the cap.
TimeSpan FreeExpeditionTime(DateTime start, DateTime now);

}  // namespace ExpeditionRules
