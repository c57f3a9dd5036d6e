#pragma once

#include "ui/framework/boxes/npc_func.h"

class Button;
class DungeonEventDungeonMenu;
class ItemBox;
class Label;
class Panel;
class Picture;
class SpriteAnimation;
class Sprite;
class ToggleBtnBase;
class TooltipBtn;
struct CardInfo;
struct MasterDungeonEvent;

// The first page of an event's pop-up: what the event is, its first clear's reward to come, and the way in.
class DungeonEventSummaryPage : public Component {
 public:
  Handle<ScenePopupController> listener;
  Handle<Label> dungeonInfoLabel;
  Handle<Label> shopDescLabel;
  Handle<Label> tokenDescLabel;
  Handle<Label> descLabel;
  Handle<Label> unlockDesc;
  Handle<ItemBox> firstClearItem;
  Handle<Button> enterEventDungeonBtn;
  Ref<MasterDungeonEvent> eventInfo;
  Ref<UserInfo> userInfo;

  void Apply(const Ref<UserInfo>& user, const Ref<MasterDungeonEvent>& event);
  void GoToDungeon();
  void GoToOutpost();
  void GoToGachaShop();

  // The page's dot: the event can be entered and has dungeons left to clear.
  static bool HasDungeonsLeft(const Ref<UserInfo>& user, const MasterDungeonEvent& event);
};

// "DungeonEventInfoPopup": an event's pop-up from the hub, with its time left, tokens and a page for what it is, its
// quests and its shop. It closes itself once the shop has closed too.
class DungeonEventInfoPopup : public ScenePopupController {
 public:
  Handle<Picture> titleBG;  // [optional]
  Handle<Label> title;
  Handle<Label> subTitle;
  Handle<Label> timer;
  Handle<Node> charRoot;    // [optional] the event's characters stand under it
  Handle<Panel> charPanel;  // [optional] the characters sort from its layer and order
  Handle<Sprite> tokenImg;
  Handle<Sprite> showCardBtn;  // [optional] shows the heroes that the shop sells
  Handle<Label> tokenCnt;
  Handle<TooltipBtn> tokenTooltip;      // [optional]
  List<Handle<ToggleBtnBase>> tabBtns;  // [optional]
  Handle<Node> mainNoti;
  Handle<Node> questNoti;
  Handle<Node> shopNoti;
  Handle<Label> mainNotiNum;
  Handle<Label> questNotiNum;
  Handle<Label> shopNotiNum;
  Handle<DungeonEventSummaryPage> summaryPage;
  Handle<Node> questPage;
  Handle<Node> shopPage;
  Ref<UserInfo> userInfo;
  Ref<MasterDungeonEvent> eventInfo;
  List<Handle<SpriteAnimation>> createdChars;  // [optional]
  List<Ref<CardInfo>> cardInfos;               // the heroes of the shop, at their best
  int curIdx = -1;

  using ScenePopupController::Open;
  void Open(const PopupListener& listener) override;
  void Init(const Ref<UserInfo>& user, const Ref<MasterDungeonEvent>& event);
  void UserInfoUpdated();
  void OnTabSelected(int index);
  void UpdateMainPage();
  void UpdateQuestPage();
  void UpdateShopPage();
  void ShowShopCards();
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  bool CoveredBy(const std::string& sceneName) override { return sceneName == "GachaMenu"; }

 private:
  void UpdatePage();
  void CreateChars();
  void ShowTitleArt(const std::string& image);
  Routine UpdateTimer();
};

// "DungeonEventPopup": what an event's character on the world map offers: its dungeons and its shop.
class DungeonEventPopup : public NpcFuncPopup {
 public:
  Handle<Label> title;
  Handle<Label> desc;
  Handle<Label> timer;
  Handle<Label> dungeonNotiNum;
  Handle<Node> dungeonNoti;
  Handle<Sprite> tokenImg;
  Handle<Label> tokenCount;
  Handle<TooltipBtn> tokenTooltip;  // [optional]
  Ref<MasterDungeonEvent> info;

  using NpcFuncPopup::Init;
  void Init(int dungeonEventId);
  void UpdateUserInfo(const Ref<UserInfo>& player);
  void ShowEventDungeon();
  void ShowEventShop();
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

  // The stall's screen stands over the lower part of the map: the camera drops so that the character stays in sight.
  static constexpr float kShopCameraDrop = -45;
  float FramedCameraY() const;  // the camera offset's height while it frames the character

 protected:
  void OnEnable() override;

 private:
  Routine UpdateTimer();
  void FrameCamera(float drop, float seconds);
};
