#pragma once

#include "ui/framework/lists/ui_list.h"

class Button;
class ItemBox;
class Label;
class Picture;
class Sprite;
class UIListItem_SeasonPassShopLine;
struct CardInfo;
struct MasterSeasonPassShopItem;
struct MasterSeasonPassShopLine;

// One hero of the season's shop: its card, its store price and the time it is sold; a hero the player owns is marked
// and no longer sold.
class SeasonPassShopItem : public Component {
 public:
  Handle<ItemBox> itemBox;
  Handle<Label> cardName;
  Handle<Label> price;
  Handle<Button> buyBtn;
  Handle<Label> timer;  // [optional]
  Handle<Node> owned;   // [optional]
  Ref<MasterSeasonPassShopItem> data;
  Handle<UIListItem_SeasonPassShopLine> line;  // [optional] set by Apply

  void Apply(const Ref<MasterSeasonPassShopItem>& item, const Handle<UIListItem_SeasonPassShopLine>& owner);
  void UserInfoUpdated(const Ref<UserInfo>& player);
  void Buy();  // the buy button
  int GetMasterCardID() const;
  std::string GetMarketItemID() const;
};

// A line of the season's shop: its heroes side by side on the line's picture, and whether the player has them all.
class UIListItem_SeasonPassShopLine : public UIListItem<Ref<MasterSeasonPassShopLine>> {
 public:
  Handle<ScenePopupController> father;  // [optional] the shop's screen; the list's listener unless set
  Handle<Picture> background;
  Handle<Label> title;
  Handle<Sprite> showCardListBtn;  // [optional]
  Handle<Node> cardPopPos;
  Handle<Node> shopItemRoot;
  Handle<Node> allCollectRoot;
  Handle<Node> beforeAllCollectRoot;
  Handle<SeasonPassShopItem> itemTemplate;
  Ref<UserInfo> userInfo;
  List<Ref<CardInfo>> cardInfos;  // the line's heroes at their best, to look at
  List<Handle<SeasonPassShopItem>> shopItems;

  using UIListItem::Apply;
  void Apply(const Ref<MasterSeasonPassShopLine>& line) override;
  void ApplyUserInfo(const Ref<UserInfo>& player);
  void BuyItem(const Handle<SeasonPassShopItem>& item);
  void ShowCardInfos();
  Handle<ScenePopupController> Screen() const;
};

// "SeasonPassShop": the season's heroes, sold by the store line by line.
class SeasonPassShop : public ScenePopupController {
 public:
  Handle<UIList> lineList;
  Ref<UserInfo> user;

  void Init(const Ref<UserInfo>& player);
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  // The lines that sell a hero now, in the table's order.
  static List<Ref<MasterSeasonPassShopLine>> Lines();

 protected:
  // A line's heroes open in the card screen, which leaves the dialog's top and its close in sight: the dialog steps
  // out while they are looked at.
  bool CoveredBy(const std::string& sceneName) override { return sceneName == "CardMenu"; }
};
