#pragma once

#include "ui/framework/fast_forward_screen.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"

class AudioClip;
class Button;
class ColorFollower;
class ComboBox;
class EquipComparePopup;
class EquipmentAdditionalAbilityViewer;
class EquipItemViewer;
class Label;
class ParticleSystem;
class Row;
class ScrollView;
class TooltipBtn;
class ScaleTweener;
class Tweener;
class Sprite;
class ToggleBtnBase;
class UserEquipViewer;
class ValueController;
class Widget;
struct CloudResult;
struct EquipmentInfo;
struct MasterEquipment;
struct MasterEquipmentAdditionalAbility;
struct UserInfo;

class EquipInven;
class ComposeEquipmentMenu;
class EquipMenu;

// One owned piece in the inventory.
class UIListEquipItem_Inven : public UIListItem<Ref<EquipmentInfo>> {
 public:
  Handle<Label> itemLv;
  Handle<EquipItemViewer> viewer;
  Handle<Node> isUsing;   // in the saved deck
  Handle<Node> preUsing;  // put on in the edit, not saved yet
  Handle<Node> unUsing;   // in the saved deck, taken off in the edit
  Handle<Node> newNoti;   // [optional]
  Handle<Button> btnObj;
  List<Handle<Sprite>> abilityTierMark;
  // Follows the colour of the best tier of the piece's additional abilities, onto the tile's mark of them.
  Handle<ColorFollower> AditionalAbilityEquipColorFollower;
  Handle<Node> composeAllTargetRoot;  // [optional]
  Handle<EquipInven> inven;           // [optional]
  Ref<UserInfo> user;

  using UIListItem::Apply;
  void Apply(const Ref<EquipmentInfo>& item) override;
  void ApplyUserInfo(const Ref<UserInfo>& player, bool inUse);
  void UpdateUsing(bool inUse);
  void Clicked();
  void BlockSelect();
  void UnBlockSelect();
  void UpdateComposeAllTarget(bool target);

 private:
  void ShowAbilityTier();
};

// The scrolling list of the player's equipment: bookmarked pieces first, the marks of what the edited deck wears.
class EquipInven : public Component {
 public:
  using RowCallback = std::function<void(Handle<UIListEquipItem_Inven>)>;

  Handle<UIList> equipList;
  List<Handle<UIListEquipItem_Inven>> created;
  Ref<UserInfo> user;
  int battleSettingIndex = -1;
  RowCallback onClicked;  // [no-reflect]

  // Every owned piece, ordered by tier descending, then type, master and level descending.
  void Apply(const Ref<UserInfo>& player, int settingIndex, RowCallback clicked);
  // The pieces of one type but those left out, by tier descending, master and level descending, without the bookmarks
  // first; the mark of use is on the selected one.
  void Apply(const Ref<UserInfo>& player, int equipType, const List<std::string>& except, const std::string& selected,
             RowCallback clicked);
  void MarkSelected(const std::string& selected);
  void UpdateList(const List<Ref<EquipmentInfo>>& items);
  void ClearChangedState();
  void UnblockAll();
  void UpdateEquip(const Ref<EquipmentInfo>& item);
  void OnEquip(const std::string& objectId);
  void OnUnEquip(const std::string& objectId);
  Handle<UIListEquipItem_Inven> GetItemWithObjID(const std::string& objectId) const;
  void OnClicked(const Handle<UIListEquipItem_Inven>& row);

  // For the composition panel, whose slot ids come main first, an empty text for an empty slot.
  void UpdateComposableEquip(const List<std::string>& slotIds);
  bool CheckComposable(const Handle<UIListEquipItem_Inven>& main, const Handle<UIListEquipItem_Inven>& row) const;
  List<Handle<UIListEquipItem_Inven>> GetAutoSelectableEquips(const List<std::string>& slotIds) const;
  List<Handle<UIListEquipItem_Inven>> UpdateComposeAllTargetEquips(int maxTier);
  List<Handle<UIListEquipItem_Inven>> GetComposeAllTargetEquips(int maxTier) const;

  static List<Ref<EquipmentInfo>> Sorted(const List<Ref<EquipmentInfo>>& items);

 protected:
  void OnDestroy() override { onClicked = nullptr; }

 private:
  bool SavedHolds(const std::string& objectId) const;
};

