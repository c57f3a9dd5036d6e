#pragma once

#include "battle/model/enums.h"
#include "features/cards/card_menu/card_menu_base.h"
#include "features/cards/card_menu/card_panels.h"
#include "ui/framework/lists/centered_lists.h"
#include "ui/widgets/cards/skill_box.h"

class AlphaTweener;
class Button;
class ClippingChecker;
class ComboBox;
class EnchantMenu;
class EvolveMenu;
class TranscendenceMenu;
class TrBGSelector;
class Label;
class LayoutContainer;
class MenuCardViewer;
class Picture;
class ShootingStar;
class Sprite;
struct BattleSetting;
struct PreApplySkill;
struct UserInfo;
class Widget;

class CardMenu;

// The buttons of a transcended card: the transcendence grade's evolve and the transcendence level's enchant.
class AfterTrBtnController : public Component {
 public:
  Handle<Button> evolveBtn;   // [optional]
  Handle<Button> enchantBtn;  // [optional]

  // atTopLevel: the card has reached the top of its level range.
  void Apply(const Ref<UserInfo>& user, bool atTopLevel, const Ref<CardInfo>& ci);
};

// A card of the menu's pop list.
class UIListItemCardMenuItem : public UIPopupListItem<Ref<CardInfo>> {
 public:
  Handle<CardMenu> cardMenu;
  Handle<MenuCardViewer> cardViewer;
  Handle<Node> startingMemberMark;     // [optional] in the stored deck
  Handle<Node> newStartingMemberMark;  // [optional] put in since
  Handle<Node> newblink;               // [optional]

  void Apply(const Ref<CardInfo>& card) override;
  void UpdateNewNoti(const Ref<UserInfo>& user);
  void OnTap();  // brings it to the middle
  // A press on the centred card's view hides the illustration until the finger is lifted.
  void OnPressView();
  void OnReleaseView();
  void OnStart() override;
  void SetSortingOrder(int order) override;

 private:
  bool holdsView_ = false;
};

// One transcendence skill slot under the card's skills.
class TRSlotItem : public Component {
 public:
  Handle<Button> button;
  Handle<Picture> icon;     // [optional]
  Handle<Node> emptyMark;   // [optional]
  Handle<Node> lockedIcon;  // [optional]
  Handle<Node> usedMark;    // [optional]
  int TrSkillIdx = 0;

  void Apply(const Ref<CardInfo>& card, std::function<void(int, int)> clicked, std::function<int(int)> slotInUse);
  // Locked, empty or the icon of the skill in the slot; a locked slot is never the one in use.
  void UpdateUI();
  void OnClick();

 private:
  Ref<CardInfo> ci;
  std::function<void(int, int)> TrSlotClicked;
  std::function<int(int)> GetTrSkillIdx;
};

// The screen on which the player looks at one card out of a row of cards and works on it: from a list of cards, or
// from a slot of the deck being edited, whose cards it may then change.
class CardMenu : public CardMenuBase, public ISkillBoxMenu {
 public:
  enum class CardSortEnum { Tier = -1, Level = 0, Cost = 1, Atk = 2, Hth = 3, Rcv = 4, Wild = 5 };
  static constexpr std::string_view kSortPreference = "CardSortEnum";

