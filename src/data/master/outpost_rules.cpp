/*
 * Computes campaign prices, rewards, stars and lessons, and decides which dungeons a player may
 * start. Hard levels hang on two lookups: RecordKey chooses the player's records and HardLevelRow
 * the level's surcharge, with a missing row treated as no surcharge. A clear record below 0 means
 * not cleared throughout. IsReachable combines these with the chapter's order and the lessons on
 * its road.
 */
#include "data/master/outpost_rules.h"

#include "data/master/const_value.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "data/master/master_training_dungeon.h"
#include "data/master/open_condition.h"
#include "data/master/record_helpers.h"
#include "data/master/tutorial_step.h"
#include "data/player/user_info.h"

namespace {

// The ceiling of an amount times a rate. A rate such as 1.2 lies a hair off its decimal value in binary, so a product
// within a millionth of a whole number is that number: 100 at 1.2 is 120, where the plain ceiling makes it 121.
int CeilOfProduct(double value) {
  const double whole = RoundHalfEven(value);
  // The tolerance grows with the value but is at least a millionth, so small amounts are covered
  // too. A real fraction still rounds up: 120.3 is 0.3 away from 120 and gives 121.
  return ToInt32(std::fabs(value - whole) <= 1e-6 * std::fmax(1.0, std::fabs(value)) ? whole : std::ceil(value));
}

}  // namespace