// Where the player dresses one deck: its seven slots with the stats they give, and the owned pieces. The edit is a copy
// of the deck's list, sent to the server when the screen closes; a refused save keeps the screen and the edit.
class EquipMenu : public ScenePopupController {
 public:
  static constexpr int kSlots = 7;

  Ref<UserInfo> user;
  int battleSettingIndex = 0;
  List<std::string> editing;
  List<int> changedIndex;
  bool infoPopIsShowing = false;
  Handle<EquipInven> inven;
  Handle<UserEquipViewer> userViewer;
  Handle<Node> userEquipRoot;
  Handle<Node> rightMenu;
  Handle<Button> showComposeBtn;
  Handle<Node> composeNoti;  // [optional]
  Handle<Node> invenBGPos;
  Handle<ComposeEquipmentMenu> composeMenu;
  Handle<Node> lockRoot;  // covers the screen while equipment is closed for the player
  Handle<Label> reqLevel;
  Ref<AudioClip> invenItemClickSound;
  Handle<Tweener> bottomBtnHideTween;  // shows the buttons below the slots; played back while a piece's details show

  void Apply(const Ref<UserInfo>& player, int settingIndex);
  void Save();
  bool IsChanged() const;
  void OnClicked(const Handle<UIListEquipItem_Inven>& row);
  void ShowEquipInfo_Inven(const Ref<EquipmentInfo>& item);
  void ShowEquipInfo_UserViewr(const Ref<EquipmentInfo>& item);
  void Equip(const std::string& objectId, int slot);
  void UpdateChangedIndexList(const std::string& objectId, int slot);
  void ShowComposeMenu();
  void ShowEquipBook();
  void ShowEmptySlotToast();  // the hint that a slot could take a piece the player holds

  void Open(const PopupListener& listener) override;
  void ReqClose() override;
  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 private:
  const List<std::string>& Saved() const;
  bool IsUsable() const;
  bool AnyComposable() const;
  void OnSaved(const CloudResult& result, const List<std::string>& sent);
  void SendPreview(const List<std::string>& items);
  void UnEquip(const std::string& objectId);
  void RebuildInven();
  void OpenEquipInfo(const Ref<EquipmentInfo>& item, bool fromInven);
};

// Composition inside the equipment screen: three equal pieces into one of the next tier, the first of them kept, or
// every plain level-1 piece tier by tier up to a chosen tier at once.
class ComposeEquipmentMenu : public Component {
 public:
  Handle<EquipMenu> father;  // [optional]
  Handle<Node> composeRoot;
  Handle<Node> composeOneRoot;
  Handle<Node> composeAllRoot;
  Handle<Node> ShowComposeAllBtnRoot;
  Handle<Button> showComposeAllBtn;  // the switch to compose-all, wired in the scene
  Handle<Node> composeItemsRoot;
  List<Handle<EquipItemViewer>> composeItems;
  Handle<Button> composeBtn;
  Handle<Button> autoComposeSelectBtn;
  Handle<Button> composeAllBtn;
  Handle<Label> desc;
  Handle<Label> composeAllDesc;
  List<Handle<ToggleBtnBase>> composeTierBtns;
  Ref<UserInfo> user;
  int selectedCnt = 0;
  int battleSettingIndex = 0;
  int maxComposeAllTier = -1;
  List<Handle<UIListEquipItem_Inven>> composeAllTargetEquips;

  void Apply(const Ref<UserInfo>& player, int settingIndex);
  void SelectItem(const Handle<UIListEquipItem_Inven>& row);
  void Close();
  void DropItem(const Ref<EquipmentInfo>& item);
  void AutoSelect();
  void ComposeEquipments();
  void ShowComposeAllUI();
  void HideComposeAllUI();
  void SelectComposeAllMaxTier(int tier);
  void SelectTier1() { SelectComposeAllMaxTier(1); }
  void SelectTier2() { SelectComposeAllMaxTier(2); }
  void SelectTier3() { SelectComposeAllMaxTier(3); }
  void ComposeAllEquipments();
  List<std::string> SlotIds() const;

 private:
  void ClearComposeItems();
  void UpdateBtn();
  void UpdateComposeAllUI();
  void Put(const Handle<UIListEquipItem_Inven>& row);
  void AskThen(bool ask, const std::string& key, std::function<void()> next);
  // The warnings before a composition, each asked only when it holds; a yes goes on to `next`.
  using Pieces = List<Ref<EquipmentInfo>>;
  void CheckExistAdditionalAbilityInSpend(const Ref<EquipmentInfo>& main, const Pieces& items,
                                          std::function<void()> next);
  void CheckExistOverLV1InSpend(const Ref<EquipmentInfo>& main, const Pieces& items, std::function<void()> next);
  void CheckExistGreaterLVInSpend(const Ref<EquipmentInfo>& main, const Pieces& items, std::function<void()> next);
  void _ComposeEquipments();
  EquipInven& Inven() const;
};

