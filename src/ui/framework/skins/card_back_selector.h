#pragma once

#include "ui/framework/skins/cosmetic_selector.h"

class AlphaTweener;
class Button;
class Label;
class Sprite;
class UIListItemBase;
class UIListItemCardBack;
class UIPopList;
struct CloudResult;
struct MasterCardBack;
struct UserInfo;

// The carousel in which the player chooses, buys, previews and tries the card back of one deck.
class CardBackSelector : public CosmeticSelector {
 public:
  Handle<UIPopList> popList;
  Handle<Label> selectedName;
  Handle<Label> selectedDesc;
  Handle<Label> selectedPrice;
  Handle<Sprite> selectedPriceIcon;
  Handle<Button> buyBtn;
  Handle<Button> previewBtn;
  Handle<Button> applyBtn;
  Handle<Node> objUsing;
  Handle<Node> objNotOwned;

  // Owned ones in the player's order, then discounted ones, then the rest by the shop's order.
  static List<int> ListCardBacks(const Ref<UserInfo>& user, DateTime now);
  // What the centred card back costs now: its price less a running discount, halves away from zero.
  static int PriceNow(const MasterCardBack& back, DateTime now);

  void Apply(const Ref<UserInfo>& player, int battleSettingIndex, int focusItemID = -1);

  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

  void OnUse();
  void BuyCardBack();
  void SetCenter(const Handle<UIListItemCardBack>& row);
  void UpdateSelected(const Handle<UIListItemCardBack>& row);

  void Preview();
  void BattlePreview();

 protected:
  Handle<UIPopList> Carousel() const override { return popList; }
  std::string PreviewTitle(int skinID, int cardBackID) const override;
  void RefreshRows() override;

 private:
  void OnCenterChanged(Handle<UIListItemBase> oldRow, Handle<UIListItemBase> newRow);
  void Purchase(const Ref<MasterCardBack>& back);
  void OnBought(int backID, const CloudResult& result);

  Handle<UIListItemCardBack> selectedItem;
};
