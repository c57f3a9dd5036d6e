#pragma once

#include "ui/framework/lists/ui_list.h"

class CardIllustration;
class ItemBox;
class Label;
class Picture;
class TooltipBtn;
struct MasterCard;
struct MasterCardSkin;
struct MasterTimeLimitShopItem;

// A hero's look sold by the store as a time-limited package: the look's picture, the hero it dresses, the package's
// contents and the store's price. A hero the player lacks is named in grey, and a bought package shows as sold.
class UIListItemCardSkinShopItem : public UIListItem<Ref<MasterTimeLimitShopItem>> {
 public:
  Handle<Label> skinName;
  Handle<Label> cardName;
  Handle<Label> price;
  Handle<Picture> skinImage;
  List<Handle<Picture>> skinOutlines;     // [optional] the first is the picture's shadow, the others its outlines
  Handle<CardIllustration> illustration;  // [optional]
  List<Handle<ItemBox>> rewardList;
  Handle<Node> soldOut;
  Handle<TooltipBtn> tooltip;  // [optional]
  Ref<MasterCardSkin> skinInfo;
  Ref<MasterCard> cardInfo;

  using UIListItem::Apply;
  void Apply(const Ref<MasterTimeLimitShopItem>& package) override;
  void UpdateUserInfo(const Ref<UserInfo>& player);
  void Buy();  // the buy button
  Ref<MasterCardSkin> GetSkinInfo() const { return skinInfo; }
  Ref<MasterCard> GetCardInfo() const { return cardInfo; }
};

// "CardSkinBuyPopup": the looks of a group sold by the store, each a time-limited package of the shop.
class CardSkinBuyPopup : public ScenePopupController {
 public:
  Handle<UIList> itemList;
  Handle<Label> title;  // [optional]
  Ref<UserInfo> user;
  std::string group;

  void Init(const std::string& skinGroup, const Ref<UserInfo>& player);
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  // The time-limited packages of the group that hold a look, in the table's order.
  static List<Ref<MasterTimeLimitShopItem>> PackagesOf(const std::string& skinGroup);
};
