/*
 * Declares the skin screen, which builds on the shared cosmetic selector and supplies its list,
 * preview title and refresh steps through overrides. Apply opens it for one deck and ApplyBuyMode
 * as a plain shop; the public handlers then act on the row held in selectedItem.
 */
#pragma once

#include "ui/framework/skins/cosmetic_selector.h"

class AlphaTweener;
class Button;
class Label;
class Sprite;
class UIListItemBase;
class UIListItemUISkin;
class UIPopList;
struct CloudResult;
struct MasterUISkin;
struct UserInfo;

// The carousel in which the player chooses, buys and previews the skin of one deck.
class UISkinSelector : public CosmeticSelector {
 public:
  Handle<UIPopList> skinPopList;
  Handle<Label> selectedName;
  Handle<Label> selectedDesc;
  // Price in a game currency; the _IAP label beside it holds the text that the store sends, which
  // arrives later.
  Handle<Label> selectedPrice;
  Handle<Label> selectedPrice_IAP;
  Handle<Sprite> selectedPriceIcon;
  Handle<Button> buyBtn;
  Handle<Button> buyBtn_IAP;
  Handle<Button> previewBtn;
  Handle<Button> applyBtn;
  Handle<Node> objUsing;
  Handle<Node> objOwned;
  // Shown only when the skin can be neither worn nor bought.
  Handle<Node> objNotOwned;

  // The ids on offer: owned skins in the player's order, then discounted ones, then the rest.
  static List<int> ListSkins(const Ref<UserInfo>& user, DateTime now);

  // battleSettingIndex picks the deck; a focusItemID of -1 requests no particular skin.
  void Apply(const Ref<UserInfo>& player, int battleSettingIndex, int focusItemID = -1);
  void ApplyBuyMode(const Ref<UserInfo>& player, const List<Ref<MasterUISkin>>& skins);

  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

  void ChangeUISkin();
  void BuyUISkin();
  void BuyUISkinItem(const Handle<UIListItemUISkin>& row);
  void SetCenter(const Handle<UIListItemUISkin>& row);
  // Makes the row the selected one and redraws texts, price and buttons; the row must not be
  // empty.
  void UpdateSelectedSkin(const Handle<UIListItemUISkin>& row);

  void Preview();
  void BattlePreview();

 protected:
  Handle<UIPopList> Carousel() const override { return skinPopList; }
  std::string PreviewTitle(int skinID, int cardBackID) const override;
  void RefreshRows() override;
  void AfterClosing() override;

 private:
  void OnCenterChanged(Handle<UIListItemBase> oldRow, Handle<UIListItemBase> newRow);
  void DropStaleBadges(const List<int>& offered);
  void ShowPrice(const MasterUISkin& skin);
  void ShowButtons(const MasterUISkin& skin);
  void BuyAlone(const Ref<MasterUISkin>& skin);
  bool CanPay(const MasterUISkin& skin);
  void Purchase(const Ref<MasterUISkin>& skin);
  void OnSkinBought(int skinID, const CloudResult& result);
  void OnItemBought(const CloudResult& result);

  // The centred row; empty until the carousel has centred one.
  Handle<UIListItemUISkin> selectedItem;
  bool buyMode = false;
  // Set once a skin item is bought and not cleared again, so that AfterClosing refreshes the item
  // tables.
  bool skinItemAdded = false;
};