namespace OutpostRules {

Ref<MasterTrainingDungeon> LessonBefore(const MasterOutpost& outpost, const MasterOutpostDungeon& dungeon) {
  // DungeonOrder is compared with the dungeon's position in the chapter's list, counted from 0,
  // and not with its ID.
  const int order = outpost.Dungeons.IndexOf(dungeon.ID);
  return FindRow(Tables().MasterTrainingDungeon, [&](const MasterTrainingDungeon& lesson) {
    return lesson.Enabled && lesson.OutpostID == outpost.ID && lesson.DungeonOrder == order;
  });
}

bool HoldsFirstBattleLesson(const UserInfo& user, const MasterOutpostDungeon& dungeon) {
  const std::string tag = Format("FirstOutpost{0}", dungeon.ID);
  return user.GetModClearRecord("Outpost", dungeon.ID) < 0 &&
         FindRow(Tables().TutorialStep, [&](const TutorialStep& step) { return step.Tag == tag; }) != nullptr;
}

bool HoldsPickLesson(const UserInfo& user, const MasterOutpostDungeon& dungeon) {
  const Ref<MasterOutpost> outpost = Tables().MasterOutpost.GetOr(dungeon.OutpostID);
  const Ref<OpenCondition> lesson = FindRow(
      Tables().OpenCondition, [](const OpenCondition& row) { return row.GameMod == "ThreeCardPickerMulligan"; });
  // The condition names the chapter to be cleared, hence the + 1: ChapterNumber 2 puts the lesson
  // in the first dungeon of chapter 3. The list must be known not to be empty before First() is
  // called.
  return lesson && outpost && lesson->ChapterNumber + 1 == outpost->ChapterNumber && !outpost->Dungeons.Empty() &&
         outpost->Dungeons.First() == dungeon.ID && user.GetModClearRecord("Outpost", dungeon.ID) < 0;
}

std::string RecordKey(int hardLevel) { return hardLevel < 1 ? "Outpost" : Format("HardOutpost{0}", hardLevel); }

Ref<MasterHardOutpost> HardLevelRow(int hardLevel) {
  if (hardLevel < 1) return nullptr;
  return FindRow(Tables().MasterHardOutpost,
                 [&](const MasterHardOutpost& row) { return row.Enabled && row.HardLevel == hardLevel; });
}

int DungeonStamina(int dungeonID, int hardLevel) {
  // The ID must be that of an existing row, because the result is dereferenced unchecked.
  const int stamina = Tables().MasterOutpostDungeon[dungeonID]->Stamina;
  const Ref<MasterHardOutpost> row = HardLevelRow(hardLevel);
  return row ? stamina + row->AddStamina : stamina;
}

double RewardMultiplier(const MasterOutpostDungeon& dungeon, int hardLevel) {
  const Ref<MasterHardOutpost> row = HardLevelRow(hardLevel);
  if (!row || dungeon.Stamina <= 0) return 1;
  // The cast keeps the fraction: AddStamina 5 on Stamina 10 gives 1.5, where integer division
  // would give 1. A dungeon without a stamina price has returned 1 above, which also avoids
  // dividing by zero.
  return static_cast<double>(row->AddStamina) / dungeon.Stamina + 1;
}

int PaidAmount(int amount, double levelMultiplier, float pickMultiplier) {
  // Rounding twice can pay more than rounding once: 15 at 1.5 is 22.5, so 23, and 23 at 1.2 is
  // 27.6, so 28, whereas 15 * 1.5 * 1.2 is 27.
  return CeilOfProduct(CeilOfProduct(levelMultiplier * amount) * static_cast<double>(pickMultiplier));
}

int CardPickFriendPoint(int dungeonID, int hardLevel) { return PickSwapPrice(DungeonStamina(dungeonID, hardLevel)); }

int PickSwapPrice(int stamina) {
  const Ref<ConstValue> values = MasterTable::Const();
  // Narrowing drops the tiny excess of a double product: 0.07 * 100 gives 7.000000000000001, whose
  // ceiling is 8, but as a float it is 7.
  const float product = static_cast<float>(values->DungeonResultMulliganPriceRatio * stamina);
  return values->DungeonResultMulliganPrice + CeilToInt(product);
}

int ChapterStars(const UserInfo& user, const MasterOutpost& outpost, int hardLevel) {
  const std::string key = RecordKey(hardLevel);
  int stars = 0;
  for (const int id : outpost.Dungeons) {
    const Ref<MasterOutpostDungeon> dungeon = Tables().MasterOutpostDungeon.GetOr(id);
    // A negative record counts as 0, so that it takes nothing off the other dungeons' stars.
    if (dungeon && dungeon->Enabled) stars += std::max(user.GetModStarRecord(key, id), 0);
  }
  return stars;
}

bool IsReachable(const UserInfo& user, const MasterOutpostDungeon& dungeon, int hardLevel) {
  const Ref<MasterOutpost> outpost = Tables().MasterOutpost.GetOr(dungeon.OutpostID);
  if (!outpost || !outpost->Enabled || !outpost->Dungeons.Contains(dungeon.ID)) return false;
  // This comes before the level and lesson checks, so a cleared dungeon can be replayed whatever
  // they say.
  if (user.GetModClearRecord(RecordKey(hardLevel), dungeon.ID) >= 0) return true;
  if (hardLevel >= 1) {
    // A level opens once its required chapter is cleared on the level below, as its button shows.
    const Ref<MasterHardOutpost> row = HardLevelRow(hardLevel);
    const Ref<MasterOutpost> required = row ? Tables().MasterOutpost.GetOr(row->ReqOutpostID) : nullptr;
    // Level 1 looks at the clears of level 0, the normal one. A level without an enabled row ends
    // here as well, since it has no required chapter.
    if (!required || !user.IsClearedOutpost(required, hardLevel - 1)) return false;
    if (outpost->ID > user.GetLastOutpostID(hardLevel, true)) return false;
  } else if (const Ref<MasterTrainingDungeon> lesson = LessonBefore(*outpost, dungeon)) {
    // At the normal level a lesson on the road before a dungeon must be passed first, as its token shows.
    if (user.GetModClearRecord("TrainingDungeon", lesson->ID) < 0) return false;
  }
  // Passing the checks above is not enough: of the dungeons not yet cleared, just the player's
  // current one at this level can be started.
  return dungeon.ID == user.GetLastOutpostDungeon(hardLevel);
}

}  // namespace OutpostRules