  Handle<CardInfoViewer> infoBox;
  Handle<CardSkillMenu> skillMenu;
  Handle<Node> startingMemberUsing;
  Handle<Node> rollbackBtn;  // [optional] while the slot holds another card than the stored deck
  Handle<Button> startingMemberBtn;
  Handle<Node> repCardBtn;
  Handle<Node> repCardUsing;
  Handle<Node> essenceBtn;
  Handle<Node> cardSkinBtn;
  Handle<Node> haveCardRoot;  // [optional]
  Handle<Node> haveCard;      // [optional]
  Handle<Node> notHaveCard;   // [optional]
  Handle<LayoutContainer> rightButtonGrid;
  Handle<LayoutContainer> leftButtonGrid;
  Handle<Node> cardButtons;  // [optional] both button rows, put away while the enchant or evolve page stands over them
  Handle<Node> relativeCardBtn;
  Handle<Node> collectionBtn;
  Handle<Node> enchantGroup;
  Handle<Node> evolveGroup;
  Handle<Node> beforeTrGroup;  // [optional]
  Handle<Label> trPrice;       // [optional]
  Handle<Node> trReadyBtn;     // [optional] an opener that the card's buttons always put away
  Handle<Node> trContinueBtn;  // [optional] the transcendence page's opener
  Handle<Button> enchantBtn;
  Handle<Button> evolveBtn;
  Handle<Button> evolveBtnGray;   // [optional] pressable for the player's own card only; nothing shows it yet
  Handle<Sprite> evolveBtnIcon;   // [optional] an ordinary grade's star, or a transcended one's
  Handle<Node> evolveText;        // [optional]
  Handle<Node> canNotEvolveText;  // [optional] in its place at the top grade of a hero that cannot transcend
  Handle<Node> canEvolveNoti;     // [optional]
  Handle<Node> BTBtnRoot;
  Handle<Node> BTNoti;
  Handle<Label> BTBtnLabel;
  Handle<Node> trPieceRoot;                           // [optional]
  Handle<Node> trTicketBtn;                           // [optional] transcends at once for tickets
  Handle<Node> trOffBtn;                              // [optional]
  Handle<Button> useTREvolveTicket;                   // [optional] a transcendence grade for tickets
  Handle<Button> useTRTicket;                         // [optional] in trTicketBtn, for a card that can transcend
  Handle<Button> useTRTicketOff;                      // [optional] in its place for one that cannot: says why
  Handle<Label> trTicketCount;                        // [optional] the tickets that transcend the card
  Handle<Label> trEvolveTicketCount;                  // [optional] the tickets of its next transcendence grade
  Handle<Node> useTRTicketLight;                      // [optional]
  Handle<Node> useTREvolveTicketLight;                // [optional]
  Handle<Node> hasTRFreeMulliganNoti;                 // [optional] a free re-draw of the skill in use waits
  Handle<AfterTrBtnController> afterTrBtnController;  // [optional]
  Handle<Node> previewTRCardBtn;                      // [optional] held: the card as it would be transcended
  Handle<Sprite> trCardPreviewBtnImg;                 // [optional]
  Handle<Node> transformCardBtn;                      // [optional] held: the form its skill turns it into
  Handle<Sprite> transformcardBtnImg;                 // [optional]
  Handle<Label> trPieceCount;
  Handle<Sprite> trPieceImage;
  Handle<Node> trSkillSlotRoot;
  Handle<Node> trSkillSlotSpace;  // [optional] the room that the skill list makes under its last skill for the slots
  List<Handle<TRSlotItem>> trSkillSlotItems;
  Handle<EnchantMenu> enchantMenu;
  Handle<EvolveMenu> evolveMenu;
  Handle<TranscendenceMenu> transcendenceMenu;
  Handle<Node> eff_enchanting;
  Handle<Node> eff_levelup;
  Handle<Node> eff_finish;
  Handle<Node> eff_skillup;         // [optional]
  Handle<ShootingStar> evolveStar;  // [optional] flies onto a new grade's icon
  Handle<ComboBox> sortBox;
  Handle<AlphaTweener> bgTween;              // [optional]
  Handle<Node> bgRoot;                       // [optional] the dimmer's object
  List<Handle<TrBGSelector>> trBGSelectors;  // follow the transcendence of the card in the middle

  Ref<UserInfo> user;
  int battleSettingIndex = 0;
  std::shared_ptr<List<int>> cardList;  // [no-reflect] in deck slot mode, the edited deck, changed in place
  std::shared_ptr<Dict> trSkillSlotStates = std::make_shared<Dict>();  // [no-reflect] card ID text to slot index
  int cardIndex = -1;                                                  // the slot being filled
  Handle<UIListItemCardMenuItem> selectedItem;                         // [optional] the centred row
  Handle<UIListItemCardMenuItem> usingItem;                            // [optional] the row that the list closes onto
  bool showHaveUI = false;
  int sortEnumIndex = -1;
  int upgradeCardID = -1;
  bool showTRPreviewBtn = false;  // the opener lets the player see the card transcended
  bool transformCardShowing = false;
  int originalCardMasterId = 0, oriSkillID1 = 0, oriSkillID2 = 0, oriSkillID3 = 0;  // what the transform replaced
  Ref<CardInfo> cardBeforeUpgrade;  // as it was when a page sent its growth call; the answer changes the card

