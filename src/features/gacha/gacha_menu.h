#pragma once

#include <functional>

#include "data/master/gacha_shop_price.h"
#include "data/master/general_reward.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"

class Button;
struct EnchantEvent;
class Label;
class LayoutContainer;
class Picture;
struct MasterSelectionGachaExtraInfo;
struct SelectionGachaInfo;
class Sprite;
struct UserInfo;

class GachaMenu;

class GachaBoxGroup;

// One tappable gacha of the hub: its name and picture, whether it is open, its badges, and for a gacha of limited time
// the count-down after which it closes itself.
class GachaBox : public Component {
 public:
  enum class GachaType { Card, Equipment, Rune };

  GachaType gachaType = GachaType::Card;
  int shopID = 0;   // the row of its gacha ("id" names nodes in a layout)
  int freeID = -1;  // the row of its free draws, or none
  Handle<Button> button;
  Handle<Picture> image;                     // [optional]
  Handle<Picture> addToGachaEventCharacter;  // [optional] the hero an event adds to this gacha
  Handle<Label> title;
  Handle<Label> timer;               // [optional]
  Handle<Label> reqConditionLabel;   // [optional]
  Handle<Label> eventLabel;          // [optional]
  Handle<Label> gachaInfoLabel;      // [optional]
  Handle<Node> freeNoti;             // [optional]
  Handle<Node> newNoti;              // [optional]
  Handle<Node> mythSummonNoti;       // [optional]
  Handle<Node> reqConditionBlocker;  // [optional]
  Handle<Node> addToGachaEventTag;   // [optional]
  Handle<Node> mythQuestBtn;         // [optional] leads to the quest while the gacha of myths is shut

  Handle<GachaMenu> gachaMenu;          // [optional]
  Handle<GachaBoxGroup> gachaBoxGroup;  // [optional] the nearest group above it
  Ref<UserInfo> user;
  Ref<GachaShopPrice> info;
  Ref<GachaShopPrice> freeInfo;
  std::function<bool()> canFreeGacha = [] { return false; };  // whether the free row has draws left
  Ref<EnchantEvent> showEvent;
  bool isOpen = true;
  static constexpr const char* CARD_NOTI_DATA_KEY = "CardGachaItems";

  void Init(const Handle<GachaMenu>& menu, const Ref<UserInfo>& player);
  void Init(GachaType type, int id);
  void UpdateUserInfo();
  void RefreshNewNoti();
  Ref<GachaShopPrice> GetInfo() const { return info; }
  Ref<GachaShopPrice> GetFreeInfo() const { return freeInfo; }
  bool IsTimeLimited() const;
  void OnTap();
  void OpenMythQuest();

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  void CheckReqLevel(const std::string& content);
  void CheckMythQuest();
  void ShowEventGacha(const CardGachaShop& shop);
  void ShowAddedHero();
  void ShowBadges(DateTime now);
  Routine UpdateByTime();
};

// Boxes shown together: the group shows while one of its boxes is shown and can be opened.
class GachaBoxGroup : public Component {
 public:
  List<Handle<GachaBox>> gachaBoxes;  // [optional] found below it

  void Init();
  void UpdateVisible();
};

// A part of the hub with a look of its own while an event adds heroes to the gachas of its kind of odds.
class GachaBoxSelector : public Component {
 public:
  std::string chanceType;
  Handle<Node> normalObj;
  Handle<Node> eventObj;
  Handle<Picture> eventBackground;
  Handle<Label> eventDesc;
  Handle<Label> title;
  Handle<Sprite> btn1;  // [optional]
  Handle<Sprite> btn9;  // [optional]
  Handle<Sprite> btnQ;  // [optional]
  Ref<EnchantEvent> eventInfo;

  // The four values of the event's description: the heroes, the reward, its total, and the end.
  static List<std::string> DescArguments(const EnchantEvent& event, DateTime now);

 protected:
  void OnEnable() override;

 private:
  void ShowEvent(bool shown);
  Routine FinishEvent(DateTime end);
};

// The entry of one selection gacha: its name, its notice, its end, and the way to it.
class UIListItemSelectionGachaBox : public UIListItem<Ref<SelectionGachaInfo>> {
 public:
  Handle<ScenePopupController> father;  // the screen it stands on, which hears of the selection gacha's screen
  Handle<Node> charRoot;                // [optional]
  Handle<Label> title;
  Handle<Label> notiStr;
  Handle<Label> timer;
  Handle<Button> button;
  Handle<Picture> image;  // [optional] the gacha's own picture
  Ref<CardGachaShop> info;
  Ref<MasterSelectionGachaExtraInfo> gachaExtraInfo;
  int gachaIdx = -1;

  using UIListItem::Apply;
  void Apply(const Ref<SelectionGachaInfo>& entry) override;
  void SelectionGacha();

 protected:
  void OnEnable() override;

 private:
  Routine UpdateTimer();
};

// The banner of a summon festival, shown in place of the menu's own words while one runs.
class LegendFest : public Component {
 public:
  Handle<Label> legendFestTimer;
  Handle<Label> legendFestName;
  Handle<Label> legendFestDesc;

  void Init(const Ref<EnchantEvent>& evt);
  void UpdateTimer(DateTime endDate);
  // The running event of that target with the largest second parameter; the first of them on a tie.
  static Ref<EnchantEvent> Largest(const std::string& atb);
};

// The screen of every summon: the boxes of the card, equipment and rune gachas, the selection gachas, and the legend
// tickets held. The scene "GachaMenu".
class GachaMenu : public ScenePopupController {
 public:
  // The running events that show a gacha in the hub.
  static List<Ref<EnchantEvent>> GachaEvents();
  List<Handle<GachaBox>> gachaBoxes;
  List<Handle<GachaBoxGroup>> gachaBoxGroups;  // [optional] those below it, when the layout names none
  Handle<GachaBox> pickupGachaBoxTemplate;     // [optional] copied for each featured gacha that an event shows
  Handle<LayoutContainer> grid;                // [optional] what lays the boxes out
  Handle<Node> selectionGachaBox;
  Handle<Node> legendGachaBox;  // [optional]
  Handle<Label> selectionGachaTimer;
  Handle<Label> legendTicketCount;  // [optional]
  Handle<Node> pickupGrid;
  Handle<UIListItemSelectionGachaBox> singleSelectionGachaBox;
  Handle<LegendFest> legendFest;  // [optional]
  Handle<Node> normalRoot;        // [optional]
  Ref<EnchantEvent> curFestEvent;
  Ref<UserInfo> user;
  std::string oldReplaceableCurrency;
  int oldReplaceableCurrencyAmount = 0;
  List<std::string> showExtraList = {"FriendPoint",      "LegendTicket",    "DiaSummonTicket",
                                     "MythSummonTicket", "EquipmentTicket", "RuneTicket"};

  void Init(const Ref<UserInfo>& player);
  void UpdateUserInfo();
  void ShowGachaDetail(const Handle<GachaBox>& box);
  void RepositionBoxes();  // on the next frame
  // The featured gachas that running events show, in the order of their events' first parameter.
  static List<Ref<EnchantEvent>> PickupEvents();
  // The badges of new gachas: after the login the sets of running gacha events not seen before become new; on the very
  // first run all count as seen. A set stays new until its box is opened.
  static void InitNewNotiData();
  static bool IsShowNoti();
  static bool IsShowNoti(int eventSetID);
  void SelectionGacha();
  void OpenMythQuestPopup();
  void Open(const PopupListener& listener) override;
  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  void OnEnable() override;

 private:
  Routine UpdateByTime();
};
