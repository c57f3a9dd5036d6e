#pragma once

#include "platform/widgets/input.h"
#include "ui/framework/lists/localized_list_item.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"
#include "ui/widgets/runes/mounted_rune.h"

class AudioClip;
class Button;
class ComboBox;
class Label;
class LayoutContainer;
class Picture;
class RuneImg;
class ScrollView;
class Sprite;
class TextInput;
class Toggle;
class TooltipBtn;
class Tweener;
struct BattleSetting;
struct CloudResult;
struct MasterRune;
struct MasterRuneCombination;
struct MasterRuneCompose;
struct RuneGacha;
struct RuneInfo;
struct UserInfo;

class RuneInfoViewer;
class UIListItemDragRune;

// What a screen does with the runes dragged out of its inventory.
enum class RuneManageType { Sell = 0, Compose = 1, None = 2, Mount = 3, MythEnchant = 4 };

// A screen that holds rune rows: it hears their taps.
class IRuneRowOwner {
 public:
  virtual void OnInvenItemClicked(const Handle<UIListItemDragRune>& row) = 0;

 protected:
  ~IRuneRowOwner() = default;
};

// The master ids of the player's rune collection.
List<int> CollectedRuneIds(const UserInfo& user);
// Runes of a master that is not collected yet and that the player would have fewer than three of without those given:
// spending them puts the collection further away.
List<Ref<MasterRune>> NotCollectedRunes(const UserInfo& user, const List<Ref<RuneInfo>>& spent);
// A reward box for each entry of a sale's "Rewards", one over another.
void ShowSaleRewards(const Dict& reply, const Handle<ScenePopupController>& father);

// A rune of an inventory. A tap opens its information; its stone can be dragged out onto a slot or a drop area, upward,
// while a sideways or downward drag scrolls the list.
class UIListItemDragRune : public UIListItem<Ref<RuneInfo>, LocalizedListItemBase>,
                           public PointerListener,
                           public IDraggedRune {
 public:
  Handle<Node> runePos;  // where the stone rests
  Handle<Picture> stone;
  Handle<Picture> rune;
  Handle<Label> runeName;  // [optional]
  Handle<Node> runeInfo;
  Handle<Node> usingMark;
  Handle<Node> unusingMark;
  Handle<Node> preUsingMark;
  Handle<Node> lockIcon;
  Handle<Node> newBlinker;  // [optional]
  Handle<Node> dragTarget;
  Handle<Node> draggingMark;
  Handle<Node> checkedObj;        // [optional]
  Handle<Node> cantDrag;          // [optional]
  Handle<Node> collectable;       // [optional]
  Handle<Node> collectedMark;     // [optional]
  Handle<Node> collectedRuneObj;  // [optional]
  Handle<Node> dragPanel;         // [optional] the screen's layer above the lists, set by the screen
  Handle<Node> notEnoughLv;
  Handle<Node> bookmark;           // [optional]
  Handle<RuneInfoViewer> tooltip;  // [optional] the screen's light details of a held rune, set by the screen
  Handle<Tweener> draggableTween;  // [optional] a hint that plays while the rune can be dragged
  Ref<AudioClip> soundPress;
  bool drag_Lock_or_Using = true;
  RuneManageType manageType = RuneManageType::None;
  double pressedTime = 0;
  Ref<UserInfo> user;
  bool collected = false;
  bool dragLock = false;
  bool highlight = false;
  std::function<void()> onPress;    // [no-reflect]
  std::function<void()> onRelease;  // [no-reflect]

  using UIListItem::Apply;
  void Apply(const Ref<RuneInfo>& item) override;
  bool Activate() override;
  void SetCallback(std::function<void()> press, std::function<void()> release);
  void LockDrag(bool locked) { dragLock = locked; }
  bool IsDraggable() const;
  void UpdateDraggable();
  void UpdateUsingMark(const List<std::string>& edited, const List<std::string>& saved);
  void UpdateUsingMark(const List<Ref<BattleSetting>>& decks);
  void UpdateUserInfo(const Ref<UserInfo>& player, const List<int>& collectedIds);
  void UpdateCount();
  void UpdateChecked(bool checked);
  void DisableItem();
  void EnableItem();
  void DisableUnTouchableItem(int tier);
  void SetHighlight(bool on);
  double GetPressTime() const;
  void ShowTooltip();
  bool IsExpRune() const;
  bool IsArtificialRune() const;
  bool IsSellableRune() const;
  void OnLocalize() override;  // only the name: the marks stay as the screen set them

  void OnPress(bool down) override;
  void OnClick() override;
  bool TakesDrag(Vec2 direction) override;
  void OnDragStart() override;
  void OnDrag(Vec2 delta) override;
  void OnDragEnd() override;

  Ref<RuneInfo> DraggedRune() override { return data; }
  Handle<Node> DragTarget() override { return dragTarget; }

 protected:
  void OnDestroy() override;

 private:
  void SetTextures();
  void ReturnHome();
  void HideTooltip();
  void Hover(IRuneDrop* target, const Handle<Node>& node);
  std::string WhyNotDraggable() const;  // the key of the toast, or empty

  bool setted_ = false;
  bool taken_ = false;  // this row took the drag; the list may have taken it instead
  bool dragging_ = false;
  bool disabled_ = false;
  Handle<Node> hoverObj_;
  Vec3 fingerPos_;  // where the stone would be without a target drawing it in
};

