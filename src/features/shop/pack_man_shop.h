#pragma once

#include "data/player/player_host.h"
#include "ui/framework/boxes/npc_func.h"
#include "ui/framework/lists/ui_list.h"

class Button;
class ItemBox;
class Label;
class Sprite;
class TooltipBtn;
class Widget;
struct EnchantEvent;
struct PackManShopItemInfo;

// The shorter caption of a token or book shop's good: a hero, a rune or a rune draw as the trade shop's rule gives it,
// its tooltip shown by its node; any other reward as its kind over its amount, a free one paid `ShopMultiplierByAd`
// times over (in green) to a player of more than one membership, with the tooltip left as it was.
void DescribeTokenShopProduct(const std::string& productType, int productValue, bool free, const Handle<Label>& title,
                              const Handle<TooltipBtn>& tooltip, const Ref<UserInfo>& user, std::string& origTooltip);

// The sold-out look of a shop's good: its button off, its cover on, its widgets grey, and a hero or rune told as owned.
void ShowSoldOut(const Handle<Button>& buyBtn, const Handle<Node>& soldOut, const List<Handle<Widget>>& greyed,
                 const std::string& productType, const Handle<TooltipBtn>& tooltip, const std::string& origTooltip);

// One offer of the travelling merchant, bought once.
class UIListItemPackManShop : public UIListItem<Ref<PackManShopItemInfo>> {
 public:
  Handle<Label> title;
  Handle<ItemBox> itemBox;
  Handle<Widget> itemWidget;
  Handle<Button> buyBtn;
  Handle<Sprite> priceIcon;
  Handle<Label> price;
  Handle<Node> soldOut;
  Handle<Node> showCardBtn;  // [optional]
  Handle<Node> cardPopPos;   // [optional]
  Handle<TooltipBtn> tooltip;
  List<Handle<Widget>> disableWhenSoldOut;  // [optional]
  Ref<UserInfo> user;
  std::string origTooltip;

  using UIListItem::Apply;
  void Apply(const Ref<PackManShopItemInfo>& item) override;
  void UpdateUserInfo(const Ref<UserInfo>& player);
  void SoldOut();
  void ShowCard();
  void OnBuy();  // the row's buy button

 private:
  Routine DropIn(float delay, float height);
};

// The travelling merchant's shop, opened from its figure on the world map: what it brought, each offer bought once,
// a new offer for diamonds a few times a visit, and for a watched ad while the free-refresh event runs. It closes
// itself when the merchant leaves.
class PackManShop : public NpcFuncPopup {
 public:
  Handle<Button> refreshBtn;
  Handle<Button> freeRefreshBtn;
  Handle<Label> remainTime;
  Handle<Label> refreshPrice;
  Handle<UIList> shopItemList;
  Handle<Sprite> freePriceIcon;  // [optional]
  std::string format;
  Ref<EnchantEvent> freeRefreshEvent;

  void Init(const Ref<UserInfo>& player, Callback closed, const Handle<WorldMapNPC>& character) override;
  void Close() override;
  void UpdateUI(const Ref<UserInfo>& player);
  void UpdateBtn();
  void BuyItem(const Handle<UIListItemPackManShop>& row);
  void RefreshPackmanShop();
  void FreeRefreshPackmanShop();

 private:
  void RefreshPackmanShop_();
  void FreeRefreshPackmanShop_();
  void OnRefreshed(const CloudResult& result);
  Routine UpdateTimer();
};