// The three pieces of a composition flying into one.
class EquipmentComposeViewer : public Component {
 public:
  Handle<Node> composeRoot;
  Handle<Node> composeItemsRoot;
  Handle<Node> composeEff;
  Handle<ScaleTweener> composeScale;
  List<Handle<EquipItemViewer>> composeItems;

  Routine Compose(List<Handle<EquipItemViewer>> oldComposeItems, Handle<Node> ComposeItemRoot,
                  std::function<void()> onFinish);
};

class EquipStatChangeViewer;

// What a composition made: the fusion, then the new piece with its tier, its highest level and what its stats became.
class EquipComposeResultPopup : public FastForwardScreen {
 public:
  Handle<Node> title;
  Handle<EquipmentComposeViewer> resultViewer;
  Handle<Node> statViewerGrid;
  Handle<EquipStatChangeViewer> statTemplate;
  List<Handle<Node>> tierEffs;
  Handle<EquipItemViewer> resultItem;
  Handle<Label> oldMaxLV;
  Handle<Label> newMaxLV;
  Handle<Label> oldTier;
  Handle<Label> newTier;
  Handle<Tweener> tierAlphaTweener;
  Handle<Tweener> lvAlphaTweener;
  Handle<Node> canCloseMsg;
  Ref<AudioClip> showSound;
  std::function<void()> onClose;  // [no-reflect]
  List<Handle<EquipStatChangeViewer>> created;
  bool canClose = false;

  void Apply(const Ref<UserInfo>& user, const Handle<Node>& composeItemsRoot,
             const List<Handle<EquipItemViewer>>& oldComposeInfos, const Ref<EquipmentInfo>& newEquipInfo,
             std::function<void()> closed);
  Routine ShowChanged();
  void Close() override;
  void ReqClose() override;
  bool CanClose() override { return canClose; }

 protected:
  void OnDestroy() override { onClose = nullptr; }
};

// One owned piece: what it gives at its level, its price of a level, and the buttons that put it on, take it off,
// upgrade it and mark it.
class EquipmentInfoPopup : public ScenePopupController {
 public:
  Handle<Node> root;                         // stands where the opener's inventory is
  Handle<ParticleSystem> enchantSuccessEff;  // [optional] held ready, hidden
  Handle<Row> priceGrid;
  Handle<Label> desc;
  Handle<Label> tierName;
  Handle<Label> equipName;
  Handle<Label> descText;
  Handle<Label> enchantReqText;
  Handle<Label> enchantPrice;
  Handle<Button> equip;
  Handle<Button> unequip;
  Handle<Button> enchantBtn;
  Handle<Button> AttachAbilityEquipmentBtn;
  Handle<Sprite> enchantIcon;
  Handle<Widget> blocker;  // the shade behind
  Handle<Node> bookmarkIcon;
  Handle<EquipItemViewer> viewer;
  List<Handle<EquipmentAdditionalAbilityViewer>> AbilitySlots;  // one a slot; those the tier does not give are shut
  Handle<Node> focusRoot;
  Ref<EquipmentInfo> data;
  Ref<UserInfo> user;
  Ref<MasterEquipment> me;
  List<std::string> previewEquips;
  List<std::string> curEquips;
  int EquipPos = -1;
  Handle<ScenePopupController> attachPop;  // [no-reflect]
  bool loadingAttachPop = false;

  void Apply(const Ref<UserInfo>& player, const Ref<EquipmentInfo>& item, const List<std::string>& equipped,
             Vec3 position, float blockerAlpha);
  void FocusItem();
  void UpdateUI();
  void OnEquip();
  void OnUnequip();
  void Enchant();
  void ShowAttatchAbilityPopup();
  void ToggleBookmark();

  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  void OnCreate() override;
};

