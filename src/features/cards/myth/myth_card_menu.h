#pragma once

#include "features/cards/card_menu/card_menu_base.h"
#include "features/cards/card_menu/card_panels.h"
#include "features/runes/rune_screens.h"
#include "platform/scene/tween.h"
#include "platform/widgets/input.h"
#include "ui/framework/lists/centered_lists.h"
#include "ui/framework/popup_controller.h"
#include "ui/widgets/cards/skill_box.h"
#include "ui/widgets/runes/mounted_rune.h"

class AlphaTweener;
class Button;
class EvolveMenu;
class Gauge;
class Label;
class MenuCardViewer;
class MythCardMenu;
class MythEnchantMenu;
class SimpleIllustViewer;
class UIListItem_MythCardSelector;
class Picture;
class PositionTweener;
class Sprite;
class TooltipBtn;
class UIListItemDragRune;
class Widget;
struct BattleSetting;
struct CardInfo;
struct MasterCard;
struct RuneInfo;
struct UserInfo;

// A myth hero of the myth card screen's row.
class UIListItemMythCard : public UIPopupListItem<Ref<CardInfo>> {
 public:
  Handle<MythCardMenu> cardMenu;
  Handle<MenuCardViewer> cardViewer;
  Handle<Node> startingMemberMark;     // [optional] the deck's saved myth card
  Handle<Node> newStartingMemberMark;  // [optional] the choice made since
  Handle<Node> newblink;               // [optional]

  void Apply(const Ref<CardInfo>& card) override;
  void SetSortingOrder(int order) override;
  void OnStart() override;
  void UpdateNewNoti(const Ref<UserInfo>& user);
  void OnTap();
  // A press on the centred hero's view hides the illustration until the finger is lifted.
  void OnPressView();
  void OnReleaseView();

 private:
  bool holdsView_ = false;
};

// The myth heroes: the one a deck takes along, their growth by runes and by evolving, their breakthrough and skins.
class MythCardMenu : public CardMenuBase, public ISkillBoxMenu {
 public:
  Handle<CardInfoViewer> infoBox;
  Handle<CardSkillMenu> skillMenu;
  Handle<MythEnchantMenu> enchantMenu;
  Handle<EvolveMenu> evolveMenu;
  Handle<Button> startingMemberBtn;
  Handle<Node> startingMemberUsing;
  Handle<Node> enchantGroup;
  Handle<Button> enchantBtn;
  Handle<Node> evolveGroup;
  Handle<Button> evolveBtn;
  Handle<Sprite> evolveBtnIcon;   // [optional]
  Handle<Node> evolveText;        // [optional]
  Handle<Node> canNotEvolveText;  // [optional]
  Handle<Node> BTBtnRoot;
  Handle<Node> BTNoti;
  Handle<Label> BTBtnLabel;
  Handle<Node> mythFreeEnchant;
  Handle<Node> cardSkinBtn;
  Handle<AlphaTweener> bgTween;  // [optional]
  Handle<Node> eff_enchanting;   // [optional] the glow while experience flows
  Handle<Node> eff_levelup;      // [optional] the burst at each level gained
  Handle<Node> eff_finish;       // [optional]
  Handle<Node> evolveStar;       // [optional] the star that flies onto the first grade star

  Ref<UserInfo> user;  // [optional] none while previewing
  int battleSettingIndex = -1;
  int startingCardID = -1;
  Handle<UIListItemMythCard> selectedItem;  // [optional]
  Handle<UIListItemMythCard> usingItem;     // [optional]
  Map<int, Handle<MenuCardViewer>> cardMap;

  // Row orders about the centre: the centre on top, each step away a hundred lower.
  static List<int> SortingOrders(int count, int centre);

  // A deck's myth card.
  void Open(const Ref<UserInfo>& player, int deckIndex, int startingCard, const NodeLike& targetObj,
            const Handle<Camera>& targetObjCam = {}, float overridePopScale = -1);
  // Cards to look at, the player's or not.
  void Open(const List<Ref<CardInfo>>& cards, const Ref<CardInfo>& focus, const NodeLike& targetObj,
            const Handle<Camera>& targetObjCam = {}, float overridePopScale = -1);
  // One of the player's cards.
  void Open(const Ref<UserInfo>& player, const Ref<CardInfo>& card, const NodeLike& targetObj,
            const Handle<Camera>& targetObjCam = {}, float overridePopScale = -1);
  using ScenePopupController::Open;
  void ShowBackground();

  Ref<CardInfo> SelectedCard() const;
  Handle<MenuCardViewer> GetSelectedCardViewer() const;
  void SetCenter(const Handle<MenuCardViewer>& target);  // the row of that view
  bool IsOwned(const Ref<CardInfo>& card) const;
  void UpdateBtns(const Ref<CardInfo>& card);
  void UpdateStartingMemberMark();
  void UpdateSelectedCard(const Ref<CardInfo>& card);

