#pragma once

#include "ui/framework/lists/centered_lists.h"

class AlphaTweener;
class BattleSettingSelectorPopup;
class Button;
class Label;
class Panel;
class Picture;
class RunePanel;
class TextInput;
class TotalCardStatViewer;
class UISkinBase;
class AllMasteryViewer;
class UIPopList;
class UserEquipViewer;
class UserStatViewer;
class Widget;
struct BattleSetting;
struct CloudResult;

// A row of the pop list: one preset of a player, or, with index -1, the entry that buys one more slot.
struct UserInfoBattleSetting : Object {
  int index = -1;
  Ref<struct UserInfo> UserInfo;
};

// The last entry, that buys a slot.
class UIPopupListItem_Add : public UIPopupListItem<Ref<UserInfoBattleSetting>> {
 public:
  void SetSortingOrder(int order) override {}
};

// One preset at a glance: name, number, runes, mastery, stats, equipment, guild skills and looks, renamed in place.
class BattleSettingListItem : public UIPopupListItem<Ref<UserInfoBattleSetting>>, public IPopupMsgListener {
 public:
  Handle<Label> textName;                     // [optional]
  Handle<Label> settingNumber;                // [optional]
  Handle<RunePanel> runePanel;                // [optional]
  Handle<TotalCardStatViewer> totalCardStat;  // [optional]
  Handle<UserStatViewer> userStat;
  Handle<AllMasteryViewer> allMasteryViewer;  // [optional]
  Handle<Panel> panel;
  Handle<TextInput> input;                    // [optional]
  Handle<BattleSettingSelectorPopup> father;  // [optional] set by the pop-up
  Handle<Picture> skinImage;                  // [optional]
  Handle<Picture> cardBackImage;              // [optional]
  Handle<UserEquipViewer> equipViewer;        // [optional]
  Handle<UIList> guildSkillList;              // [optional]

  void Apply(const Ref<UserInfoBattleSetting>& entry) override;
  void SetSortingOrder(int order) override;
  void UpdateUISkin();
  void UpdateCardBack();
  void OnNameEdit();
  void OnNameSubmit(const std::string& text);

  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void StackingRequest(const Ref<IPopup>& popup, const Ref<RequestData>& req) override;

 private:
  Ref<BattleSetting> Deck() const;

  List<Handle<UISkinBase>> uiSkinObjs;  // the row's UI-skin components, collected on first use
  bool uiSkinObjsCollected = false;
};

// The presets pop out of a point into a list: the player chooses the one in use, buys a slot at the end, renames in a
// row, and copies one preset onto another.
class BattleSettingSelectorPopup : public ScenePopupController {
 public:
  Handle<UIPopList> popList;
  Handle<Node> infoBox;
  Handle<Button> useBtn;
  Handle<Button> buyBtn;
  Handle<AlphaTweener> blocker;
  Handle<Node> usingObj;
  Handle<UIPopupListItemBase> addPage;
  Handle<Label> addPagePrice;
  Handle<Node> popPos;
  Handle<Widget> widget;
  int selectedIndex = 0;
  int usingIndex = 0;
  std::string cachedIndexKey = "CACHED_BATTLE_SETTING_INDEX";
  Ref<UserInfo> user;
  Ref<UserInfoBattleSetting> addPageData;
  List<Ref<UserInfoBattleSetting>> rawData;
  // The chart's colours as the row template had them: its two materials are shared by every row, and get them back
  // when the screen goes.
  std::optional<Color> oriMeshColor;
  std::optional<Color> oriLineColor;
  int copiedIndex = -1;
  Handle<Node> copyAndPasteRoot;
  Handle<Button> copyBtn;
  Handle<Button> pasteBtn;
  Handle<Label> copiedSettingName;

  void Apply(const Ref<UserInfo>& player, bool onlySelect, float blockerAlpha, const std::string& indexKey);
  static int GetPrice(int curCount);

  void OnUse();
  void OnBuy();
  void OnCopy();
  void OnPaste();

  void Open(const PopupListener& listener) override;
  void ReqClose() override;
  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  void OnDestroy() override;

 private:
  Handle<TotalCardStatViewer> TemplateChart() const;
  void OnCenterChanged(Handle<UIListItemBase> oldRow, Handle<UIListItemBase> newRow);
  void _OnBuy();  // once the player has said yes
  void OnBought(const CloudResult& result);
  void Fade(bool out);
  bool MaySellMore() const;
};
