#pragma once

#include "base/base.h"

struct UserInfo;
class IPopupMsgListener;

// Counts the achievements that the game counts itself. An event of a kind advances every achievement of that condition
// type whose test its value passes: by one, or by the value for an accumulating one. The progress goes into the
// player's list and the local store, which reaches the server with the next report.
class AchievementManager {
 public:
  static AchievementManager& Instance();

  // For the player of this run; `onReached` hears of an achievement whose goal was just reached, `onCounted` of any
  // count (the diary rebuilds its tab).
  void SetUserInfo(const Ref<UserInfo>& user,
                   std::function<void(int achievementID, int64_t prev, int64_t now)> onReached, Callback onCounted);
  void OnEvent(const std::string& eventType, int64_t value);
  void Clear();  // for another player

 private:
  Ref<UserInfo> user_;
  std::function<void(int, int64_t, int64_t)> onReached_;
  Callback onCounted_;
};