  void SetStartingMember();
  void RollbackStartingMember();
  void Save();
  void OnWillSaveScene();  // a scene is stored with the result box and the enchant panel put away
  void ShowEnchantMenu();
  void ShowEvolveMenu();
  void ShowCardDetail() override;
  void NeedEnchant();
  void NeedEvolve();
  void BreakThrow();
  void OnCardSkinBtnClicked();

  void EffectOff();
  void CloseUpgradeResult() override;
  // The result's OK answers as the back key does, so that the enchant panel under it stays for another enchant.
  void OnResultOk();

  // The skill boxes' questions.
  Ref<UserInfo> MenuUser() override { return user; }
  std::optional<List<int>> JudgedCardList() override { return std::nullopt; }
  Handle<Node> SkillUpEffect() override { return {}; }
  Routine OnUpgradeComplete(Dict reply, std::string type) override;
  Ref<CardInfo> cardBeforeUpgrade;  // as it was when a panel sent its call; the answer changes the card
  Routine ShowEnchantEffect(Ref<CardInfo> before, Ref<CardInfo> after);
  Routine ShowEvolveEffect(Ref<CardInfo> before, Ref<CardInfo> after);

  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  void OnCreate() override;
  Ref<CardInfo> CentredCard() const override { return SelectedCard(); }
  Ref<IllustrationInfo> SelectedIllustration() const override;

 private:
  void OnCenterChanged(Handle<UIListItemBase> oldItem, Handle<UIListItemBase> newItem);
  List<Handle<UIListItemMythCard>> Rows() const;
  Ref<BattleSetting> Deck() const;
  // The toast of a growth's limit over an owned hero, save one at its last grade and level, whose growth is over.
  void ToastGrowthLimit(const std::string& key);
  void SendDeckPreview(int cardID);
  void ShowDeckCount(const Handle<UIListItemMythCard>& row);

  Handle<Node> created_eff_enchanting;
  Handle<Node> created_eff_finish;
};

// One of the enchant panel's feed places.
class MythEnchantSlot : public Component, public IRuneDrop, public PointerListener {
 public:
  Handle<MythEnchantMenu> menu;
  Handle<Picture> stone;
  Handle<Picture> rune;
  Handle<Label> runeName;  // [optional]
  Ref<AudioClip> unselectSound;
  Handle<UIListItemDragRune> selectedItem;  // [optional]
  Vec3 slotPos;
  Handle<Node> selectEff;  // the templates of the slot's effects: a rune taken, a rune fed
  Handle<Node> enchantEff;
  List<Handle<Node>> createdEffs;  // gone when the slot hides

  void Init();
  bool OnRuneDrop(const Handle<UIListItemDragRune>& row, bool updateMenuUI);
  bool OnRuneDrop(IDraggedRune& row) override;
  void OnRuneHover(IDraggedRune& row) override;
  void OnRuneLeave(IDraggedRune& row) override;
  bool IsMagnet() override { return true; }
  void OnClick() override;
  void SetRune(const Ref<RuneInfo>& info);
  Ref<RuneInfo> Rune() const;
  void ShowEnchantEff();

 protected:
  void OnCreate() override { ShowEmpty(); }
  void OnDisable() override;

 private:
  void ShowEmpty();
  void MakeEff(const Handle<Node>& templ);
};

// A myth hero's evolve page: it keeps the hero and its owner, and its extra part shows while the page is open.
class MythEvolveMenu : public Component {
 public:
  Handle<Node> extraUI;
  Ref<CardInfo> ci;
  Ref<UserInfo> user;

  void Apply(const Ref<CardInfo>& card, const Ref<UserInfo>& player);
  void OnOpen();
  void OnClose();
};

// Runes fed to a myth hero for experience: the first enchant of a server day is free, the next ones cost diamonds.
class MythEnchantMenu : public PopupController, public IRuneRowOwner {
 public:
  Handle<MythCardMenu> cardMenu;
  List<Handle<MythEnchantSlot>> slots;
  Handle<UIList> runeInvenList;
  Handle<Node> runeInven;
  Handle<Gauge> expGauge;
  Handle<Node> expRoot;
  Handle<Label> expText;
  Handle<Label> totalExpText;
  Handle<Label> addExpText;
  Handle<PositionTweener> addExpTweener;  // lifts a gain and drops a loss
  Handle<Node> enchantBtn;
  Handle<Node> autoSelectBtn;
  Handle<Node> priceRoot;
  Handle<Label> priceLabel;
  Handle<Node> freeRoot;
  Handle<TooltipBtn> tooltip;  // [optional]
  Handle<Node> slotRoot;       // [optional]
  Handle<Widget> buttonUI;     // these three fade out as the runes are fed
  Handle<Widget> magicStar;
  Handle<Widget> magicCircle;     // where the fed runes meet
  Handle<Node> mythFreeEnchant1;  // the marks of the day's free enchant, on the button and on the card
  Handle<Node> mythFreeEnchant2;
  Handle<Node> startEnchantEff;   // templates of the enchant's effects, played at the circle: as it starts,
  Handle<Node> startEnchantEff2;  // and as the runes meet
  Handle<Node> enchantEff;

