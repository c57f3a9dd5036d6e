#pragma once

#include "ui/framework/lists/ui_list.h"
#include "ui/framework/popup_controller.h"

class BattleSettingViewer;
class Button;
class Label;
class ScrollView;
class UISkinBase;
struct BattleSetting;
struct BattleSettingPacket;
struct CloudResult;

// "1. Dragons", as the deck pop-ups name a preset of the player.
std::string DeckTitle(const UserInfo& user, int index);

// A preset of the picker: its number and name in its skin's colours.
class UIListItemBattleSettingSimple : public UIListItem<Ref<BattleSetting>> {
 public:
  Handle<Label> number;
  Handle<Label> deckName;
  Handle<Button> selectBtn;
  List<Handle<UISkinBase>> uiSkinObjs;  // [optional] gathered on the first use

  void Apply(const Ref<BattleSetting>& deck) override;
  void UpdateUISkin();
  void OnSelect();

 private:
  bool skinsGathered_ = false;
};

// The player's presets by number and name; the one tapped goes to the opener. It also pastes over the current preset
// the deck copied from another player, or a deck code from the clipboard.
class SimpleBattleSettingSelector : public ScenePopupController {
 public:
  using OnSelect = std::function<void(const Ref<BattleSetting>&, const Handle<ScenePopupController>&)>;

  Handle<Label> title;
  Handle<Widget> body;
  Handle<Widget> innerBG;
  Handle<UIList> battleSettingList;
  Handle<ScrollView> scrollView;
  Handle<UIListItemBattleSettingSimple> copiedSetting;
  Handle<Node> deckCodeBtn;
  Handle<PopupController> inputPop;
  Handle<Label> inputPopWaiting;
  Ref<BattleSetting> curBS;
  Ref<BattleSettingPacket> copiedBSP;
  Ref<UserInfo> user;
  int selectedIdx = -1;
  std::string dots;

  void Apply(const Ref<UserInfo>& player, OnSelect onSelectAction, int curSelectedIdx, const std::string& titleKey);
  void ShowDeckCodeButton(bool show);
  void OnSelectBattleSetting(const Handle<UIListItemBattleSettingSimple>& row);
  void OnCopiedBattleSettingSelected();
  void SaveBattleSetting(const Ref<BattleSettingPacket>& packet);
  void SaveBattleSetting(const Ref<BattleSetting>& deck);
  void OpenInputCodePopup();
  bool ShowCopyBattleSettingPopup();
  void UpdateDots();

 protected:
  void OnCreate() override;
  void OnAppFocus(bool focused) override;

 private:
  Routine StepDots();
  Routine ResetScroll();  // once the rows have been laid out
  void OnSaved(const CloudResult& result);
  void FitInnerBG(float mostHeight);
  void FitBody();

  OnSelect _onSelect;
};

// What pasting a deck would make of the player's own things, with a mark where it differs from the deck; yes saves it.
class ReqSaveBattleSettingPopup : public ScenePopupController {
 public:
  Handle<BattleSettingViewer> bsv;
  Handle<Node> cardDiffPrefab;
  List<Handle<Node>> RuneDiffObjs;
  List<Handle<Node>> EquipDiffObjs;
  Callback onOkAction;  // [no-reflect]

  void Apply(const Ref<BattleSettingPacket>& bsp, const Ref<UserInfo>& user, int curIndex, Callback onOk);
  void Yes();
  void No() { ReqClose(); }

 private:
  List<Handle<Node>> marks_;
};
