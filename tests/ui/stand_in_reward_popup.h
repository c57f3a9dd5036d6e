#pragma once

#include "ui/framework/boxes/show_box.h"

// Takes the place of the reward screen, and remembers what it was asked to show.
class StandInRewardPopup : public ScenePopupController, public IRewardPopup {
 public:
  std::string shownTitle;
  int rewardCount = 0;

  void SetData(const Ref<GeneralReward>&, const std::string& title, const std::string&, Callback) override {
    shownTitle = title;
    rewardCount = 1;
  }
  void SetData(const List<Value>& rewards, const std::string&, const std::string&, Callback) override {
    rewardCount = rewards.Count();
  }
  void OverrideTitle(const std::string& text) override { shownTitle = text; }
};
