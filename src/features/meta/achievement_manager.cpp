#include "features/meta/achievement_manager.h"

#include "data/master/master_achievement.h"
#include "data/master/master_table.h"
#include "data/player/local_user_info.h"
#include "data/player/user_info.h"

AchievementManager& AchievementManager::Instance() {
  static AchievementManager instance;
  return instance;
}

void AchievementManager::SetUserInfo(const Ref<UserInfo>& user, std::function<void(int, int64_t, int64_t)> onReached,
                                     Callback onCounted) {
  user_ = user;
  onReached_ = std::move(onReached);
  onCounted_ = std::move(onCounted);
}

void AchievementManager::OnEvent(const std::string& eventType, int64_t value) {
  if (!user_) return;
  const List<Ref<MasterAchievement>> candidates =
      RowsWhere(MasterTable::Instance().MasterAchievement,
                [&](const MasterAchievement& row) { return row.ConditionType == eventType; });
  // The top of a counting chain keeps counting past its goal.
  int64_t openEnded = -1;
  for (const Ref<MasterAchievement>& row : candidates) {
    if (row->ConditionValue == 1 && row->ProcessBy == "GreaterOrEqual") openEnded = std::max(openEnded, row->Repeat);
  }
  if (openEnded < 0) openEnded = std::numeric_limits<int64_t>::max();
  bool counted = false;
  for (const Ref<MasterAchievement>& row : candidates) {
    const int64_t progress = user_->GetAchieveProgress(row->ID);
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
    user_->SetAchieveProgress(row->ID, next);
    if (user_->localInfo) {
      List<Ref<LocalData>>& local = user_->localInfo->AchievementProgress;
      const Ref<LocalData> entry = local.Find([&](const Ref<LocalData>& one) { return one->Key == row->ID; });
      entry ? void(entry->Value = next) : local.Add(New<LocalData>(row->ID, next));
    }
    counted = true;
    if (progress < row->Repeat && next >= row->Repeat && onReached_) onReached_(row->ID, progress, next);
  }
  if (counted && onCounted_) onCounted_();
}

void AchievementManager::Clear() {
  user_ = nullptr;
  onReached_ = {};
  onCounted_ = {};
}