  using ScenePopupController::Open;
  // One card, with the transcendence slot it is shown with.
  void Open(const Ref<UserInfo>& player, const Ref<CardInfo>& ci, const NodeLike& targetObj, int trSkillIdx,
            const Handle<Camera>& targetObjCam = {}, float overridePopScale = -1);
  // A short list of cards.
  void Open(const Ref<UserInfo>& player, const List<Ref<CardInfo>>& cards, const NodeLike& targetObj,
            std::shared_ptr<Dict> slotStates, const Handle<Camera>& targetObjCam = {}, float overridePopScale = -1);
  // A slot of the edited deck: every owned card that may stand there.
  void Open(const Ref<UserInfo>& player, int deckIndex, int slot, std::shared_ptr<List<int>> editedCards,
            std::shared_ptr<Dict> slotStates, const NodeLike& targetObj, const Handle<Camera>& targetObjCam = {},
            float overridePopScale = -1);
  void SetUsingItem(const Ref<CardInfo>& card);

  int GetTrSkillIdx(int cardId) const;
  Ref<CardInfo> SelectedCard() const;
  Handle<MenuCardViewer> GetSelectedCardViewer() const;
  void UpdateBtns(const Ref<CardInfo>& ci, bool isOpen);
  void ShowPreviewBtns(const Ref<CardInfo>& ci, bool isOpen);
  void ShowNotOwnedBtns(const Ref<CardInfo>& ci);
  void ShowOwnedBtns(const Ref<CardInfo>& ci, const Ref<MasterCard>& mc);
  void ShowTicketBtns(const Ref<CardInfo>& ci, const Ref<MasterCard>& mc);
  void UpdateSelectedCard(const Ref<CardInfo>& ci);
  // A card that changed elsewhere: the selected row takes it when it is the selected card, and the screen with it.
  void TakeUpdatedCard(const Ref<CardInfo>& card);
  void ApplyTrLook(const Ref<CardInfo>& ci);
  void ShowCardDetail() override;
  void SetCenter(const Handle<MenuCardViewer>& target);
  void EffectOff();

  // Sorting (deck slot mode)
  List<Ref<CardInfo>> SortedCards(const List<Ref<CardInfo>>& cardInfos);
  // What the others in the deck, the runes and the collections give the deck place's cards (not their own skills).
  List<Ref<PreApplySkill>> PlacedCardsSkills(const List<Ref<CardInfo>>& cardInfos) const;
  void CountRowsAsPlaced();
  // The order alone: stable, every key ascending, the player's list order among equals.
  static void SortBy(int sortEnumIndex, List<Ref<CardInfo>>& cards);
  void SetSortIndex(int num);
  void UpdateNewMark();

  // Starting members and the representative card
  void SetStartingMember();
  void RollbackStartingMember();
  bool IsCostOver();
  void UpdateStartingMemberMark();
  void SetRepCard();
  void OfferLegendTutorial(const Ref<CardInfo>& placed, const Ref<CardInfo>& replaced);
  bool CheckEnchantSkillTutorial() const;
  bool CheckEvolveTutorial() const;
  void StartEvolveTutorial();
  void StartEnchantSkillTutorial();
  void OfferGrowthTutorial();  // the evolve lesson, else the skill lesson

  // Growth
  void ShowEnchantMenu();
  void ShowEvolveMenu();
  void NeedEnchant();
  void NeedEvolve();
  void OnEndEnchant(bool applyFFMode) override;  // and the page's chosen items are put back
  Routine ShowEnchantEffect(Ref<CardInfo> before, Ref<CardInfo> after);
  Routine ShowEvolveEffect(Ref<CardInfo> before, Ref<CardInfo> after, bool isTr);
  void CloseUpgradeResult() override;
  void BreakThrow();
  void ShowTranscendence();  // the transcendence buttons: the page when candidates wait, else readying
  void ShowTranscendenceMenu(bool reqShowTREvolveConditionalPackagePopup);
  void TranscendenceReady();
  void TranscendenceOff();  // back to a hero that has not transcended; its slots and skills stay
  // Before a change that takes a hero out of its transcended form: judges the hero in that form, lists the decks whose
  // slot would no longer fit it and asks with invalidLocalKey; runs the change at once when no deck is affected. The
  // change is handed the way to put the hero back as it was, for a call that fails.
  void CheckInvalidDeck(Ref<CardInfo> cardInfo, std::function<void(Callback putBack)> changeTRSkillAction,
                        const std::string& invalidLocalKey);
  // Whether the menu was opened, screen by screen, from the deck editor, which saves the deck it edits when asked.
  bool OverDeckEditor() const;
  void ShowTRSkillPopup();
  void ShowTRSkillChancePopup();
  bool CanOnTRPreviewBtn(const Ref<CardInfo>& ci) const;
  void SetShowTRPreviewBtn(bool canShow);
  void PreviewTRCard();
  void CancelPreviewTRCard();
  void ShowTransformCard();
  void ShowOriginalCard();
  void UseTRTicket();
  void UseTRTicketDisable();  // the ticket button of a card that cannot take tickets: says why
  void UseTREvolveTicket();
  Routine OnUseTRTicketComplete(Dict data);
  Routine OnUseTREvolveTicketComplete(Dict data);
  Routine ShowRemovedTargetSkill(Dict data);

