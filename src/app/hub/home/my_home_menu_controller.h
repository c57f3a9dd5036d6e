#pragma once

#include "ui/framework/scene_popup_controller.h"

class Label;
class MainCardTable;
class TextInput;
class TotalCardStatViewer;
class Tweener;
class UserStatViewer;
struct BattleSetting;
struct CloudResult;
struct MasterCard;
struct UserInfo;

// The player's base: the chosen deck on the card table, and the buttons of all that improves it. It is a part of the
// hub's scene, the template "Home/Menu", and stands between the hub and the screens that it opens.
class MyHomeMenuController : public Component, public IPopup, public IPopupMsgListener {
 public:
  Handle<ScenePopupController> father;  // [optional] the hub unless set
  Handle<Node> myHomeUI;
  Handle<TotalCardStatViewer> statViewer;
  Handle<UserStatViewer> userStat;
  Handle<Label> deckName;
  Handle<Label> deckNum;
  Handle<Label> masteryNotiNum;  // [optional]
  Handle<Node> cardNoti;
  Handle<Node> masteryNoti;
  Handle<Node> runeNoti;
  Handle<Node> runeNotiMini;
  Handle<Node> cardPieceNoti;
  Handle<Node> uiSkinNoti;
  Handle<Node> newUISkinNoti;
  Handle<Node> cardBackNoti;
  Handle<Node> equipNoti;
  Handle<Node> equipNewNoti;
  Handle<Node> equipUpgradableNoti;
  Handle<Node> cardGrowthNoti;
  Handle<Node> cardCollectionNoti;
  Handle<Node> equipBtnLock;
  Handle<Node> runeBtnLock;
  Handle<MainCardTable> table;  // [optional] MainCardTable::Instance unless set
  Handle<TextInput> battleSettingNameInput;
  List<Handle<Tweener>> hideTweeners;  // [optional] their forward end is the shown state

  Ref<UserInfo> user;
  int curBattleSettingIndex = 0;

  void Init(const Ref<UserInfo>& player);
  void ApplyBattleSetting(const Ref<BattleSetting>& deck);
  // Another deck comes to the table: the cards go round, the pile drops with the new backs and the table shakes.
  Routine ChangeBattleSetting(Ref<BattleSetting> deck);
  void OnFinishChangeBattleSetting();  // cuts it short, with the deck in place
  bool IsChangingBattleSetting() const { return changeBattleSettingRoutine.IsRunning(); }
  int GetCurBattleSettingIndex() const { return curBattleSettingIndex; }
  void UpdateUserStat();
  void ShowCardTable(bool show);
  void Hide(bool hide);
  void OnNameEdit();
  void OnNameEditEnd();
  void OnNameSubmit(const std::string& name);
  static void SpringScroll(const Handle<Node>& target, float strength);

  void Open(const PopupListener& listener) override;
  void Close() override;
  void ReqClose() override { Close(); }
  bool HaveOwnClose() override { return customClose; }
  bool CanClose() override { return true; }
  std::string GetName() override { return "MyHome"; }
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void StackingRequest(const Ref<IPopup>& popup, const Ref<RequestData>& req) override;

  // Badges
  void UpdateUserInfo(const Ref<UserInfo>& player);
  void UpdateCardGrowthNoti(const Ref<UserInfo>& player);
  void UpdateRuneNoti(const Ref<UserInfo>& player);
  void UpdateEquipNoti(const Ref<UserInfo>& player);
  void UpdateSkinNoti(const Ref<UserInfo>& player);
  void UpdateMasteryNoti(const Ref<UserInfo>& player);
  void UpdateButtons();
  void UpdateNewSkinList();
  int GetNotiCount() const;

  // Openers. A focus item of -1 is none.
  void OpenCardPieceBook();
  void OpenCardBook();
  void OpenCardCollection();
  void OpenBattleSettingSelector();
  void EditMode();
  void OpenRuneMenu();
  void OpenMastery();
  void ChangeUserName();
  void OpenShopMenu();
  void OpenGachaMenu();
  void OpenUISkinSelector(const Handle<Node>& button) { OpenUISkinSelectorWithFocusItem(button, -1); }
  void OpenUISkinSelectorWithFocusItem(const Handle<Node>& button, int focusItemID);
  void OpenCardBackSelector(const Handle<Node>& button) { OpenCardBackSelectorWithFocusItem(button, -1); }
  void OpenCardBackSelectorWithFocusItem(const Handle<Node>& button, int focusItemID);
  void OnSkinButton();
  void OnCardBackButton();
  void GatherCards();

  // The display of what a summon page can give. An index of -1 and an absent list keep what was shown last.
  void ShowGachaReadyEff(int effectIndex = -1, const std::optional<List<Ref<MasterCard>>>& cards = {});
  void HideGachaReadyEff(bool immediately = false);
  void ShowNextCard();

 private:
  Ref<BattleSetting> Deck() const;
  bool IsRuneUsable() const;
  bool IsEquipmentUsable() const;
  void SendHomeBadge();
  void ShowDeckTitle();
  void RedrawStats();
  void React(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param);
  void SelectBattleSetting(int index);
  void OnScreenOpened(const std::string& name);
  void ForgetNewItem(List<int>& newItems, int id);
  void OnNameSaved(int index, const std::string& name, const CloudResult& result);
  void CutDeckChangeShort();

  RoutineHandle changeBattleSettingRoutine;

  // A soft badge stays off once the player has been where it points.
  bool deckEditorOpened = false;
  bool equipMenuOpened = false;
  bool uiSkinSelectorOpened = false;
  bool customClose = false;
};