// Raises one piece by as many levels as the player picks and can pay for.
class EquipmentUpgradePopup : public ScenePopupController {
 public:
  Handle<ParticleSystem> upgradeEff;  // [optional] plays when the levels are won
  Handle<EquipItemViewer> equipViewer;
  Handle<Sprite> enchantIcon;
  Handle<TooltipBtn> tooltip;  // [optional] says what the scroll is
  Handle<Label> equipName;
  Handle<Label> equipTierName;
  Handle<Label> oriStat;
  Handle<Label> oriLv;
  Handle<Label> previewLv;
  Handle<Label> previewStat;
  Handle<Label> enchantReqText;
  Handle<Label> enchantPriceText;
  Handle<ValueController> valueController;
  Handle<Node> btnBlocker;
  Ref<UserInfo> userInfo;
  Ref<EquipmentInfo> oriEquipData;
  Ref<EquipmentInfo> previewEquipData;
  Ref<MasterEquipment> masterData;
  List<std::string> curEquips;
  bool canClose = true;

  void Init(const Ref<UserInfo>& user, const Ref<EquipmentInfo>& item, const List<std::string>& equipped);
  void InitState();
  void UpdatePreview();
  void OnValueChanged();
  void ReqUpgrade();
  bool CanClose() override { return canClose; }
  // The close button, like the back key, waits out the effect of a won upgrade.
  void ReqClose() override {
    if (canClose) Close();
  }

 private:
  Routine UpgradeEnd();
};

class EquipAdditionalAbilityPopup;

// One extra-ability slot of a piece: its ability, or empty, or closed for the piece's tier; and its lock.
class EquipmentAdditionalAbilityViewer : public Component {
 public:
  Handle<Node> lockedRoot;       // a slot that the tier does not give
  Handle<Node> unLockedRoot;     // a slot that it gives
  Handle<Node> lockedAbility;    // [optional] the lock, shut
  Handle<Node> unlockedAbility;  // [optional] the lock, open
  Handle<Label> empty;
  Handle<Label> desc;
  Handle<Label> unlockTooltip;       // [optional]
  Handle<Sprite> tierMark;           // [optional] an ability of the highest tier there is
  Handle<ParticleSystem> changeEff;  // [optional] plays while the slot is drawn anew
  Ref<MasterEquipmentAdditionalAbility> data;
  std::function<void(Handle<EquipmentAdditionalAbilityViewer>)> onLock;  // [no-reflect]

  void Apply(const Ref<MasterEquipmentAdditionalAbility>& ability, bool beyondSlots, int index,
             const List<int>* lockedIdx);
  const Ref<MasterEquipmentAdditionalAbility>& GetData() const { return data; }
  void ToggleLock();
  void ShowChangeEff();
  void HideChangeEff();

 protected:
  void OnDestroy() override { onLock = nullptr; }
};

// What a draw will change: the slots that are not locked, with the abilities they lose.
class ReqEquipAttachAdditionalAbility : public Component {
 public:
  Handle<Widget> abilityArea;  // [optional] the box with its words and slots
  Handle<Sprite> innerBox;     // [optional] the box's own picture
  Handle<Label> desc;
  List<Handle<EquipmentAdditionalAbilityViewer>> abilityList;
  Handle<LayoutContainer> abilityGrid;  // of the slot views
  std::function<void()> yesAction;      // [no-reflect]

  void Apply(const Ref<EquipmentInfo>& target, const Ref<EquipmentInfo>& spent, const List<int>& lockedIdx,
             std::function<void()> onConfirm);
  void OkClicked();

 protected:
  void OnDestroy() override { yesAction = nullptr; }
};

// Spends a piece of the same type to draw the target's extra abilities anew, but for the slots that the player locks.
class EquipAdditionalAbilityPopup : public ScenePopupController {
 public:
  Handle<Label> desc;
  Handle<Label> equipName;
  Handle<Label> equipTier;
  Handle<Button> attachBtn;
  Handle<EquipItemViewer> targetViewer;
  Handle<EquipInven> inven;
  List<Handle<EquipmentAdditionalAbilityViewer>> abilityList;
  Handle<EquipItemViewer> spendViewer;
  Handle<ParticleSystem> spendEquipEff;  // [optional] copied onto the spent piece as it goes into the draw
  Handle<Sprite> equipTypeIcon;
  Handle<Sprite> scrollIcon;
  Handle<Label> reqScroll;
  Handle<Label> reqGold;
  Handle<Node> abilityBlocker;
  Handle<ReqEquipAttachAdditionalAbility> reqPopup;
  Ref<UserInfo> user;
  Ref<EquipmentInfo> targetEquip;
  Ref<EquipmentInfo> spendEquip;
  Ref<MasterEquipment> me;
  int maxSlot = 0;
  int scrollCnt = 0;
  List<std::string> exceptEquips;
  List<int> lockedIdxList;
  bool loadingChancePop = false;
  Handle<ScenePopupController> chancePop;  // [no-reflect]
  bool resultShowing = false;

