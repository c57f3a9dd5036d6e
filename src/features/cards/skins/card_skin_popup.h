#pragma once

#include "features/cards/card_menu/card_menu_base.h"
#include "ui/framework/lists/centered_lists.h"

class Button;
class LayoutContainer;
class Label;
class MenuCardViewer;
class Picture;
class Sprite;
struct CardInfo;
struct MasterCardSkin;
struct UserInfo;

// One skin of the skin pop-up: the hero's figure in it.
class UIListItemCardSkin : public UIPopupListItem<Ref<MasterCardSkin>> {
 public:
  Handle<Picture> img;
  Handle<Picture> shadow;  // [optional]

  void Init(const Ref<CardInfo>& card);
  void SetSortingOrder(int) override {}
  void OnTap();
};

// The looks of one hero: each skin it owns or can buy, previewed on its card, applied or bought; a transcended hero
// also chooses between its transcended and its standard picture.
class CardSkinPopup : public ScenePopupController {
 public:
  Handle<UICenterOnList> cardSkinList;
  Handle<Label> skinName;
  Handle<Label> skinPriceLabel;
  Handle<Sprite> skinPriceSprite;
  Handle<Label> showTRSkinLabel;
  Handle<Node> showTRSkinCheck;
  Handle<Node> useSkinBtn;
  Handle<Node> skinUsing;
  Handle<Node> buySkinBtn;
  Handle<LayoutContainer> buttonGrid;

  Handle<CardMenuBase> cardMenu;      // [optional] until Apply
  Handle<MenuCardViewer> cardViewer;  // [optional] until Apply
  Ref<UserInfo> user;
  Callback onClose;                         // [no-reflect]
  Handle<UIListItemCardSkin> selectedItem;  // [optional]
  bool initShowTRSkin = false;

  // The skins the hero's list offers: for every hero, or for this one and owned or for sale.
  static List<Ref<MasterCardSkin>> SkinsFor(const CardInfo& card, const Ref<UserInfo>& user);

  void Apply(const Ref<UserInfo>& player, const Handle<MenuCardViewer>& viewer, Callback closed,
             const Handle<CardMenuBase>& menu);
  void ChangeCardSkin();
  void BuyCardSkin();
  void ChangeShowTRSkin();
  void SetCenter(const Handle<UIListItemCardSkin>& row);
  void OnPressCardViewer();
  void OnReleaseCardViewer();
  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 private:
  void OnCenterChanged(Handle<UIListItemBase> oldItem, Handle<UIListItemBase> newItem);
  void UpdateBtns();
  void ShowSelectedIllustration();
  Ref<CardInfo> Card() const;
};
