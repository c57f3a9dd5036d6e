#pragma once

#include "features/guild/guild_sub_menu.h"
#include "ui/framework/lists/ui_list.h"

class ItemBox;
class Label;
class TooltipBtn;
class UIList;
struct MasterGuildShopItem;

// An item of the guild shop: what it gives, its price in guild points, and a cover while the shop's level is below the
// item's. How often it may be bought is the server's to say.
class UIListItemGuildShop : public UIListItem<Ref<MasterGuildShopItem>> {
 public:
  Handle<Label> title;
  Handle<Label> reqLevel;
  Handle<Label> price;
  Handle<ItemBox> itemBox;
  Handle<Node> reqLevelBlocker;
  Handle<TooltipBtn> blockerTooltip;  // [optional]

  void Apply(const Ref<MasterGuildShopItem>& item) override;
  void OnUpdateGuildInfo();
  void Buy();

 private:
  void Purchase();
};

// "GuildShopPopup": every item of the guild shop in its order, bought with the member's guild points; the masters raise
// the shop's level in "GuildShopUpgradePopup".
class GuildShopPopup : public GuildSubMenu {
 public:
  Handle<Label> shopLevelLabel;
  Handle<UIList> shopItemList;
  Handle<Node> upgradeBtn;
  Ref<UserInfo> user;

  void Init(const Ref<UserInfo>& player);
  void OnUpdateGuildInfo();
  void ShowGuildShopUpgradePopup();
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
};

// "GuildShopUpgradePopup": the shop's level now and the next, with the price from the guild's funds, or the highest.
class GuildShopUpgradePopup : public ScenePopupController {
 public:
  Handle<Label> nowLevel;
  Handle<Label> nextLevel;
  Handle<Label> maxNowLevel;
  Handle<Label> price;
  Handle<Node> upgradeRoot;
  Handle<Node> maxLevelRoot;
  Handle<Node> upgradeEffect;  // [optional] a copy rises from the level reached
  Ref<UserInfo> user;

  void Init(const Ref<UserInfo>& player);
  void OnUpdateGuildInfo();
  void UpgradeGuildShop();
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 private:
  void Celebrate(const Handle<Label>& level);
};