// A rune shown without being dragged: its stone and picture, name, price and level.
class UIListItemRune : public UIListItem<Ref<RuneInfo>, LocalizedListItemBase> {
 public:
  Handle<Picture> stone;
  Handle<Picture> rune;
  Handle<Label> runeName;   // [optional]
  Handle<Label> sellPrice;  // [optional]
  Handle<Label> reqLevel;   // [optional]
  Handle<Node> runeInfo;

  using UIListItem::Apply;
  void Apply(const Ref<RuneInfo>& item) override;
  void OnTap();
};

// A rune that the composition can give, with its chance.
class UIListItemRuneChanceItem : public UIListItem<int, LocalizedListItemBase> {
 public:
  Handle<Picture> stone;
  Handle<Picture> rune;
  Handle<Label> runeName;
  Handle<Label> chance;
  Handle<Node> searched;   // [optional]
  Handle<Label> count;     // [optional]
  Handle<Node> collected;  // [optional]
  std::string forSearchRuneName;

  using UIListItem::Apply;
  void Apply(const int& masterId) override;
  void OnPressed();  // the rune's details, for as long as it is held
  void OnReleased();
};

// Puts a held rune's details halfway towards the screen's middle, over the rune, or under it when over would reach
// above `limitY` (a world height; none when absent).
void PlaceRuneTooltip(const Handle<RuneInfoViewer>& panel, const Handle<UIListItemRuneChanceItem>& row,
                      std::optional<float> limitY = {});

// The details of one rune and what can be done with it: sell it, take it off every deck, collect it, see its
// combinations and recharge it.
class RuneInfoViewer : public Component {
 public:
  static constexpr int kCollectRoom = 40;  // the board's extra height while the collect button shows

  Handle<UIListItemDragRune> rune;  // [optional] the panel's own copy of the tapped row
  Handle<Label> runeName;
  Handle<Label> desc;
  Handle<Label> info;
  Handle<Label> usingCount;               // [optional]
  Handle<Label> price;                    // [optional]
  Handle<Label> relatedCombinationCount;  // [optional]
  Handle<Label> relatedCombination;       // [optional]
  Handle<Label> collectCount;             // [optional]
  Handle<Button> unmountAllBtn;           // [optional]
  Handle<Button> sellBtn;                 // [optional]
  Handle<Button> relatedCombinationBtn;   // [optional]
  Handle<Button> collectBtn;              // [optional]
  Handle<Button> rechargeBtn;             // [optional]
  Handle<Node> collectedRuneObj;          // [optional]
  Handle<Node> bookmark;                  // [optional]
  Handle<Widget> board;                   // [optional] the background
  Ref<AudioClip> soundCollect;
  int oriBoardHeight = -1;             // measured at the first opening
  Handle<ScenePopupController> owner;  // [optional]
  Handle<UIListItemDragRune> target;   // [optional]
  Ref<RuneInfo> shown;
  Ref<UserInfo> user;

  void Open(const Handle<UIListItemDragRune>& row, const Ref<UserInfo>& player,
            const Handle<ScenePopupController>& screen);
  void Open(int masterId, const Ref<UserInfo>& player);  // a rune the player need not own
  void Close();
  bool IsShown() const;
  void UpdateBookmark();
  void UpdateButton();
  void UpdateCount();

  void Sell();
  void UnmountAll();
  void Collect();
  void OpenRelativeRuneCombination();
  void OpenRechargeMenu();

