#pragma once

#include "ui/framework/scene_popup_controller.h"

class Button;
class Gauge;
class ItemBox;
class Label;
class PositionTweener;
class ProgressBar;
struct MasterQuest;
struct UserInfo;

// The toast of a guide quest that has moved on: its text, and the count rolling from the old to the new value.
class GuideQuestToast : public Component {
 public:
  Handle<Label> desc;
  Handle<Label> progress;
  Handle<ProgressBar> progressBar;
  Handle<Node> finishEff;  // shown when the bar fills

  // `append`: the toast on show goes on with a newer count of the same quest, and rolls almost at once.
  void Apply(const Ref<MasterQuest>& quest, int64_t oldValue, int64_t newValue, bool append);
  bool IsAnimating() const { return animating; }

 private:
  bool animating = false;
};

// The hub's slide-in panel of the guide quest, with the button that claims its reward. It shows for a while when it
// is first enabled and folds to its button; the hub hides it whenever the player's state changes.
class GuideQuestViewer : public Component {
 public:
  Handle<ScenePopupController> father;  // [optional] the hub sets it
  Handle<Label> desc;
  Handle<Button> rewardBtn;
  Handle<ItemBox> rewardBox;  // [optional]
  Handle<Node> btnProgressbar;
  Handle<Gauge> questProgress;  // [optional]
  Handle<PositionTweener> tweenPos;
  float showDuration = 2;
  Ref<UserInfo> user;
  bool canShow = true;

  void Open();
  void Close();
  void ShowBtnProgressbar();
  void Toggle();
  void ClaimReward();
  void UserinfoUpdated(const Ref<UserInfo>& player);

 protected:
  void OnEnable() override;
};
