/*
 * Feeds game events into the achievement rows of the master table and writes the new progress to
 * the player's list and its local copy. Both event entries end in the same scan over the rows of
 * one condition type. SetUserInfo has to come first: without a user an event is dropped, and Clear
 * brings that state back.
 */
#include "features/meta/achievement_manager.h"

#include "data/master/master_achievement.h"
#include "data/master/master_table.h"
#include "data/player/local_user_info.h"
#include "data/player/user_info.h"
#include "features/meta/quests/diary_menu.h"
#include "platform/scene/scene.h"
#include "ui/framework/scene_popup_controller.h"

AchievementManager& AchievementManager::Instance() {
  static const Ref<AchievementManager> instance = New<AchievementManager>();  // counted, as battles hold it too
  return *instance;
}

void AchievementManager::OnEvent(const std::string& evt, int64_t customValue, int64_t, const std::string&) {
  OnEvent(evt, customValue);
}

void AchievementManager::SetUserInfo(const Ref<UserInfo>& player, const Handle<ScenePopupController>& listener) {
  user = player;
  father = listener;
}

void AchievementManager::OnEvent(const std::string& eventType, int64_t value) {
  if (!user) return;
  const List<Ref<MasterAchievement>> candidates =
      RowsWhere(MasterTable::Instance().MasterAchievement,
                [&](const MasterAchievement& row) { return row.ConditionType == eventType; });
  // The top of a counting chain keeps counting past its goal.
  int64_t openEnded = -1;
  // Among the rows that ask for a value of at least 1, the largest Repeat wins: with goals of 10,
  // 50 and 100, the row of 100 counts on while the other two stop once reached.
  for (const Ref<MasterAchievement>& row : candidates) {
    if (row->ConditionValue == 1 && row->ProcessBy == "GreaterOrEqual") openEnded = std::max(openEnded, row->Repeat);
  }
  // Without such a row the limit becomes a number out of reach of ordinary goals, so finished rows
  // are skipped below.
  if (openEnded < 0) openEnded = std::numeric_limits<int64_t>::max();
  bool counted = false;
  for (const Ref<MasterAchievement>& row : candidates) {
    const int64_t progress = user->GetAchieveProgress(row->ID);
    if (progress >= row->Repeat && row->Repeat != openEnded) continue;
    bool passes = false;
    if (row->ProcessBy == "Equal")
      passes = value == row->ConditionValue;
    else if (row->ProcessBy == "Greater")
      passes = value > row->ConditionValue;
    else if (row->ProcessBy == "GreaterOrEqual")
      passes = value >= row->ConditionValue;
    if (!passes) continue;
    const int64_t next = row->Accumulate ? progress + value : progress + 1;
    user->SetAchieveProgress(row->ID, next);
    if (user->localInfo) {
      List<Ref<LocalData>>& local = user->localInfo->AchievementProgress;
      const Ref<LocalData> entry = local.Find([&](const Ref<LocalData>& one) { return one->Key == row->ID; });
      entry ? void(entry->Value = next) : local.Add(New<LocalData>(row->ID, next));
    }
    counted = true;
    // The old count has to lie below the goal, so the toast comes once; a chain's top that goes
    // from 100 to 101 stays silent.
    if (progress < row->Repeat && next >= row->Repeat && father) {
      father->OnMessage(nullptr, EPopupMsg::AchievementToast, {Value(Ref<Object>(row)), progress, next});
    }
  }
  if (!counted) return;
  if (const Handle<DiaryMenu> diary = Scenes::Find<DiaryMenu>(Search::WithInactive)) diary->AchievementsCounted();
}

void AchievementManager::Clear() {
  user = nullptr;
  father = {};
}