 private:
  void ShowInfoLine(int uses);
  void SetBoardHeight(int height);
  void ShowRelatedCombinations(const Ref<MasterRune>& master);
  std::string CollectionBonusText(const Ref<MasterRune>& master) const;
  void SendToOwner(EPopupMsg msg, const List<Value>& param = {});
};

// The runes of one deck: three slots on the board, filled by dragging runes up from the inventory, and the collection.
// The edit is a copy that the server keeps when the screen closes; a refused save keeps the screen and the edit.
class RuneMenu : public ScenePopupController, public IRuneSlotOwner, public IRuneRowOwner {
 public:
  Handle<UIList> invenList;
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
  bool saving = false;
  bool closeAfterSave = false;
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
  void OnSaved(List<std::string> sent, std::string refusal);  // empty when kept
  void WarnOverCost(const List<std::string>& setting);
  void PrepareRow(const Handle<UIListItemDragRune>& row, const List<int>& collectedIds);
  void MarkPanelRow();
  List<Handle<UIListItemDragRune>> AllRows() const;
  void SendPreview(const List<std::string>& setting);
};

class RuneManageMenu;

// Where runes are dropped on the management screen. It holds the runes chosen in it.
class RuneDropArea : public Component, public IRuneDrop {
 public:
  enum class EState { Ready = 0, Use = 1, Block = 2 };

  Handle<Node> hover;
  Handle<Node> readyState;
  Handle<Node> useState;
  Handle<Node> blocker;  // [optional]
  EState curState = EState::Ready;
  List<Ref<RuneInfo>> targetRuneInfos;
  Ref<UserInfo> user;
  Handle<RuneManageMenu> runeManageMenu;  // [optional] set by the screen

  virtual void Apply(const Ref<UserInfo>& player) { user = player; }
  bool OnRuneDrop(IDraggedRune& row) override;
  void OnRuneHover(IDraggedRune& row) override;
  void OnRuneLeave(IDraggedRune& row) override;
  bool IsMagnet() override { return false; }
  virtual bool TakeRune(const Ref<RuneInfo>& rune) = 0;  // a drop, or a tap once the area is in use
  virtual void RemoveItemByID(const std::string& objectId) = 0;
  virtual void RemoveAllItem() = 0;
  virtual void ChangeState(EState state);
  virtual bool IsBusy() const { return false; }
  EState GetState() const { return curState; }

 protected:
  void OnCreate() override;
  // After the server took them: the runes leave the player and the screens, and the area is emptied.
  void Spent(const List<std::string>& ids);
};

class UIListItemRuneComposeSlot;
class Count;

// The show of a composition: the three stones fly together, a light by the result's tier, and they meet.
class RuneCompose : public Component {
 public:
  Handle<Node> readyEff;
  List<Handle<Node>> tierEff;  // by the result's tier
  List<float> tierWait;        // seconds, by the result's tier
  List<Handle<RuneImg>> runes;
  Handle<Tweener> backgroundTween;
  Handle<Node> centerPos;

  // `finish` runs as the stones meet, before the background fades out.
  Routine Compose(Handle<RuneManageMenu> listener, Handle<UIList> slots, int tier, Callback finish);

 protected:
  void OnCreate() override;
};

// Three runes of one tier in, one drawn rune out, for gold; the higher the level, the better the odds and the dearer.
class RuneComposeArea : public RuneDropArea {
 public:
  Handle<UIList> targetRuneList;
  Handle<UIList> runeChanceList;
  List<Handle<Node>> moreRuneGroup;
  List<Handle<Node>> completeGroup;
  Handle<Label> btnText;
  Handle<Label> expectLevel;
  Handle<Label> expectChanceLabel;
  List<Handle<Label>> expectChances;  // by the result's tier
  Handle<Count> price;
  Handle<Button> plusBtn;
  Handle<Button> minusBtn;
  Handle<Button> composeBtn;
  Handle<RuneCompose> runeCompose;
  Handle<RuneInfoViewer> runeTooltip;
  int curComposeLevel = 1;
  int maxComposeLevel = 1;
  List<double> curChances;
  bool reqUseNonCollectedRune = true;

  void Apply(const Ref<UserInfo>& player) override;
  bool TakeRune(const Ref<RuneInfo>& rune) override;
  bool DropOnSlot(const Ref<RuneInfo>& rune, int slot);
  void PreviewSlot(const Ref<RuneInfo>& rune, int slot);
  void RemoveSlot(int slot);
  void RemoveItemByID(const std::string& objectId) override;
  void RemoveAllItem() override;
  void UpdateUI(bool animate = false);
  void Gold_Plus();
  void Gold_Minus();
  void Compose();
  void ShowRuneTooltip(const Handle<UIListItemRuneChanceItem>& row);
  void CloseRuneTooltip();
  void ChangeState(EState state) override;
  bool IsBusy() const override;
  List<Ref<RuneInfo>> Filled() const;

