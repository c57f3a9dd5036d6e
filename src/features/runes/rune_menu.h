#pragma once

#include "features/runes/rune_rows.h"
#include "ui/framework/lists/localized_list_item.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"
#include "ui/widgets/runes/mounted_rune.h"

class Label;
class RuneInfoViewer;
class ScrollView;
class TooltipBtn;
struct MasterRuneCombination;
struct RuneInfo;
struct UserInfo;

// The runes of one deck: three slots on the board, filled by dragging runes up from the inventory, and the collection.
// The edit is a copy, sent to the server as the screen closes.
class RuneMenu : public ScenePopupController, public IRuneSlotOwner, public IRuneRowOwner {
 public:
  Handle<UIList> invenList;
  Handle<ScrollView> invenScrollPanel;  // [optional] the bag's, handed to the composition and the sale
  Handle<UIList> collectionList;
  Handle<Label> invenCount;
  Handle<Label> collectionCount;
  Handle<TooltipBtn> collectionTooltip;
  List<Handle<MountedRune>> mountedRunes;
  Handle<MountedRuneCombination> runeCombination;
  Handle<RuneInfoViewer> runeInfoViewer;
  Handle<RuneInfoViewer> rowTooltip;  // [optional] what a held row shows of its rune
  Handle<Node> lockRoot;
  Handle<Node> collectionNoti;
  Handle<Label> reqLevel;
  Handle<Node> dragPanel;
  List<Handle<Node>> tabPages;
  Ref<UserInfo> user;
  List<std::string> editRuneSetting;
  int battleSettingIndex = 0;
  bool initRuneInven = false;
  bool initRuneCollection = false;
  bool isPopupOpening = false;
  Handle<ScenePopupController> childPopup;  // [optional]

  void Apply(const Ref<UserInfo>& player, int settingIndex);
  void SelectTab(int tab);
  void SelectInventory() { SelectTab(0); }
  void SelectCollection() { SelectTab(1); }
  void UpdateUI();
  void UpdateRuneInven();
  void UpdateRuneCollection(bool updateList);
  void Mount(const Ref<MasterRuneCombination>& combination);
  void ShowAbility();
  void ShowRuneName();
  void Save();
  bool IsChanged() const;
  void OpenRuneBook();
  void ShowEmptySlotToast();  // the hint that a slot could take a rune the player holds
  void OpenRuneComposeMenu() { OpenManageMenu(RuneManageType::Compose); }
  void OpenRuneSellMenu() { OpenManageMenu(RuneManageType::Sell); }
  void ShowCombinationPage();
  void ExpandInvenSize();
  const List<std::string>& Saved() const;

  List<Handle<MountedRune>> Slots() override { return mountedRunes; }
  void Preview(const Ref<RuneInfo>& rune, int runePos) override;
  void CancelPreview() override { UpdateUI(); }
  void CloseRuneInfo() override;
  bool Mount(const Ref<RuneInfo>& rune, int runePos) override;
  void UnMount(int runePos) override;
  void OnInvenItemClicked(const Handle<UIListItemDragRune>& row) override;

  void Open(const PopupListener& listener) override;
  void ReqClose() override;
  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 private:
  void OpenManageMenu(RuneManageType type);
  void WarnOverCost(const List<std::string>& setting);
  void PrepareRow(const Handle<UIListItemDragRune>& row, const List<int>& collectedIds);
  void MarkPanelRow();
  void SendPreview(const List<std::string>& setting);
  void OnChildShown(const std::string& from, bool opened);
  void OnRunesDeleted(const List<Value>& param);
  void OnRuneCountsUpdated(const List<Value>& param);
};