  // Transcendence slots
  void UpdateTrSkillSlot(const Ref<CardInfo>& ci);
  void TrSlotClicked(int cid, int idx);
  void UnlockTrSkillSlot(const Ref<CardInfo>& ci, int slotIdx);
  // Whether the slot's skill leaves the card fit for the deck slot: a wild skill frees its element or job.
  static bool FitsDeckSlot(const Ref<CardInfo>& card, int trSlot, int deckSlot);
  // The attribute and job that the card has with the skill of that transcendence slot in use.
  static std::pair<CardAttribute, Job> AtbJobWithSlot(const Ref<CardInfo>& card, int trSlot);

  // Side screens
  void ShowRelativeCard();
  void ShowCollection();
  void OnDustBtnClicked();
  void OnCardSkinBtnClicked();

  // The skill boxes' questions
  Ref<UserInfo> MenuUser() override { return user; }
  std::optional<List<int>> JudgedCardList() override;
  Handle<Node> SkillUpEffect() override { return eff_skillup; }
  Routine OnUpgradeComplete(Dict reply, std::string type) override;

  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  void OnCreate() override;
  Ref<CardInfo> CentredCard() const override { return SelectedCard(); }
  Ref<IllustrationInfo> SelectedIllustration() const override;

 private:
  void FillList(const List<Ref<CardInfo>>& cards, int first, const NodeLike& targetObj,
                const Handle<Camera>& targetObjCam, float overridePopScale);
  void OnCenterChanged(Handle<UIListItemBase> oldItem, Handle<UIListItemBase> newItem);
  Routine ShowPreviewBtnsWhenOpen(Ref<CardInfo> card);
  Routine Sorting();
  void SendDeckPreview(int cardInSlot);
  bool IsOwned(const Ref<CardInfo>& card) const;
  bool IsRepresentative(const Ref<CardInfo>& card) const;
  Ref<BattleSetting> StoredDeck() const;
  // The piece counter of the detail page is lent to the evolve page while it is open, and comes home after.
  void LendTrPiecesToEvolvePage();
  void ReturnTrPieces();
  List<Handle<UIListItemCardMenuItem>> Rows() const;
  // waitForLanding: the routine lands the icon itself and ends then, a transcended grade's icon taking the star's art;
  // else it ends when the star has gone, and the icon keeps its own art.
  Routine GradeStarStep(Handle<Node> target, bool trGrade, bool waitForLanding);
  // What a ticket's pop-up does once confirmed: `function` about the card, sent with the wait box up and the card kept
  // as the player saw it, its answer played by `presentation` or its refusal shown in words.
  Callback TicketCall(const Ref<CardInfo>& card, const std::string& function, const Dict& params,
                      Routine (CardMenu::*presentation)(Dict));
  Callback TicketLevelUp(bool evolveTicket);
  bool BeginTicketPresentation(const Dict& data, bool evolveTicket, Ref<CardInfo>& before, Ref<CardInfo>& after);
  Routine ShowTicketRewards(Dict data);

  Handle<Node> createdEnchanting;
  Handle<Node> trPieceHome;  // set while the piece counter is on the evolve page
  int trPieceHomeIndex = 0;
  Handle<Node> createdFinish;
  Ref<BattleSetting> newBS;
  RoutineHandle sorting;
  RoutineHandle showTransformCardBtnOnOpen;
};
