#pragma once

#include "base/base.h"

struct MasterHardOutpost;
struct MasterOutpost;
struct MasterOutpostDungeon;
struct MasterTrainingDungeon;
struct UserInfo;

// Prices and records of the campaign, which its screens show and the server charges and pays by.
namespace OutpostRules {

inline constexpr int kHighestHardLevel = 3;

// The swap that the first battle's lesson shows with its finger: the first hero of the hand onto the middle of the
// field. The server deals that battle a field that this swap gives a combination.
inline constexpr int kLessonSwapHand = 0;
inline constexpr int kLessonSwapField = 1;

// "Outpost" at the normal level, "HardOutpost1" to "HardOutpost3" above it.
std::string RecordKey(int hardLevel);

// The first enabled row of a hard level, or none (also for the normal level).
Ref<MasterHardOutpost> HardLevelRow(int hardLevel);

// The stamina of a start, without the booster.
int DungeonStamina(int dungeonID, int hardLevel);

// Of the basic rewards at a hard level: AddStamina / Stamina + 1.
double RewardMultiplier(const MasterOutpostDungeon& dungeon, int hardLevel);

// A basic reward of a won battle or a skipped clear: the amount by the level's multiplier, rounded up, and then by the
// pick's, rounded up again. What the rates' binary form adds to a whole product is not rounded up.
int PaidAmount(int amount, double levelMultiplier, float pickMultiplier);

// The friend points that changing cards in the pick costs. The product is taken as a float before the ceiling.
int CardPickFriendPoint(int dungeonID, int hardLevel);
// The same for a battle of any mode by its stamina.
int PickSwapPrice(int stamina);

// The stars that the player holds in a chapter at a level, counting the enabled dungeons.
int ChapterStars(const UserInfo& user, const MasterOutpost& outpost, int hardLevel);

// The enabled lesson that stands on the chapter's road right before the dungeon, or none.
Ref<MasterTrainingDungeon> LessonBefore(const MasterOutpost& outpost, const MasterOutpostDungeon& dungeon);

// Whether winning this dungeon now brings the pick's lesson, whose change of a card is free: the first win of the first
// dungeon of the chapter after the one that the "ThreeCardPickerMulligan" open condition names. The game starts the
// lesson by it, and the server lets the lesson's change go unpaid by it, reading the clears as they were before the
// win.
bool HoldsPickLesson(const UserInfo& user, const MasterOutpostDungeon& dungeon);

// Whether a battle of this dungeon now brings its first battle's lesson ("First" + mode + the dungeon's ID, when the
// lessons have such a group): it has not been cleared yet. The game starts the lesson by it, and the server deals that
// battle a field that the lesson's swap can better.
bool HoldsFirstBattleLesson(const UserInfo& user, const MasterOutpostDungeon& dungeon);

// Whether the player may start this dungeon at this level: it has been cleared, or it is the next one to play.
bool IsReachable(const UserInfo& user, const MasterOutpostDungeon& dungeon, int hardLevel);

}  // namespace OutpostRules
