#pragma once

#include "features/shop/shop_pages.h"

class Button;
class ItemBox;
class Label;
class LayoutContainer;
class PopupController;
class Sprite;
class TooltipBtn;
class Widget;
struct EventShopInfo;
struct EventShopItemInfo;
struct MasterEventShop;

class EventShopBuy;

// One of the nine places of the event shop: a good of the goods on show, drawn again only when the goods turn.
class EventShopItem : public Component {
 public:
  Handle<Label> title;
  Handle<ItemBox> itemBox;
  Handle<Widget> itemWidget;
  Handle<Button> buyBtn;
  Handle<Sprite> priceIcon;
  Handle<Label> price;
  Handle<Label> freeLabel;
  Handle<Node> freeIcon;
  Handle<Node> soldOut;
  List<Handle<Widget>> disableWhenSoldOut;  // [optional]
  Handle<TooltipBtn> tooltip;
  Handle<EventShopBuy> esBuyPopup;  // [optional]
  Handle<Sprite> memberShipIcon;    // [optional]
  std::string origTooltip;
  Color disabledColor{0.63f, 0.63f, 0.63f, 1};  // the buy button's disabled colour, which `disableWhenSoldOut` takes
  Ref<EventShopInfo> eShopInfo;
  Ref<EventShopItemInfo> itemInfo;
  int idx = -1;

  void Apply(const Ref<EventShopInfo>& shop, int index);
  void BuyItem();  // the buy button
  void SoldOut();

 private:
  void Apply_();
  Routine DropIn(float delay);
};

// The box that confirms a purchase of a good for its price; a free good is taken at once.
class EventShopBuy : public Component {
 public:
  Handle<ItemBox> itemBox;
  Handle<Label> product;
  Handle<Label> price;
  Handle<TooltipBtn> tooltip;  // [optional]
  Ref<EventShopInfo> shopInfo;
  int idx = -1;
  Handle<EventShopItem> owner;  // [optional] the place whose good is on show

  void Apply(const Ref<EventShopInfo>& shop, int index, const Handle<EventShopItem>& slot);
  void Buy();     // the confirm button
  void Cancel();  // the box's close

 private:
  void OnBought(bool success, const Dict& reply);
};

// The event's token with the player's count, and what the token is for.
class EventShopTooltip : public Component {
 public:
  Handle<Label> eventTokenCount;
  Handle<Sprite> eventTokenIcon;
  Handle<Sprite> eventIcon;  // [optional]
  Handle<TooltipBtn> tooltipBtn;

  void UpdateTokenCount(const Ref<UserInfo>& user);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool listening = false;
};

// The running event's shop: nine goods dressed after the event, the time to the next goods (which the server draws
// when asked after it), new goods at once for event tokens, and the purchases.
class EventShop : public Component {
 public:
  Handle<EventShopItem> itemTemplate;
  Handle<LayoutContainer> grid;
  Handle<Label> remainTime;
  Handle<Node> refreshToken;
  Handle<Label> refreshPriceToken;
  float backBtnY = 0;
  Handle<Sprite> topRoof;
  Handle<Sprite> topDeco;
  Handle<Sprite> eventShopTitleBg;
  Handle<Sprite> eventTokenImg;
  Handle<Sprite> refreshBtnIcon;
  Handle<Label> eventShopTitle;
  Handle<Label> eventTokenCount;
  Handle<PopupController> pc;  // [optional]
  Ref<EventShopInfo> shopInfo;
  List<Handle<EventShopItem>> createdItems;
  Ref<MasterEventShop> mes;

  static constexpr int kSlots = 9;

  void InitEventSceneUI();
  void UpdateItems_();
  void UpdateItems(const Ref<UserInfo>& user);
  void RefreshShopET();  // the paid refresh button
  void SendRefreshEventShop(const std::string& priceType);
  void Close() {}

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Routine RefreshTimer();
  bool waiting = false;
};

// The shop's page of the event shop, while one runs; without one the page takes its tab away.
class ShopPage_Festival : public ShopPageBase {
 public:
  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) override;
  static bool IsOpen(const Ref<UserInfo>& player);
};
