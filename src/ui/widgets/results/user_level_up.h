#pragma once

#include "ui/framework/scene_popup_controller.h"

class Gauge;
class Grid;
class Label;
struct UserInfo;
struct UserStat;

// One statistic before and after.
class ChangedUserStat : public Component {
 public:
  Handle<Label> title;
  Handle<Label> oldValueLabel;
  Handle<Label> newValueLabel;

  void Apply(const std::string& titleKey, int oldValue, int newValue);
};

// Celebrates the player's new level and lists what grew with it: the scene "UserLevelUpPopup".
class UserLevelupPopup : public ScenePopupController {
 public:
  Handle<Label> level;
  Handle<Label> stamina;
  Handle<Grid> skillGrid;  // the scene's own: the level's disc
  Handle<Grid> statGrid;
  Handle<Node> staminaFull;
  Handle<ChangedUserStat> changedStat;
  List<Ref<UserStat>> userStats;
  Ref<UserInfo> user;
  bool enableClose = false;  // not in its first second, so that a stray tap does not skip it

  void Init(const Ref<UserInfo>& before, const Ref<UserInfo>& after);
  void ReqClose() override;
  void Close() override;

 protected:
  void OnFirstFrame() override;

 private:
  void ShowWhatTheLevelOpens() const;
};

// The player's level, name and experience on a result screen: the template "Results/UserExpBar".
class UserNameExpBar : public Component, public IPopupMsgListener {
 public:
  Handle<Label> userNameLv;
  Handle<Gauge> expBar;
  Handle<Label> expUp;
  Ref<UserInfo> lastUser;  // as before the rewards
  Ref<AudioClip> expSound;
  Handle<ScenePopupController> owner;  // [optional]
  int popupCount = 0;

  void Init(const Ref<UserInfo>& user, const Handle<ScenePopupController>& screen);
  // Plays the gain since Init, and ends once a level-up has been acknowledged.
  Routine ShowUserExpGauge(Ref<UserInfo> user);
  void ExpUpFinish();
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void StackingRequest(const Ref<IPopup>&, const Ref<RequestData>&) override {}  // the result screen keeps the world

 private:
  void ShowName(const UserInfo& user);
  Routine ShowLevelUp(Ref<UserInfo> user);
};
