#pragma once

#include "base/base.h"
#include "platform/scene/handle.h"

struct UserInfo;
class ScenePopupController;

// Counts the achievements that the game counts itself. An event of a kind advances every achievement of that condition
// type whose test its value passes: by one, or by the value for an accumulating one. The progress goes into the
// player's list and the local store, which reaches the server with the next report.
class AchievementManager {
 public:
  static AchievementManager& Instance();

  Ref<UserInfo> user;                   // the player of this run
  Handle<ScenePopupController> father;  // hears of an achievement whose goal was just reached: the hub

  void SetUserInfo(const Ref<UserInfo>& player, const Handle<ScenePopupController>& listener);
  // A count also draws the hub's diary tab anew.
  void OnEvent(const std::string& eventType, int64_t value);
  void Clear();  // for another player
};
