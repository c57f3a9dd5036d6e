#pragma once

#include "ui/framework/scene_popup_controller.h"

class AudioClip;
class Label;
class LayoutContainer;
class RewardBar;
class ScrollView;

// "RaidReward": whether the boss fell and the player's place, then the claim's rewards dealt out one row at a time,
// raid boxes closed until the player opens them there or all at once.
class RaidReward : public ScenePopupController {
 public:
  Handle<Node> victory;
  Handle<Node> defeat;  // [optional]
  Handle<Label> rank;
  Handle<Label> userNameLv;
  Handle<Node> clearInfo;
  Handle<Node> newRecordEff;  // [optional]
  Handle<Node> btnRoot;
  Handle<Node> btnClose;
  Handle<Node> btnOpenAll;
  Handle<LayoutContainer> rewardTableGrid;
  Handle<ScrollView> scrollView;  // [optional]
  Handle<RewardBar> rewardBar;
  Ref<AudioClip> soundComplete;  // [optional] as each reward is dealt
  List<Handle<RewardBar>> createdRewardBars;
  bool waitForReward = false;
  bool waitShowReward = false;
  std::string boxTierKey = "RaidBoxTier";  // the key that makes a reward a closed box of that tier

  void Apply(bool win, int myRank, const List<Value>& rewards);
  void OpenAllBox();
  void ReqClose() override;
  void Close() override;
  bool CanClose() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

  bool HasUnopened() const;

 protected:
  void OnFrame() override;
  // The result, with `shownRank` in the rank label on a win, then the rewards one by one.
  Routine ShowResultAll(bool win, std::string shownRank, List<Value> rewards);
  void Start(bool win, const std::string& shownRank, const List<Value>& rewards);

 private:
  void UpdateButton();
};