  void Init(const Ref<UserInfo>& player, const Ref<EquipmentInfo>& target, const List<std::string>& equipped);
  void OnClicked(const Handle<UIListEquipItem_Inven>& row);
  void OnSelect(const Ref<EquipmentInfo>& item);
  void UnSelect();
  void ToggleLockAbility(const Handle<EquipmentAdditionalAbilityViewer>& view);
  void ShowChancePopup();
  void AttachAbility();
  void UpdateUI();
  void ReqPopupClose();
  bool CanClose() override { return !resultShowing; }
  void ReqClose() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 private:
  int RequiredScrolls() const;
  int RequiredGold() const;
  void FillSpendList();
  // The warnings before a draw, each asked only when it holds; a yes goes on to `next`.
  void CheckResetHighTierAbility(std::function<void()> next);
  void CheckSpendEquipLevel(std::function<void()> next);
  void _AttachAbility();
  Routine ShowResult(Dict reply);
};

// The odds of extra abilities for one type of piece and one tier of the spent piece: each tier's, then each ability's.
class EquipAbilityChancePopup : public ScenePopupController {
 public:
  Handle<Label> title;
  Handle<Label> desc;
  Handle<UIList> chanceUIList;
  Handle<ScrollView> scrollView;
  Handle<Widget> scrollViewArea;
  Handle<ComboBox> spendTierBox;           // an entry's index is the tier spent
  List<Handle<ToggleBtnBase>> toggleBtns;  // a toggle's Idx is the equipment type
  int curEquipType = 0;

  void Apply(int equipType, int spentTier);
  void OnEquipTypeBtnClicked(int equipType);
  void OnSpendTierSelected(int) { UpdateUI(); }
  void UpdateUI();
};

class Picture;
class TextInput;

// One entry of the equipment book, covered while the player has never had it.
class UIListItemEquipBook : public UIListItem<Ref<MasterEquipment>> {
 public:
  Handle<Picture> equipImg;
  Handle<Label> equipName;
  Handle<Label> equipType;
  Handle<Label> maxLevel;
  Handle<Label> ability;
  Handle<Sprite> tierBG;
  Handle<Node> blocker;
  std::string forSearchName;

  using UIListItem::Apply;
  void Apply(const Ref<MasterEquipment>& row) override;
  void SetKnown(bool isKnown);
  void OnTouch();
};

// Every piece of equipment there is, by tier and type, with filters, a search, the count of those known, and a piece
// beside the player's best of its base.
class EquipBook : public ScenePopupController {
 public:
  Handle<UIList> bookList;
  Handle<Label> totalCount;
  Handle<Label> knownCount;
  Handle<Label> title;
  Handle<ComboBox> tierFilter;
  Handle<ComboBox> typeFilter;
  Handle<ComboBox> setFilter;  // entry i stands for set id i
  Handle<Node> bottomMenu;
  Handle<Node> empty;
  Handle<TextInput> searchName;
  Handle<EquipComparePopup> comparePopup;
  List<Handle<UIListItemEquipBook>> allItems;
  Ref<UserInfo> user;
  Handle<UIListItemEquipBook> lastCompareTarget;  // [optional]
  bool filled = false;                            // [no-reflect] the filters wait for the first fill
  bool everyKnown = false;                        // [no-reflect] a gacha's list: its pieces are shown, never covered

  void Apply(const Ref<UserInfo>& player);
  void Apply(const Ref<UserInfo>& player, const List<Ref<MasterEquipment>>& mqs);
  static List<Ref<MasterEquipment>> GetSortedEquips(const List<Ref<MasterEquipment>>& rows);
  void UpdateUserInfo(const Ref<UserInfo>& player);
  void OnChangeFilter();
  void OnSearchTextChanged() { OnChangeFilter(); }
  void ShowCompareEquip(const Handle<UIListItemEquipBook>& target);
  void HideCompareEquip();
  void Open(const PopupListener& listener) override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 private:
  void Fill(const List<Ref<MasterEquipment>>& rows, const Ref<UserInfo>& rowUser);
};
