#pragma once

#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"

class Button;
class Grid;
class ItemBox;
class Label;
class Picture;
class PositionTweener;
class ScrollView;
class Sprite;
class UIListItemCardViewer;
struct CardCollectEventInfo;
struct EnchantEvent;
struct GeneralReward;

// A step of a card-collect event: the heroes of the event to own, and what that pays.
struct CardCollectStep : Object {
  int CardCnt = 0;
  Ref<GeneralReward> Reward;
};

class CardCollectEventPopup;

// A step's row: its reward, and its claim once the player owns enough of the event's heroes.
class UIListItemCardCollectEventReward : public UIListItem<Ref<CardCollectStep>> {
 public:
  Handle<CardCollectEventPopup> father;  // [optional] the screen around it unless set
  Handle<ItemBox> reward;
  Handle<Button> takeBtn;
  Handle<Node> received;
  Handle<Node> line;  // [optional]
  Handle<Label> stepLabel;
  Handle<PositionTweener> tweenPosition;  // [optional]
  Handle<Node> takeBtnHolder;             // [optional] scaled by the state; the button's parent unless set
  int step = 0;

  void Apply(const Ref<CardCollectStep>& item) override;
  void UserinfoUpdated(const Ref<UserInfo>& player, const Ref<CardCollectEventInfo>& record);
  void ReqReward();
};

// "CardCollectEventPopup": a running card-collect event: its heroes, owned or not, how many of them the player owns,
// and the steps that this pays.
class CardCollectEventPopup : public ScenePopupController {
 public:
  Handle<Label> desc;
  Handle<Label> tooltip;
  Handle<Label> timer;
  Handle<Sprite> background;          // [optional]
  Handle<Sprite> rewardBtn;           // [optional]
  Handle<Sprite> rewardBtnSpike;      // [optional]
  Handle<ScrollView> cardScrollView;  // [optional]
  Handle<Node> rewardGrid;
  Handle<Grid> cardGrid;
  Handle<UIList> rewardList;
  Handle<UIList> cardList;
  Handle<Sprite> progressFG;
  Handle<Picture> backgroundTexture;  // [optional]

  Ref<EnchantEvent> eventInfo;
  Ref<CardCollectEventInfo> cardCollectEventInfo;
  List<Ref<CardCollectStep>> rewards;
  List<int> cardIDs;
  Ref<UserInfo> user;
  float oriFGWidth = 0;
  float oriCardGridCellWidth = 0;

  void Apply(const Ref<UserInfo>& player);
  void UserinfoUpdated(const Ref<UserInfo>& player);
  void ReqEventReward(int cardCnt);
  void OnPressCard(const Handle<UIListItemCardViewer>& row);
  void OnReleaseCard();
  void ReqClose() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

  // The heroes of the event that the player owns, each copy counted.
  static int OwnedCount(const UserInfo& player, const List<int>& cardIDs);
  // The first running event of this kind.
  static Ref<EnchantEvent> RunningEvent();

 protected:
  void OnCreate() override;
  bool CoveredBy(const std::string& sceneName) override { return sceneName == "ShopMenu"; }

 private:
  Routine UpdateTimer();
};
