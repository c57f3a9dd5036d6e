#pragma once

#include "features/shop/shop_pages.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/scene_popup_controller.h"

class ItemBox;
class Label;
class MembershipBox;
class MembershipCountViewer;
class OneTimeShopItem;
class Sprite;
class TooltipBtn;
struct UserBase;

// How many memberships run, which, and the bonus that their number brings.
class MembershipBonusViewer : public Component {
 public:
  struct BonusIconSet : Object {
    int membershipCount = 0;
    Handle<Sprite> icon;
  };

  List<Ref<BonusIconSet>> bonusIconList;
  Handle<MembershipCountViewer> countViewer;
  Handle<Label> desc;

  void Init(const UserBase& user);
};

// A tooltip of the memberships that run for the player now, each with its time left, written again each second while
// it shows. One that has ended is left out; with none running it is empty.
class MembershipTooltip : public Component {
 public:
  Handle<TooltipBtn> tooltip;  // [optional] the one on its node unless set

  // The text for a player at a time.
  static std::string Build(const UserBase& user, DateTime now);

 protected:
  void OnEnable() override;

 private:
  Routine Watch();
};

// The shop's page of memberships. A page of the shop's tree; purchases go up to the store through the shop.
class ShopPage_Membership : public ShopPageBase {
 public:
  Handle<OneTimeShopItem> tripleMemberItem;
  Handle<OneTimeShopItem> maxMemberItem;
  Handle<Label> tripleMemberOriPrice;
  Handle<Label> maxMemberOriPrice;
  Handle<TooltipBtn> tripleMemberTooltip;  // [optional]
  Handle<TooltipBtn> maxMemberTooltip;     // [optional]
  Handle<ItemBox> skipCountItemBox;
  Handle<ItemBox> summonCountItemBox;
  Handle<MembershipBonusViewer> bonusViewer;
  List<Handle<MembershipBox>> items;                  // [optional] collected by Init
  List<Handle<MembershipBox>> tripleMembershipItems;  // [optional]

  ShopPage_Membership() { refreshNotiTiming = RefreshNotiTiming::WhenHidden; }
  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) override;
  void UpdateUserInfo(const Ref<UserInfo>& player) override;
  void UpdatePrice() override;
  void OnLocalize();

  // The sum of the numbers in the boxes' price texts ("$4.99", "1,200 won"); a text with none adds nothing.
  static double GetTotalPrice(const List<Handle<MembershipBox>>& boxes);
  static double PriceIn(const std::string& priceText);
  // The first currency sign of a price text, or nothing.
  static std::string CurrencySign(const std::string& priceText);
  static std::string GetMaxMembershipTooltip();
  static std::string GetTripleMembershipTooltip();
};

// The offer of the memberships, opened from many screens: a box for each kind with its price in the store, the triple
// and full packages, and the free skips and summons that memberships bring. The scene "DoubleMemberSuggest".
class SuggestMemberShipPopup : public ScenePopupController, public ISuggestMemberShipPopup {
 public:
  Handle<OneTimeShopItem> tripleMemberPack;  // [optional]
  Handle<OneTimeShopItem> maxMemberPack;     // [optional]
  Handle<Label> tripleMemberOriPrice;        // [optional]
  Handle<Label> maxMemberOriPrice;           // [optional]
  Handle<TooltipBtn> tripleMemberTooltip;    // [optional]
  Handle<TooltipBtn> maxMemberTooltip;       // [optional]
  Handle<ItemBox> skipCountItemBox;
  Handle<ItemBox> summonCountItemBox;
  Handle<MembershipBonusViewer> bonusViewer;
  List<Handle<MembershipBox>> items;                  // [optional] collected by Init
  List<Handle<MembershipBox>> tripleMembershipItems;  // [optional]
  Ref<UserInfo> user;

  void Init(const Ref<UserInfo>& player) override;
  void UpdateUserInfo(const Ref<UserInfo>& player);
  void Purchase(const std::string& marketItemId);
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

  // The free skips and summons of the stamina and summon memberships, each in its box with its tooltip.
  static void SetExtraItemBox(const Handle<ItemBox>& skipBox, const Handle<ItemBox>& summonBox);
};
