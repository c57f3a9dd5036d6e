#pragma once

#include "base/base.h"
#include "platform/scene/handle.h"
#include "ui/framework/popup.h"

struct UserInfo;
class ScenePopupController;

// Counts the achievements that the game counts itself. An event of a kind advances every achievement of that condition
// type whose test its value passes: by one, or by the value for an accumulating one. The progress goes into the
// player's list and the local store, which reaches the server with the next report. Battles hold it among their
// listeners.
class AchievementManager : public Object, public IEventListener {
 public:
  static AchievementManager& Instance();

  Ref<UserInfo> user;                   // the player of this run
  Handle<ScenePopupController> father;  // hears of an achievement whose goal was just reached: the hub

  void SetUserInfo(const Ref<UserInfo>& player, const Handle<ScenePopupController>& listener);
  // A count also draws the hub's diary tab anew.
  void OnEvent(const std::string& eventType, int64_t value);
  // A battle's event: counted by its name and value.
  void OnEvent(const std::string& evt, int64_t customValue, int64_t addCount, const std::string& condition) override;
  void Clear();  // for another player
};
