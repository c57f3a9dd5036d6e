#pragma once

#include "ui/framework/lists/ui_list.h"

class Button;
class Label;
class Picture;
class ScaleTweener;
class Sprite;
struct MasterAchievement;

// One achievement with what it pays: a card, a skin, a title or an amount, and how far the player has come.
class AchievementItem : public Component {
 public:
  Handle<Label> title;
  Handle<Label> desc;
  Handle<Label> progress;  // [optional]
  Handle<Label> rewardValue;
  Handle<Label> cardTierText;   // [optional]
  Handle<Label> userTitleDesc;  // [optional]
  Handle<Button> rewardBtn;     // [optional]
  Handle<Sprite> rewardType;
  Handle<Sprite> cardImg;         // [optional]
  Handle<Picture> cardRewardImg;  // [optional]
  Handle<Node> userTitleRoot;     // [optional]
  Ref<MasterAchievement> data;

  void Apply(const Ref<MasterAchievement>& achievement);
  void UpdateInfo(int64_t progressValue);
};

// An achievement in three looks: on its way, reached and waiting to be taken, and taken. Once it is reached, the look
// of the way shrinks away and the reached one grows in.
class AchievementBox : public UIListItem<Ref<MasterAchievement>> {
 public:
  Handle<AchievementItem> onGoingItem;
  Handle<AchievementItem> onAchieveItem;
  Handle<AchievementItem> onFinishItem;
  Handle<ScaleTweener> HideOnGoing;
  Handle<ScaleTweener> ShowOnAchieve;
  Ref<UserInfo> user;
  float oriDelay = 0;  // the delay that the scene gave the growing in

  void Apply(const Ref<MasterAchievement>& achievement) override;
  void UpdateUserInfo(const Ref<UserInfo>& player, int64_t progress);
  void SetTweenScaleDelay(float delay);  // a list's rows grow in one after another

 private:
  void OnCreate() override;
  void OnLateFrame() override;  // its items again in a new language
  std::optional<int> shownRevision;
};
