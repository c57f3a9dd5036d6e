#pragma once

#include "base/base.h"

// The tracker of the achievement progress that the game counts on the device. Screens report events to it by type; it
// keeps, for each type, the highest value reported and how often one was, for the achievements that count that type.
class AchievementManager {
 public:
  static AchievementManager& Instance();

  void OnEvent(const std::string& eventType, int64_t value);
  int64_t Best(const std::string& eventType) const;  // 0 before the first report
  int Reports(const std::string& eventType) const;
  void Clear();  // for another player

 private:
  Map<std::string, int64_t> best_;
  Map<std::string, int> reports_;
};
