#pragma once

#include "ui/framework/lists/localized_list_item.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"

class Button;
class Label;
class Panel;
class Picture;
class Sprite;
class SpriteAnimation;
class TooltipBtn;
struct ConditionalPackageInfo;
struct MasterConditionalPackageShopItem;
struct PackageInnerItem;

// What the offer and the list's row of a conditional package share: the hero's art, the price from the store (a free
// package says so whatever the store answers), and a countdown to the end of the offer that stops once the package
// can no longer be sold.
namespace ConditionalPackageView {
void ShowCharacter(const MasterConditionalPackageShopItem& package, const Handle<Picture>& charImg,
                   const Handle<Picture>& shadow, const Handle<Picture>& charBG);
// The price's text: the store's answer, or "free" for a package that costs nothing.
std::string PriceText(const MasterConditionalPackageShopItem& package, const std::string& answered);
// Whether the countdown goes on at `now`.
bool Runs(const Ref<UserInfo>& user, const ConditionalPackageInfo& offer, DateTime now);
}  // namespace ConditionalPackageView

// The offer of one conditional package, opened by the hub when the player meets its condition: its rewards, its price
// in the store and the time that it is offered for. The back key waits until it has settled; a package that can no
// longer be sold, as after its purchase, closes it. The scene "ConditionalPackagePopup".
class ConditionalPackagePopup : public ScenePopupController {
 public:
  Handle<Label> title;
  Handle<Label> timer;
  Handle<Label> price;
  Handle<Picture> charImg;  // [optional]
  Handle<Picture> shadow;   // [optional]
  Handle<Picture> charBG;   // [optional]
  Handle<UIList> rewards;
  Handle<Button> purchaseBtn;
  Handle<Node> closeBtn;      // [optional] over a battle, where the hub shows no back button
  Handle<Label> subTitle;     // [optional] set by the package's layout overrides
  Handle<Label> priceRatio;   // [optional] set by the package's layout overrides
  Handle<Sprite> popupBG;     // [optional] set by the package's layout overrides
  Handle<Sprite> charShadow;  // [optional] set by the package's layout overrides
  Ref<MasterConditionalPackageShopItem> shopItem;
  Ref<ConditionalPackageInfo> curItem;
  Ref<UserInfo> user;
  bool canClose = false;

  void Init(const Ref<UserInfo>& player, const Ref<ConditionalPackageInfo>& target);
  void UpdateUI();
  void Buy();
  void OnCloseBtn();  // the back key's stand-in: it waits for the offer to settle as the key does
  bool CanClose() override { return canClose; }
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  void OnCreate() override;

 private:
  Routine Settle();
  Routine Countdown();
};

// One offer of the list: as the offer pop-up shows it, with the package's figures. Its name and tooltip are written
// again when the language changes.
class UIListItem_ConditionalPackShopItem : public UIListItem<Ref<ConditionalPackageInfo>, LocalizedListItemBase> {
 public:
  Handle<Label> title;
  Handle<Label> timer;
  Handle<Label> price;
  Handle<Picture> charImg;  // [optional]
  Handle<Picture> shadow;   // [optional]
  Handle<Picture> charBG;   // [optional]
  Handle<UIList> rewards;
  Handle<Panel> charPanel;  // [optional]
  Handle<Node> charRoot;    // [optional]
  Handle<Button> purchaseBtn;
  Handle<TooltipBtn> tooltipBtn;  // [optional]
  Handle<Label> priceRatio;       // [optional] set by the package's layout overrides
  Handle<Sprite> popupBG;         // [optional] set by the package's layout overrides
  Handle<Sprite> charShadow;      // [optional] set by the package's layout overrides
  Ref<MasterConditionalPackageShopItem> shopItem;

  using UIListItem::Apply;
  void Apply(const Ref<ConditionalPackageInfo>& offer) override;
  void UserInfoUpdated(const Ref<UserInfo>& player);
  void OnLocalize() override;
  void UpdateTooltip();
  void Buy();

 protected:
  void OnEnable() override;

 private:
  void RestartCountdown();
  void PlaceFigures();
  Routine Countdown();
  List<Handle<SpriteAnimation>> figures;
};

// Every conditional package on offer to the player that can still be bought, a row each; it closes itself once none is
// left. The scene "ConditionalPackageList".
class ConditionalPackageList : public ScenePopupController {
 public:
  Handle<UIList> packList;
  Ref<UserInfo> user;

  void Init(const Ref<UserInfo>& player);
  void UpdateUserInfo();
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  // The offers that can still be bought, in their order.
  static List<Ref<ConditionalPackageInfo>> OnSale(const Ref<UserInfo>& player);
};
