#pragma once

#include "features/shop/shop_pages.h"
#include "ui/framework/scene_popup_controller.h"
#include "ui/widgets/localized_component.h"

class Label;
class LayoutContainer;
class ProgressBar;
class TooltipBtn;
class UIListItemReward;
struct CashChargeShop;
struct UserInfo;

// The diamonds of a product for a player: the base amount and the bonuses on top of it (those the product includes,
// the first purchase's and the over-charge's).
struct DiamondCount {
  int base = 0;
  int extra = 0;
  int firstBonus = 0;
  int overChargeBonus = 0;

  static DiamondCount Of(const CashChargeShop& product, const UserInfo& player);
  int Bonus() const { return extra + firstBonus + overChargeBonus; }
  int Total() const { return base + Bonus(); }
};

// One diamond product of the store: its store price, its base amount and its bonuses (those it includes, the first
// purchase's and the over-charge's). It only asks for the price and hands the purchase up to the hub.
class CashChargingItem : public LocalizedComponent {
 public:
  int itemID = 0;
  Handle<Label> itemName;
  Handle<Label> price;
  Handle<Label> value;
  Handle<Label> bonusValue;
  Handle<Label> bonusName;
  Handle<Label> LBOverChargeTag;  // [optional]
  Handle<TooltipBtn> tooltip;     // [optional]
  Handle<LayoutContainer> table;
  Handle<Node> firstTag;
  Handle<Node> overChargeTag;
  Handle<UIListItemReward> additionalReward;  // [optional]
  Ref<CashChargeShop> msi;
  Handle<ScenePopupController> listener;  // [optional] given by Init
  Ref<UserInfo> userInfo;

  void Init(const Handle<ScenePopupController>& screen);
  void UpdatePrice();
  void UpdateUserInfo(const Ref<UserInfo>& player);
  void UpdateTooltip(int extraBonus, int firstBonus, int overChargeBonus);
  void ApplyAdditionalReward();
  void BuyItem();
  // The name again, and the bonuses for the player when one is known.
  void OnLocalize() override;
};

// The rows of the diamond products placed in a layout.
class CashChargingList : public Component {
 public:
  List<Handle<CashChargingItem>> items;

  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen);
  void UpdateUserInfo(const Ref<UserInfo>& player);
  void UpdatePrice();
};

// The diamond products as a screen of their own, for a player who wants or lacks diamonds.
class CashChargingStation : public ScenePopupController {
 public:
  Handle<CashChargingList> list;
  Handle<Node> GoToShopRoot;
  Handle<Label> desc;
  bool hideGoToShop = true;
  Ref<UserInfo> user;

  void Init(const Ref<UserInfo>& player, bool hideShopLink);
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void GoToShop();
};

// The diamond products as a page of the shop, with the counter towards the over-charge bonus.
class ShopPage_CashCharge : public ShopPageBase {
 public:
  Handle<CashChargingList> list;
  Handle<Label> overChargeTitleLabel;
  Handle<Label> overChargeCountLabel;
  Handle<ProgressBar> overChargeGauge;
  Handle<Node> overChargeGaugeEffect;
  Handle<TooltipBtn> overChargeTooltipBtn;
  double overChargeRatio = 0;

  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) override;
  void UpdateUserInfo(const Ref<UserInfo>& player) override;
  void UpdatePrice() override;
};