  static Ref<MasterRuneCompose> GetComposeInfo(const List<Ref<RuneInfo>>& slots, int level);
  static double GetResultLevel(const List<Ref<RuneInfo>>& slots);
  static int GetPrice(const List<Ref<RuneInfo>>& slots, int level);
  static std::string GetChanceByTierString(const List<double>& chances);

 protected:
  void OnCreate() override;

 private:
  void ShowExpectation(const List<Ref<RuneInfo>>& slots, bool animate, bool candidates);
  void FillCandidates(const Ref<MasterRuneCompose>& row, double level);
  void SendCompose();
  void Finish(const Dict& reply, const List<std::string>& ids);
};

// One of the three places of the composition; a rune can be dropped on it.
class UIListItemRuneComposeSlot : public UIListItemRune, public IRuneDrop {
 public:
  Handle<Node> hover;
  Handle<Label> tier;

  using UIListItemRune::Apply;
  void Apply(const Ref<RuneInfo>& item) override;
  void SetTierStr(const std::string& text);
  void OnTap();
  bool OnRuneDrop(IDraggedRune& row) override;
  void OnRuneHover(IDraggedRune& row) override;
  void OnRuneLeave(IDraggedRune& row) override;
  bool IsMagnet() override { return true; }

 private:
  Handle<RuneComposeArea> Area() const;
};

// Up to twenty runes sold at once for their prices.
class RuneSellArea : public RuneDropArea {
 public:
  static constexpr int kMostSold = 20;

  Handle<UIList> targetRuneList;  // its grid shrinks to fit a line of the rows into `gridLimit`
  Handle<Widget> gridLimit;
  Handle<Label> sellDesc;
  Handle<Button> sellBtn;
  bool reqUseNonCollectedRune = true;

  void Apply(const Ref<UserInfo>& player) override;
  bool OnRuneDrop(IDraggedRune& row) override;
  bool TakeRune(const Ref<RuneInfo>& rune) override;
  void RemoveItemByID(const std::string& objectId) override;
  void RemoveAllItem() override;
  void ChangeState(EState state) override;
  void UpdateUI();
  void Sell();
  int TotalPrice() const;

 private:
  void SendSell();
};

// The composition or the sale of runes, beside the inventory.
class RuneManageMenu : public ScenePopupController, public IRuneRowOwner {
 public:
  using ManageType = RuneManageType;

  Ref<UserInfo> user;
  ManageType manageType = ManageType::Compose;
  Handle<RuneComposeArea> runeComposeArea;
  Handle<RuneSellArea> runeSellArea;
  Handle<UIList> invenList;
  Handle<Label> invenCount;
  Handle<Label> title;
  Handle<RuneInfoViewer> runeInfoViewer;
  Handle<RuneInfoViewer> rowTooltip;  // [optional] what a held row shows of its rune
  Handle<Node> dragPanel;

  void Apply(const Ref<UserInfo>& player, ManageType type);
  void UpdateRuneInven();
  void RemoveItem(const Handle<UIListItemDragRune>& row);
  void ExpandInvenSize();
  bool CheckValidTarget(const Ref<RuneInfo>& rune, ManageType type);
  void OnMenuStateChanged(RuneDropArea::EState from, RuneDropArea::EState to, int tier);
  void UpdateInvenChecked();
  Handle<RuneDropArea> CurDropArea() const;
  List<Handle<UIListItemDragRune>> AllRows() const;

  void OnInvenItemClicked(const Handle<UIListItemDragRune>& row) override;
  void Open(const PopupListener& listener) override;
  void ReqClose() override;
  bool CanClose() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
};

// A clockwork rune's uses given to it from the uses of the other clockwork runes, three of theirs for one.
class RuneRechargeMaterial : public Component {
 public:
  Handle<RuneImg> runeImg;
  Handle<Button> useBtn;
  Handle<Button> cancelBtn;
  Handle<Label> taken;
  Ref<RuneInfo> shown;  // a copy: its count is what would be left
  int useCount = 0;
  int oriRuneCount = 0;

  void SetRune(const Ref<RuneInfo>& copy);
  void Use();
  void Cancel();
  void UpdateButtons();
  void UpdateRuneName();
  void OnUse();
  void OnCancel();
};

