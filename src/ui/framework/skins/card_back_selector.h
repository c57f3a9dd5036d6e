#pragma once

#include "ui/framework/scene_popup_controller.h"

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
class CardBackSelector : public ScenePopupController {
 public:
  Handle<UIPopList> popList;
  Handle<Node> infoBox;
  Handle<AlphaTweener> blocker;
  Handle<Label> selectedName;
  Handle<Label> selectedDesc;
  Handle<Label> selectedPrice;
  Handle<Sprite> selectedPriceIcon;
  Handle<Button> buyBtn;
  Handle<Button> previewBtn;
  Handle<Button> applyBtn;
  Handle<Node> objUsing;
  Handle<Node> objNotOwned;
  Handle<Node> popPos;  // the opener moves it onto its button
  Handle<Node> previewPanel;
  Handle<Label> previewTitle;
  List<Handle<Node>> grayParts;  // [optional]

  // Owned ones in the player's order, then discounted ones, then the rest by the shop's order.
  static List<int> ListCardBacks(const Ref<UserInfo>& user, DateTime now);
  // What the centred card back costs now: its price less a running discount, halves away from zero.
  static int PriceNow(const MasterCardBack& back, DateTime now);

  void Apply(const Ref<UserInfo>& player, int battleSettingIndex, int focusItemID = -1);

  void Open(const PopupListener& listener) override;
  void Close() override;
  void ReqClose() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

  void OnUse();
  void BuyCardBack();
  void SetCenter(const Handle<UIListItemCardBack>& row);
  void UpdateSelected(const Handle<UIListItemCardBack>& row);

  void Preview();
  void Preview_(int skinID, int cardBackID, Callback onFinish);
  void CancelPreview();
  void ChangeCamera();
  void BattlePreview();

 protected:
  void OnCreate() override { previewPanel->SetActive(false); }

 private:
  void OnCenterChanged(Handle<UIListItemBase> oldRow, Handle<UIListItemBase> newRow);
  void Purchase(const Ref<MasterCardBack>& back);
  void OnBought(int backID, const CloudResult& result);

  Ref<UserInfo> user;
  Handle<UIListItemCardBack> selectedItem;
  int settingIndex = 0;
  Callback onFinishPreview;
  int previewSkinID = -1;
  int previewCardBackID = -1;
  bool showWorldmap = false;
};
