#pragma once

#include "ui/widgets/localized_component.h"

#include "ui/framework/lists/ui_list.h"
#include "ui/widgets/cards/card_viewer_simple.h"

class CardBook;
class ComboBox;
class Label;
class ScrollView;
class SearchInputField;
class Toggle;
class Sprite;
struct CardGachaShop;
struct MasterCard;
struct MasterDust;

// A card of the card book: a tap opens its card menu.
class UIListItemCardBook : public UIListItem<Ref<CardInfo>>, public PointerListener {
 public:
  Handle<CardBook> cardBook;  // [optional] set by the book
  Handle<CardViewerSimple> mv;
  Handle<Node> newNoti;  // [optional]
  Ref<UserInfo> user;
  Ref<CardInfo> ci;
  bool hide = false;
  bool setted = false;

  void Apply(const Ref<CardInfo>& card) override;
  void UpdateCardViewer(const Ref<UserInfo>& player, bool isMyCard);
  bool Activate() override;
  void OnClick() override;
};

// A card of the book outside the book's list knows its book, and a tap on it does nothing: only a row of the list
// opens the card menu. No scene places one yet.
class BookCardController : public Component, public PointerListener {
 public:
  Handle<CardBook> cardBook;  // [optional]

  void OnClick() override {}
};

// A card of the batch extraction: a tap chooses it, a double tap locks it against extraction, a long press shows it.
class UIListItemExtractCardBook : public UIListItemCardBook {
 public:
  Handle<Node> selectedUI;
  Handle<Node> lockedUI;
  bool isSelected = false;
  Ref<MasterCard> mc;
  Ref<MasterDust> masterDust;
  float showCardInfoPressTime = 0.5f;
  float doubleClickTime = 0.28f;
  double clickCancelTime = -1;
  int clickCount = 0;
  double lastClickTime = -1e9;
  bool isShowCardInfo = false;

  void Apply(const Ref<CardInfo>& card) override;
  void SetSelected(bool selected);
  void SetLock(bool locked);
  bool CanExtract() const;
  int Essence() const;  // what its copies give

  void OnClick() override;
  void OnPress(bool down) override;
  void OnDragStart() override;

 private:
  Routine SingleTap();
  Routine LongPress();
  void EndPress();
  RoutineHandle singleTap_;
  RoutineHandle longPress_;
};

// The codex of heroes: the player's own, every hero of the game, or those of one summon; four filters and a search;
// a tap opens the card menu. It also runs the batch extraction of heroes' copies into hero essence.
class CardBook : public ScenePopupController {
 public:
  enum class StateFilterEnum {
    None = -1,
    CanLevelUp = 0,
    CanEvolve = 1,
    CanBTUpgrade = 2,
    CanBTLevelUp = 3,
    CanBTSkillUp = 4,
    NotOwnedCard = 5
  };

  Handle<Label> allCard;
  Handle<Label> myCard;
  Handle<Label> title;
  Handle<Label> usingStateFilterLabel;
  Handle<Label> extractTotal;
  Handle<UIList> cardList;
  Handle<UIList> gachaEventCardList;
  Handle<Node> gachaEventRoot;
  Handle<ScrollView> scrollView;
  Handle<ComboBox> tier;            // the box that filters by tier: in the extraction mode, the extraction's own
  Handle<ComboBox> tierForExtract;  // without the myth heroes, who give no hero essence
  Handle<ComboBox> element;
  Handle<ComboBox> job;
  Handle<ComboBox> stateFilter;
  Handle<Node> stateEntryTemplate;
  Handle<Node> empty;
  Handle<Node> bottomMenu;
  // The book's own bar with its title, over the hub's: for a summon's heroes, where the hub's bar shows no purse.
  // The other books stand under the hub's bar and the purse it shows.
  Handle<Toggle> myCardsTab;   // [optional] the own/all switch: a tap rebuilds the list, even on the tab that is on
  Handle<Toggle> allCardsTab;  // [optional]
  Handle<Node> extractMenu;
  Handle<Sprite> extractBtnSprite;  // [optional]
  Handle<SearchInputField> searchCard;
  Handle<UIListItemCardBook> plainRowTemplate;
  Handle<UIListItemExtractCardBook> extractRowTemplate;

  Ref<UserInfo> user;
  Callback onClose;  // [no-reflect]
  bool isMyCards = true;
  bool extractMode = false;
  List<int> hasCardMIDs;
  List<Handle<UIListItemCardBook>> allItems;             // [optional]
  List<Handle<UIListItemCardBook>> gacheEventCardItems;  // [optional]
  List<StateFilterEnum> createdStateFilterList;
  Handle<UIListItemCardBook> selectedICB;  // [optional]
  bool cardMenuShowing = false;
  int lastFeedCardID = -1;
  List<Handle<UIListItemExtractCardBook>> batchExtractTargetList;  // [optional]

  static int CalcOrder(const MasterCard& card);
  // The state entries that a list offers: the growth states for the player's own cards, "not owned" for the others.
  static List<StateFilterEnum> StateEntries(bool myCards);
  bool IsShowable(const Handle<UIListItemCardBook>& row) const;
  StateFilterEnum GetStateEnumByIndex(int index) const;

  void Init(const Ref<UserInfo>& player, Callback closed, bool showMyCards, bool showLastFeedCard);
  void Init(const Ref<UserInfo>& player, const Ref<CardGachaShop>& gachaShop, Callback closed);
  void InitExtractMode(const Ref<UserInfo>& player);
  void ShowMyCards();
  void ShowAllCards();
  void ShowCardInfo(const Handle<UIListItemCardBook>& row);
  void UpdateCardList(const List<Ref<CardInfo>>& cards, const List<Ref<CardInfo>>* gachaEventCards);
  void UpdateCardVisible(bool resetScrollViewPosition);
  void OnSearchTextChanged() { UpdateCardVisible(true); }
  void OnChangeFilter();

  // Batch extraction.
  void ToggleExtractEssenceTarget(const Handle<UIListItemExtractCardBook>& row);
  void SetExtractEssenceTarget(const Handle<UIListItemExtractCardBook>& row, bool select);
  void AddExtractTargetAll();
  void RemoveExtractTargetAll();
  void ToggleLockCardExtract(const Handle<UIListItemExtractCardBook>& row);
  void SetLockCardExtract(const Handle<UIListItemExtractCardBook>& row, bool lock);
  void UpdateExtractInfo();
  void ReqExtractBatchCards();
  void ExtractBatchCards(const List<int>& ids);

  void Open(const PopupListener& listener) override;
  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  void OnCreate() override;

 private:
  void InitStateFilter();
  void InitBoxes();
  void UpdateFilterComboBoxItem(const List<Ref<CardInfo>>& cards);
  List<Handle<UIListItemExtractCardBook>> ExtractRows() const;

  bool listBuilt_ = false;  // every build after the first starts the state box on its all entry
};

// What a batch extraction takes, by tier, and the essence it gives; yes asks once more.
class BatchExtractConfirmPopup : public ScenePopupController {
 public:
  Handle<Label> tier3Label;
  Handle<Label> tier2Label;
  Handle<Label> tier1Label;
  Handle<Label> tier0Label;
  Handle<Label> essenceLabel;
  Callback yesAction;  // [no-reflect]
  int tier3 = 0;
  int tier2 = 0;
  int tier1 = 0;
  int tier0 = 0;
  int totalEssence = 0;

  void Init(int t3, int t2, int t1, int t0, int essence, Callback yes);
  void OnLocalize();
  void YesAction();

 private:
  void OnLateFrame() override;

  LanguageWatch language_;
};