  Handle<MenuCardViewer> cardViewer;  // [optional] until Apply
  Ref<UserInfo> user;
  int totalExp = 0;
  bool fullExp = false;
  int lastExpectLevel = -1;
  bool reqUseNonCollectedRune = true;

  // The player's runes in the order they are offered: new, experience, collected, most used, highest tier, level.
  static List<Ref<RuneInfo>> OfferedRunes(const UserInfo& user);

  void Apply(const Handle<MenuCardViewer>& viewer, const Ref<UserInfo>& player);
  void UpdateRuneInven();
  void UpdateUI();
  void ShowFedTotal();
  void ShowExpectedLevel(const CardInfo& card);
  void RollExpGauge(int level, int expectExp, int expectReqExp);
  void UpdatePriceUI();
  void ShowAddExp(int exp);
  // A short tap on a row: one already in a place is taken out, another goes into the first empty place.
  void OnInvenItemClicked(const Handle<UIListItemDragRune>& row) override;
  void OnClickInvenRune(const Handle<UIListItemDragRune>& row);
  void UnselectInvenRune(const Handle<UIListItemDragRune>& row);
  void AutoSelectRune();
  void Enchant();
  void SendEnchant();
  Routine StartEnchant();
  // onLevelUp runs at each level gained, as the gauge passes it.
  Routine FeedExp(Ref<CardInfo> oldCard, Ref<CardInfo> newCard, Callback onLevelUp = {});
  bool IsFullExp() const { return fullExp; }
  bool Takes(const Ref<RuneInfo>& info) const;  // whether the card still has room for it
  bool IsLevelBlinking() const { return levelTweener.IsRunning(); }
  void ReqClose() override;
  void Close() override;

 protected:
  void OnCreate() override;

 private:
  Routine UpdateByTime();
  void StopLevelBlink();  // the card's own level again
  RoutineHandle clock;
  Tween levelTweener;  // the previewed level blinks while runes are chosen
  Tween gaugeRoll;
};

// The myth heroes to claim one of, each with its illustration; take hands the chosen one to the opener.
class MythCardSelector : public ScenePopupController {
 public:
  Handle<UICenterOnList> cardList;
  Handle<Button> takeBtn;
  Handle<Node> selectDesc;
  Handle<Node> imageRoot;
  Handle<SimpleIllustViewer> illustPrefab;

  std::function<void(int)> onTake;  // [no-reflect]
  List<int> cantSelectMasterIDs;
  Handle<UIListItem_MythCardSelector> curSelected;     // [optional] the centred row
  Map<int, Handle<SimpleIllustViewer>> createdIllust;  // by master card
  Handle<SimpleIllustViewer> curIllust;                // [optional]

  void Init(const List<Ref<MasterCard>>& candidates, std::function<void(int)> take, const List<int>& cantSelect,
            int firstID);
  void Take();
  // The myth card screen on a new copy of the row's hero, to look at and not to own.
  void ShowCardMenu(const Handle<UIListItem_MythCardSelector>& row);

 private:
  void OnCenterChanged(Handle<UIListItemBase> oldItem, Handle<UIListItemBase> newItem);
};

// A candidate of the myth card selector, or the empty place in front.
class UIListItem_MythCardSelector : public UIPopupListItem<Ref<MasterCard>> {
 public:
  Handle<MenuCardViewer> cardViewer;
  Handle<Node> cantSelectBlocker;  // [optional]

  void Apply(const Ref<MasterCard>& card) override;
  void SetSortingOrder(int order) override;
  void ShowSelectBlocker(bool show);
  void OnCenter(bool centred);  // only the centred hero moves, and not one that cannot be chosen
  void OnTap();
};

// A candidate drawn as a whole row: its card, its illustration under a darkening veil and a take button of its own
// that shows only while it is the chosen one. One that cannot be chosen stays so.
class MythCardSelectorItem : public UIListItem<Ref<MasterCard>> {
 public:
  enum class SelectState { Selected, NonSelected, CantSelected };

  Handle<MenuCardViewer> cardViewer;
  Handle<Picture> image;
  Handle<Node> imageRoot;
  Handle<Node> dark;
  Handle<Node> touchGuide;
  Handle<Node> cantSelectBlocker;
  Handle<Node> takeBtn;
  SelectState state = SelectState::NonSelected;

  void Apply(const Ref<MasterCard>& card) override;
  void SetState(SelectState next);

 private:
  void Tint(float grey);
};