class RuneRechargeMenu : public ScenePopupController {
 public:
  static constexpr int kMaterialKinds[] = {158, 159, 160};

  Handle<RuneImg> resultRune;
  Handle<Label> resultCount;
  List<Handle<RuneRechargeMaterial>> materialViewers;
  Handle<Button> rechargeBtn;
  Ref<RuneInfo> resultRuneInfo;
  int oriResultRuneCount = 0;
  List<Ref<RuneInfo>> materialInfos;
  Ref<UserInfo> user;
  bool sending = false;

  void Init(const Ref<UserInfo>& player, const Ref<RuneInfo>& target);
  void Use(const Handle<RuneRechargeMaterial>& viewer);
  void Cancel(const Handle<RuneRechargeMaterial>& viewer);
  void UpdateResultRune();
  void Recharge();
};

// One master rune in the book; covered while the player has never had it.
class UIListItemRuneBook : public UIListItem<Ref<MasterRune>, LocalizedListItemBase> {
 public:
  Handle<Picture> stone;
  Handle<Picture> rune;
  Handle<Node> unknown;
  Handle<Label> runeName;
  Handle<Label> runeType;
  Handle<Label> reqLv;
  Handle<Label> ability;
  Handle<Sprite> background;
  std::string forSearchName;

  using UIListItem::Apply;
  void Apply(const Ref<MasterRune>& row) override;
  void UpdateUnknown(const Ref<UserInfo>& player);
  void UpdateUnknown(bool known);
};

// Every rune there is, by a fixed order, with filters by tier, type and level range and a search by name.
class RuneBook : public ScenePopupController {
 public:
  Handle<UIList> bookList;
  Handle<Label> totalRune;
  Handle<Label> knownRune;
  Handle<Label> title;
  Handle<ComboBox> tierFilter;
  Handle<ComboBox> typeFilter;
  Handle<ComboBox> levelFilter;
  Handle<Node> bottomMenu;
  Handle<Node> empty;
  Handle<TextInput> searchName;
  List<Handle<UIListItemRuneBook>> allItems;

  void Apply(const Ref<UserInfo>& player);
  void Apply(const List<Ref<MasterRune>>& runes);
  static List<Ref<MasterRune>> GetSortedRunes(const List<Ref<MasterRune>>& runes);
  // "1 ~ 5", "6 ~ 10", ... up to the highest requirement level of all runes.
  static List<std::string> LevelRanges();
  static void FillLevelFilter(const Handle<ComboBox>& filter);  // one option for each of the ranges
  void InitLevelFilter();
  void OnChangeFilter();
  void OnSearchTextChanged() { OnChangeFilter(); }
  void Open(const PopupListener& listener) override;
};

class RuneCombinationPage;

// What every row of the combination page has: a set's name and ability, whether the player can put it together, and
// the buttons to choose it and put it on the board.
class UIListItemRuneCombinationBase : public UIListItem<Ref<MasterRuneCombination>, LocalizedListItemBase> {
 public:
  Handle<RuneCombinationPage> mom;  // [optional] the page, set on the row templates; else the list's screen
  Handle<Label> combinationName;
  Handle<Label> combinationDesc;
  Handle<Label> scouterDesc;  // [optional]
  Handle<Sprite> background;
  Handle<Node> dark;
  Handle<Node> notEnoughLv;  // [optional]
  Handle<Node> mountGroup;
  Handle<LayoutContainer> btnTable;  // [optional]
  Handle<Button> mountBtn;
  Handle<Node> usingMark;
  Handle<Node> selectedMark;

  using UIListItem::Apply;
  void Apply(const Ref<MasterRuneCombination>& row) override;
  virtual void UpdateUI();
  void OnSelect();
  void OnMountBtn();

 protected:
  Handle<RuneCombinationPage> Page() const;
};

// One combination of three named runes: its places with the player's runes, and a mark to keep it at the top.
class UIListItemRuneCombination : public UIListItemRuneCombinationBase {
 public:
  Handle<Sprite> bookMark;
  List<Handle<RuneImg>> runes;
  List<Handle<Label>> runeLvs;
  List<Handle<Node>> lockIcons;
  List<Handle<Node>> notEnoughLvs;
  List<Handle<Node>> collectedIcons;
  Handle<Node> lockBtn;    // [optional]
  Handle<Node> unlockBtn;  // [optional]
  std::string bookMarkedSpriteName = "star_on";
  std::string nonMarkedSpriteName = "star_off";
  bool setted = false;  // the rune pictures are filled

