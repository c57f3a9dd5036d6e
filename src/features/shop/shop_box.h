#pragma once

#include "ui/framework/lists/ui_list.h"

class Button;
class ItemBox;
class Label;
class Picture;
class Sprite;
class TooltipBtn;
class UIListItemReward;
struct GeneralReward;
struct MasterIAP_Package;

// Names one press of a buy button, so that the server answers the call sent again after a lost answer as the first.
std::string NewPurchaseId();

// The row that sells one package of the shop's master data, in one of three ways that the package's data decides: for
// game currency ("BuyShopItemWithCurrency"), through the store (the price text and the purchase go up to the hub), or
// for free ("ReqFreeDailyShopItem", "ReqFreeTimeLimitShopItem"). The field names are those that a package's `UIInfos`
// address.
class UIListItem_ShopBox : public UIListItem<Ref<MasterIAP_Package>> {
 public:
  enum class ShopBoxState { Soldout = 0, NotBuyPrevItem = 1, Buyable = 2, None = 3 };
  enum class TitleLabelType { Name = 0, Number = 1 };

  TitleLabelType titleLabelType = TitleLabelType::Name;
  Handle<Button> buyButton;
  Handle<Label> title;
  Handle<Label> price;
  Handle<Picture> bg;                         // [optional]
  Handle<Picture> icon;                       // [optional]
  Handle<TooltipBtn> tooltip;                 // [optional]
  Handle<TooltipBtn> reqBlockerTooltip;       // [optional]
  Handle<UIList> itemBoxList;                 // [optional]
  Handle<Node> soldoutBlocker;                // [optional]
  Handle<Node> reqBlocker;                    // [optional]
  Handle<Node> freeNoti;                      // [optional]
  Handle<UIList> overColumnItemList;          // [optional]
  Handle<Label> limitCountLabel;              // [optional]
  Handle<Label> reqDesc;                      // [optional]
  Handle<Label> currencyPrice;                // [optional]
  Handle<Sprite> currencyIcon;                // [optional]
  Handle<UIListItemReward> additionalReward;  // [optional]
  List<Ref<GeneralReward>> itemInfos;
  ShopBoxState shopBoxState = ShopBoxState::None;

  using UIListItem::Apply;
  void Apply(const Ref<MasterIAP_Package>& package) override;
  virtual void UpdateUserInfo();
  void UpdatePrice();
  void OnLocalize();
  void Buy();
  ShopBoxState GetState() const { return shopBoxState; }
  void SetBoxState(ShopBoxState state);
  void SetTitle();
  void UpdateTooltip();
  void SetItemBoxList();
  void ApplyAdditionalReward();
  void BuyItemWithCurrency();
  void BuyFreeDailyItem(const std::string& functionName);

 private:
  void Send(EPopupMsg msg, const List<Value>& param = {});
  void OnBought(const std::string& name, const struct CloudResult& result);
};

// A box placed in a page's layout for the package of its ID.
class UIListItem_ShopIDBox : public UIListItem_ShopBox {
 public:
  int ID = 0;
};

// One reward of a package's contents, with a plus before the next.
class UIListItemShopReward : public UIListItem<Ref<GeneralReward>> {
 public:
  Handle<ItemBox> iBox;
  Handle<Node> plusIcon;  // [optional]
  Handle<Node> boxInfo;   // [optional] shown on a random box: what it may hold

  using UIListItem::Apply;
  void Apply(const Ref<GeneralReward>& reward) override;
  void OpenBoxInfo();
};
