#pragma once

#include "ui/framework/scene_popup_controller.h"

class Grid;
class Label;
class LayoutContainer;
class RankRewardListItem;
class Sprite;
class ToggleBtnBase;
struct GeneralReward;
struct MasterRewardsData;

// One tab of a table of rewards: its rows, and the player's own row if any.
struct RewardListTabData : Object {
  std::string tabName;       // a text key
  std::string conditionKey;  // a text key, the heading of the page
  List<Ref<MasterRewardsData>> rewardData;
  Ref<MasterRewardsData> myReward;

  std::string GetName() const;
};

// The rows of one tab.
class RewardListPage : public Component {
 public:
  Handle<Label> condition;
  Handle<LayoutContainer> grid;
  Handle<Node> empty;  // [optional]
  Handle<RankRewardListItem> rowTemplate;

  void Init(const Ref<RewardListTabData>& data);
  // Arena boxes of one kind and tier add up; every other reward is copied.
  static List<Ref<GeneralReward>> GetMergeList(const List<Ref<GeneralReward>>& rewards);
  static Ref<GeneralReward> GetNewRewardInfo(const Ref<GeneralReward>& reward);

 protected:
  void OnCreate() override;
};

// A table of rank or score rewards in tabs: the scene "RewardListTabPopup".
class RewardListTabPopup : public ScenePopupController {
 public:
  static constexpr float kMaxInnerHeight = 415;

  Handle<Label> title;
  Handle<Sprite> innerBG;
  Handle<LayoutContainer> tabGrid;
  Handle<Node> pageRoot;
  Handle<RewardListPage> pageTemplate;
  Handle<ToggleBtnBase> tabTemplate;
  List<Handle<RewardListPage>> createdPages;
  List<Handle<ToggleBtnBase>> createdTabs;

  void Init(const std::string& titleKey, const List<Ref<RewardListTabData>>& tabs, int firstPage);
  void ChangePage(int index);  // the tabs' buttons lead here

 protected:
  void OnCreate() override;
};
