#pragma once

#include "features/shop/shop_pages.h"
#include "ui/framework/lists/ui_list.h"

class Button;
class ItemBox;
class Label;
class Sprite;
class TooltipBtn;
class Widget;
struct TradeShopItemInfo;

// One good of the trade shop, bought once. A free good can be taken plain or, after an advert, multiplied.
class UIListItemTradeShop : public UIListItem<Ref<TradeShopItemInfo>> {
 public:
  Handle<Label> title;
  Handle<ItemBox> itemBox;
  Handle<Button> buyBtn;
  Handle<Sprite> priceIcon;
  Handle<Sprite> membershipIcon;  // [optional]
  Handle<Label> price;
  Handle<Node> priceFree;
  Handle<Node> freeNoti;
  Handle<Node> freeDoubleMember;  // [optional]
  Handle<Node> soldOut;
  Handle<TooltipBtn> tooltip;
  List<Handle<Widget>> disableWhenSoldOut;  // [optional]
  std::string origTooltip;

  // The caption and tooltip that a shop gives a product of a kind and value: a card's or rune's name with whether the
  // player has it, a draw's odds, or the reward's own name. `origTooltip` gets the tooltip without the ownership line.
  static void UpdateItem(const std::string& productType, int productValue, const Handle<Label>& title,
                         const Handle<TooltipBtn>& tooltip, const Ref<UserInfo>& user, std::string& origTooltip);

  using UIListItem::Apply;
  void Apply(const Ref<TradeShopItemInfo>& item) override;
  void UpdateUserInfo(const Ref<UserInfo>& player);
  void SoldOut();
  void OnBuy();  // the row's buy button
};

// The trade shop: goods the server draws for the player's day, each sold once, and the time to the next drawing, after
// which the page fetches the new goods. Its badge shows while a free good is still to be taken.
class ShopPage_Trade : public ShopPageBase {
 public:
  Handle<Label> timer;
  Handle<UIList> shopItemList;

  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) override;
  void UpdateUserInfo(const Ref<UserInfo>& player) override;
  bool CanOnNoti() override { return IsShowNoti(user); }
  static bool IsShowNoti(const Ref<UserInfo>& player);
  void StartTimer();
  void BuyItem(const Handle<UIListItemTradeShop>& row);
  void Buy(const Handle<UIListItemTradeShop>& row, bool multiplyReward);
  void Fetch();
  void OpenChargingStation(const std::string& targetType);

 protected:
  void OnEnable() override;

 private:
  Routine UpdateTimer();
};
