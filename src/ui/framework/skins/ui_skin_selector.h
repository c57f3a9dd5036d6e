#pragma once

#include "ui/framework/scene_popup_controller.h"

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
class UISkinSelector : public ScenePopupController {
 public:
  Handle<UIPopList> skinPopList;
  Handle<Node> infoBox;
  Handle<AlphaTweener> blocker;
  Handle<Label> selectedName;
  Handle<Label> selectedDesc;
  Handle<Label> selectedPrice;
  Handle<Label> selectedPrice_IAP;
  Handle<Sprite> selectedPriceIcon;
  Handle<Button> buyBtn;
  Handle<Button> buyBtn_IAP;
  Handle<Button> previewBtn;
  Handle<Button> applyBtn;
  Handle<Node> objUsing;
  Handle<Node> objOwned;
  Handle<Node> objNotOwned;
  Handle<Node> popPos;  // the opener moves it onto its button
  Handle<Node> previewPanel;
  Handle<Label> previewTitle;
  List<Handle<Node>> grayParts;  // [optional]

  // The ids on offer: owned skins in the player's order, then discounted ones, then the rest.
  static List<int> ListSkins(const Ref<UserInfo>& user, DateTime now);

  void Apply(const Ref<UserInfo>& player, int battleSettingIndex, int focusItemID = -1);
  void ApplyBuyMode(const Ref<UserInfo>& player, const List<Ref<MasterUISkin>>& skins);

  void Open(const PopupListener& listener) override;
  void Close() override;
  void ReqClose() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

  void ChangeUISkin();
  void BuyUISkin();
  void BuyUISkinItem(const Handle<UIListItemUISkin>& row);
  void SetCenter(const Handle<UIListItemUISkin>& row);
  void UpdateSelectedSkin(const Handle<UIListItemUISkin>& row);

  void Preview();
  void Preview_(int skinID, int cardBackID, Callback onFinish);
  void CancelPreview();
  void ChangeCamera();
  void BattlePreview();

 protected:
  void OnCreate() override { previewPanel->SetActive(false); }

 private:
  void FillList(const List<int>& ids, int focus);
  void OnCenterChanged(Handle<UIListItemBase> oldRow, Handle<UIListItemBase> newRow);
  void DropStaleBadges(const List<int>& offered);
  void ShowPrice(const MasterUISkin& skin);
  void ShowButtons(const MasterUISkin& skin);
  void BuyAlone(const Ref<MasterUISkin>& skin);
  bool CanPay(const MasterUISkin& skin);
  void Purchase(const Ref<MasterUISkin>& skin);
  void OnSkinBought(int skinID, const CloudResult& result);
  void OnItemBought(const CloudResult& result);
  Routine ShowBoughtItem(std::string itemType);

  Ref<UserInfo> user;
  Handle<UIListItemUISkin> selectedItem;
  int settingIndex = 0;
  bool buyMode = false;
  Callback onFinishPreview;
  int previewSkinID = -1;
  int previewCardBackID = -1;
  bool showWorldmap = false;
  bool skinItemAdded = false;
};