  using UIListItemRuneCombinationBase::Apply;
  void Apply(const Ref<MasterRuneCombination>& row) override;
  bool Activate() override;
  void UpdateUI() override;
  void OnBookMark();
};

// A combination of any runes of the given types, one type for each place.
class UIListItemRuneTypeCombination : public UIListItemRuneCombinationBase {
 public:
  List<Color> typeColors;  // by rune type
  List<Handle<Label>> typeLBs;

  using UIListItemRuneCombinationBase::Apply;
  void Apply(const Ref<MasterRuneCombination>& row) override;
};

// The combinations the player can aim for: those of runes they have had, or of one rune; marked ones first.
class RuneCombinationPage : public ScenePopupController {
 public:
  Handle<UIList> combinationList;
  Handle<Node> combinationCountRoot;
  Handle<Label> combinationCount;
  Handle<Label> relatedRuneCount;
  Handle<ScrollView> combinationScrollView;
  Handle<UIListItemRuneTypeCombination> typeCombinationTemplate;
  Handle<Node> equippableOnlyCheck;
  Handle<Button> useBtn;
  Handle<Node> closeBtn;
  Ref<UserInfo> user;
  Handle<RuneMenu> runeMenu;  // [optional]
  List<int> runeIDs;
  List<int> curBookMark;
  bool equippableOnly = false;
  bool general = true;
  Handle<UIListItemRuneCombinationBase> selectedCombination;  // [optional]

  void Init(const Ref<UserInfo>& player, const Handle<RuneMenu>& menu);
  void Init(const Ref<UserInfo>& player, int masterRuneId, const Handle<RuneMenu>& menu);
  void UpdateRuneCombination(bool onlyEquippable);
  void ToggleEquippableOnly();
  void OnSelectCombination(const Handle<UIListItemRuneCombinationBase>& row);
  bool IsSelectedCombination(const Handle<UIListItemRuneCombinationBase>& row) const;
  void OnMount();
  void SetBookMark(const Handle<UIListItemRuneCombinationBase>& row);
  bool IsMarked(int combinationId) const { return curBookMark.Contains(combinationId); }
  Ref<MasterRuneCombination> CurrentCombination() const;
  static bool Contains(const MasterRuneCombination& combination, const List<int>& ids);

  void OnLoaded() override;
  void Close() override;

 private:
  void Start(const Ref<UserInfo>& player, const Handle<RuneMenu>& menu);
  void Finish();
};

// One group of a rune summon's odds: the runes of a tier and requirement level, or one experience rune.
struct RuneChanceGroupData : Object {
  int tier = 0;
  int level = 0;
  double chance = 0;              // of drawing any rune of the group
  std::string overrideLevelText;  // shown instead of the level, for an experience rune
  List<int> runeIDs;              // master ids, each once
};

class UIListItemRuneChanceGroup : public UIListItem<Ref<RuneChanceGroupData>, LocalizedListItemBase> {
 public:
  Handle<Label> title;
  Handle<Label> chance;
  Handle<UIList> runeUIList;
  List<Handle<UIListItemRuneChanceItem>> allItems;

  using UIListItem::Apply;
  void Apply(const Ref<RuneChanceGroupData>& group) override;
  bool CheckSearch(const std::string& key);  // marks the runes whose name holds the key; whether any did
  void OffSearched();
};

// The odds of a rune summon: every rune it can give, grouped by tier and requirement level, the chance of each group
// and of each rune, with filters by tier, by a range of levels and by name. The server draws by the same figures.
class RuneChancePopup : public ScenePopupController {
 public:
  Handle<UIList> groupUIList;
  Handle<ScrollView> scrollView;
  List<Handle<UIListItemRuneChanceGroup>> allItems;
  Handle<ComboBox> tierFilter;
  Handle<ComboBox> levelFilter;
  Handle<TextInput> searchName;
  Handle<Node> clearSearchCardInputBtn;
  Handle<Node> empty;
  Handle<Label> desc;
  Handle<RuneInfoViewer> runeTooltip;
  float tooltipLimitY = -1;  // measured at the first press

  void ApplyRuneChance(const Ref<RuneGacha>& gacha);
  void ShowRuneTooltip(const Handle<UIListItemRuneChanceItem>& row);
  void CloseRuneTooltip();
  void OnChangeFilter();
  void OnSearchTextChanged();
  void ClearSearchText();
};
