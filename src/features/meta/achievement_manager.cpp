#include "features/meta/achievement_manager.h"

AchievementManager& AchievementManager::Instance() {
  static AchievementManager instance;
  return instance;
}

void AchievementManager::OnEvent(const std::string& eventType, int64_t value) {
  reports_.GetOrAdd(eventType) += 1;
  if (!best_.Contains(eventType) || best_[eventType] < value) best_.GetOrAdd(eventType) = value;
}

int64_t AchievementManager::Best(const std::string& eventType) const { return best_.GetOr(eventType, 0); }

int AchievementManager::Reports(const std::string& eventType) const { return reports_.GetOr(eventType, 0); }

void AchievementManager::Clear() {
  best_.Clear();
  reports_.Clear();
}
