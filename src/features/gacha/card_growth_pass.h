#pragma once

#include "ui/framework/display/switches.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"

class Button;
class CardGrowthPassListPopup;
class CardGrowthPassPopup;
class CardIllustration;
class ItemBox;
class Label;
class TrackListItem;
class LayoutContainer;
class Picture;
class ScrollView;
class Sprite;
class Widget;
struct CardGrowthPassInfo;
struct CardGrowthPassReward;
struct CardInfo;
struct MasterCardGrowthPass;
struct UserInfo;

// A card growth pass in the list of passes: its title, its picture, how far the player's hero has grown, and a dot
// while rewards are due.
class UIListItemCardGrowthPass : public UIListItem<Ref<MasterCardGrowthPass>> {
 public:
  Handle<Label> title;
  Handle<Picture> background;      // [optional]
  List<Handle<Sprite>> gradeList;  // [optional] six grades, then the transcendence grades
  Handle<Node> noti;
  Handle<Label> numNoti;  // [optional]

  using UIListItem::Apply;
  void Apply(const Ref<MasterCardGrowthPass>& pass) override;
  void OnChosen();
};

// One step of a pass: the grade it asks of the pass's hero, its free reward and its upgrade reward, each claimable
// once the step is reached, the upgrade one only on an upgraded pass.
class UIListItemCardGrowthPassRewards : public UIListItem<Ref<CardGrowthPassReward>> {
 public:
  List<Handle<Sprite>> GradeStars;  // as many as the grade plus one are shown
  Handle<Sprite> atb;               // [optional]
  Handle<Node> charRoot;            // [optional] where the hero's picture stands
  Handle<Picture> charImg;          // [optional]
  Handle<ItemBox> freePassReward;
  Handle<ItemBox> diaPassReward;
  Handle<Node> lockObj;  // over the upgrade reward while the pass is not upgraded
  Handle<Node> rewardedRoot_Free;
  Handle<Node> rewardedRoot_Dia;
  Handle<Button> freeRewardBtn;
  Handle<Button> diaRewardBtn;
  Handle<Node> freeRewardBG;        // [optional] where no button stands
  Handle<Node> diaRewardBG;         // [optional]
  Handle<CardGrowthPassPopup> pop;  // [optional] set by the pop-up

  using UIListItem::Apply;
  void Apply(const Ref<CardGrowthPassReward>& step) override;
  void OnFree();
  void OnUpgrade();
};

// A tab of one showable pass.
class CardGrowthPassTab : public ToggleBtnBase {
 public:
  Handle<CardGrowthPassPopup> popup;  // [optional] set by the pop-up

  void OnTap();
};

// One card growth pass: a tab for each showable pass, the hero in the pass's colours, the steps from the highest down
// with their claims, and a claim of all that are due. The scene "CardGrowthPassPopup".
class CardGrowthPassPopup : public ScenePopupController {
 public:
  Handle<Label> title;
  Handle<ScrollView> scrollview;
  Handle<UIList> rewardList;
  Handle<Sprite> rewardBG;           // [optional]
  Handle<Sprite> bgBottomGradation;  // [optional]
  Handle<Sprite> background;         // [optional]
  Handle<Sprite> upgradePassBG;      // [optional]
  Handle<TrackListItem> cursor;      // [optional] level with the highest step reached, and kept in the view
  Handle<CardIllustration> illust;   // [optional]
  Handle<Node> upgradedMark;
  Handle<Node> reqAllRewardsBtn;
  Handle<ScrollView> tabScrollview;  // [optional]
  Handle<LayoutContainer> tabGrid;
  Handle<CardGrowthPassTab> tabTemplate;
  Ref<UserInfo> userInfo;
  Ref<CardGrowthPassInfo> curInfo;
  Ref<MasterCardGrowthPass> mcgp;
  Ref<CardInfo> ci;
  List<Handle<CardGrowthPassTab>> createdTabs;
  List<Ref<MasterCardGrowthPass>> activatedPass;
  Handle<UIListItemCardGrowthPassRewards> cursorRow;  // [optional] the row of the highest step reached

  void Init(const Ref<UserInfo>& user, const Ref<MasterCardGrowthPass>& pass);
  void SelectTab(int passID);
  void ReqFreeReward(const Handle<UIListItemCardGrowthPassRewards>& row);
  void ReqUpgradeReward(const Handle<UIListItemCardGrowthPassRewards>& row);
  void ReqRemainRewards();
  Ref<MasterCardGrowthPass> GetData() const { return mcgp; }
  Ref<CardGrowthPassInfo> GetUserData() const { return curInfo; }
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 private:
  void InitTab();
  void UpdatePassUI();
  void UpdateUI();
  void ReadUserData();
  void Claim(const std::string& function, const Dict& params);
};

// The showable passes, those with the most rewards due first. The scene "CardGrowthPassListPopup".
class CardGrowthPassListPopup : public ScenePopupController {
 public:
  Handle<ScrollView> scrollView;
  Handle<UIList> passList;
  Handle<Node> minScrollArea;  // [optional]
  List<Ref<MasterCardGrowthPass>> dataList;
  Ref<UserInfo> user;

  void Init(const Ref<UserInfo>& player);
  void UpdateUI();
  void ShowCardGrowthPass(const Handle<UIListItemCardGrowthPass>& row);
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
};
