// The card menu's three openings, the centred card and the way out.

#include "features/cards/card_menu/card_menu.h"
#include "features/cards/collection/card_collection.h"
#include "features/cards/growth/essence_popup.h"
#include "features/cards/growth/evolve_menu.h"
#include "features/cards/growth/transcendence_menu.h"

#include "battle/model/card_info.h"
#include "core/services/textures.h"
#include "data/master/master_card.h"
#include "data/master/master_card_skin.h"
#include "data/player/battle_setting.h"
#include "data/player/noti_data.h"
#include "data/player/owned_items.h"
#include "data/player/user_info.h"
#include "features/cards/decks/relative_card_popup.h"
#include "features/cards/growth/enchant_menu.h"
#include "platform/device/preferences.h"
#include "platform/scene/scene.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/input.h"
#include "platform/widgets/panel.h"
#include "ui/framework/app_services.h"
#include "ui/framework/parts/combo_box.h"
#include "ui/framework/screen.h"
#include "ui/framework/stacking_request.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/cards/tr_bg_selector.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr float kBackdropAlpha = 0.7f;

// Myth heroes have a menu of their own, which whoever opens a card's menu is to choose for them.
bool ReportedMyth(const List<Ref<CardInfo>>& cards) {
  if (!cards.Any([](const Ref<CardInfo>& card) { return card->tier() >= MYTH_TIER; })) return false;
  Log::Error("신화 카드는 MythCardMenu로 열어야 함");
  return true;
}

}  // namespace

void CardMenu::OnCreate() {
  ShowIfBound(upgradeResult, false);
  sortEnumIndex = Preferences::GetInt(kSortPreference, -1);
  ShowIfBound(transcendenceMenu, false);
  if (transcendenceMenu) ShowIfBound(transcendenceMenu->extraUI, false);
  ShowIfBound(enchantMenu, false);
  ShowIfBound(evolveMenu, false);
}

// The player's own card, or the copy of it that an upgrade's answer brought while the list took another.
bool CardMenu::IsOwned(const Ref<CardInfo>& card) const {
  return card && user && user->allCards.Any([&](const Ref<CardInfo>& own) {
    return own.Get() == card.Get() ||
           (!card->objectId.empty() && own->ID == card->ID && own->objectId == card->objectId);
  });
}

Ref<BattleSetting> CardMenu::StoredDeck() const {
  return user && user->BattleSetting.HasIndex(battleSettingIndex) ? user->BattleSetting[battleSettingIndex] : nullptr;
}

List<Handle<UIListItemCardMenuItem>> CardMenu::Rows() const {
  return cardPopList->GetAllItems<UIListItemCardMenuItem>();
}

Ref<CardInfo> CardMenu::SelectedCard() const { return selectedItem ? selectedItem->GetData() : nullptr; }

Handle<MenuCardViewer> CardMenu::GetSelectedCardViewer() const {
  return selectedItem ? selectedItem->cardViewer : nullptr;
}

std::optional<List<int>> CardMenu::JudgedCardList() {
  if (cardList) return *cardList;
  return List<int>{};
}

// Opening.

void CardMenu::Open(const Ref<UserInfo>& player, const Ref<CardInfo>& ci, const NodeLike& targetObj, int trSkillIdx,
                    const Handle<Camera>& targetObjCam, float overridePopScale) {
  auto states = std::make_shared<Dict>();
  states->Set(ToText(ci->ID), trSkillIdx);
  Open(player, List<Ref<CardInfo>>{ci}, targetObj, states, targetObjCam, overridePopScale);
}

void CardMenu::Open(const Ref<UserInfo>& player, const List<Ref<CardInfo>>& cards, const NodeLike& targetObj,
                    std::shared_ptr<Dict> slotStates, const Handle<Camera>& targetObjCam, float overridePopScale) {
  trSkillSlotStates = slotStates ? std::move(slotStates) : std::make_shared<Dict>();
  if (ReportedMyth(cards)) Close();
  user = player;
  cardList = nullptr;
  // The player's own heroes read what they bring to a battle, their family's share with them, from the start as after
  // a growth: the lists that open this form (the card book's) keep their records without it.
  for (const Ref<CardInfo>& card : cards) {
    if (IsOwned(card)) card->CalcTeamBonus(user);
  }
  const Ref<CardInfo> first = cards.GetOr(0);
  if (first) infoBox->Apply(first, GetTrSkillIdx(first->ID));
  if (bgTween) bgTween->to = kBackdropAlpha;
  if (first) skillMenu->UpdateSelectedCardInfo(first, GetTrSkillIdx(first->ID), IsOwned(first));
  FillList(cards, 0, targetObj, targetObjCam, overridePopScale);
  if (first) {
    UpdateBtns(first, true);
    UpdateTrSkillSlot(first);
  }
  ApplyTrLook(first);
  const auto rows = Rows();
  selectedItem = rows.GetOr(0);
  ShowIfBound(bgRoot, true);
  sortBox->GetNode()->SetActive(false);
  blocker->SetActive(false);
  if (CheckEvolveTutorial()) StartEvolveTutorial();
}

void CardMenu::Open(const Ref<UserInfo>& player, int deckIndex, int slot, std::shared_ptr<List<int>> editedCards,
                    std::shared_ptr<Dict> slotStates, const NodeLike& targetObj, const Handle<Camera>& targetObjCam,
                    float overridePopScale) {
  user = player;
  battleSettingIndex = deckIndex;
  cardList = std::move(editedCards);
  trSkillSlotStates = slotStates ? std::move(slotStates) : std::make_shared<Dict>();
  cardIndex = slot;

  Ref<CardInfo> initial = user->GetCardInfo((*cardList)[cardIndex]);
  const List<Ref<CardInfo>> candidates = SortedCards(user->GetCardsByIndex(cardIndex, *cardList));
  if (ReportedMyth(candidates)) Close();
  // A card the player has not looked at yet comes first to the eye, unless a lesson is teaching to use the slot's own.
  if (user->NotiData && !AppServices::Get().IsTutorialStepShowing("_UseCard")) {
    for (const Ref<CardInfo>& card : candidates) {
      if (user->NotiData->NewCards.Any([&](const Ref<CardInfo>& fresh) { return fresh->objectId == card->objectId; }))
        initial = card;
    }
  }
  if (!initial) initial = candidates.GetOr(0);
  const int first = std::max(0, candidates.FindIndex([&](const Ref<CardInfo>& c) { return c->ID == initial->ID; }));
  if (initial) {
    infoBox->Apply(initial, GetTrSkillIdx(initial->ID));
    skillMenu->UpdateSelectedCardInfo(initial, GetTrSkillIdx(initial->ID), IsOwned(initial));
  }
  FillList(candidates, first, targetObj, targetObjCam, overridePopScale);
  const auto rows = Rows();
  for (const auto& row : rows) {
    if (initial && row->GetData()->ID == initial->ID) usingItem = row;
  }
  if (initial) {
    UpdateBtns(initial, true);
    UpdateTrSkillSlot(initial);
  }
  ApplyTrLook(initial);
  UpdateStartingMemberMark();
  UpdateNewMark();
  selectedItem = rows.GetOr(first);
  // A deck place's cards stand over the table itself, which the blur asked for at the list's start softens.
  ShowIfBound(bgRoot, false);
  sortBox->GetNode()->SetActive(true);
  sortBox->Init(sortEnumIndex);  // the chooser's option outside the numbering is the tier order, -1
  blocker->SetActive(false);
  if (CheckEvolveTutorial()) StartEvolveTutorial();
  // A place that none of the player's heroes fits yet: there is no card to show panels for.
  if (candidates.Empty()) {
    infoBox->GetNode()->SetActive(false);
    leftButtonGrid->GetNode()->Parent()->SetActive(false);
    cardManageBox->GetNode()->SetActive(false);
    sortBox->GetNode()->SetActive(false);
  }
}

void CardMenu::FillList(const List<Ref<CardInfo>>& cards, int first, const NodeLike& targetObj,
                        const Handle<Camera>& targetObjCam, float overridePopScale) {
  const bool deckMode = cardList != nullptr;
  const Callback started =
      deckMode ? Callback(BindWeak([this] { Request(New<CameraBlurRequest>(true)); })) : Callback();
  const Callback closed = BindWeak([this, deckMode] {
    infoBox->GetNode()->SetActive(false);
    ShowOriginalCard();
    if (deckMode && father) SendDeckPreview(-1);
  });
  cardPopList->Apply(cards, first, BindWeak(&CardMenu::OnCenterChanged), started, closed, targetObj, targetObjCam,
                     overridePopScale);
  const auto rows = Rows();
  for (int i = 0; i < rows.Count(); ++i) {
    rows[i]->GetNode()->SetName(Format("CardMenuCard{0}", i));
    rows[i]->cardMenu = this;
  }
}

void UIListItemCardMenuItem::OnTap() {
  if (cardMenu && cardMenu->selectedItem != this) cardMenu->cardPopList->SetCenter(this);
}

void UIListItemCardMenuItem::OnPressView() {
  holdsView_ = cardMenu && cardMenu->selectedItem == this;
  if (holdsView_) cardMenu->OnPressCardViewer();
}

void UIListItemCardMenuItem::OnReleaseView() {
  if (std::exchange(holdsView_, false) && cardMenu) cardMenu->OnReleaseCardViewer();
}

void CardMenu::SetUsingItem(const Ref<CardInfo>& card) {
  for (const auto& row : Rows()) {
    if (row->GetData() && row->GetData()->ID == card->ID) usingItem = row;
  }
}

void CardMenu::SetCenter(const Handle<MenuCardViewer>& target) {
  for (const auto& row : Rows()) {
    if (row->cardViewer == target) cardPopList->SetCenter(row);
  }
}

// The deck as it would be with that card in the slot; -1 keeps the slot as it is.
void CardMenu::SendDeckPreview(int cardInSlot) {
  if (!cardList || !StoredDeck()) return;
  List<int> cards = *cardList;
  if (cardInSlot >= 0) cards[cardIndex] = cardInSlot;
  Send(EPopupMsg::TopBarUserStat, {"Preview", StoredDeck(), Value(), Value(), cards, -1, *trSkillSlotStates});
}

void CardMenu::OnCenterChanged(Handle<UIListItemBase> oldItem, Handle<UIListItemBase> newItem) {
  const auto before = oldItem.As<UIListItemCardMenuItem>();
  const auto now = newItem.As<UIListItemCardMenuItem>();
  if (!now) return;
  if (before) {
    ShowOriginalCard();
    before->cardViewer->PauseAnimation();
    ShowIfBound(before->newblink, false);
  }
  selectedItem = now;
  now->cardViewer->ResumeAnimation();
  const Ref<CardInfo> card = now->GetData();
  ApplyTrLook(card);
  skillMenu->UpdateSelectedCardInfo(card, GetTrSkillIdx(card->ID), IsOwned(card));
  if (now->newblink && now->newblink->IsActive() && father) Send(EPopupMsg::NewCardTouched, {card->objectId});
  if (before) {
    UpdateBtns(card, false);
    UpdateTrSkillSlot(card);
  }
  if (cardList) {
    SendDeckPreview(card->ID);
    CountRowsAsPlaced();  // the top bar counted the deck on the cards' own records
  }
  infoBox->GetNode()->SetActive(true);
  infoBox->Apply(card, now->cardViewer->GetTrSkillIdx());
  if (cardList) transcendenceMenu->UpdateGuaranteeGauge(card->TRSkillGuaranteeCount);
  if (illustrationFullRoot && illustrationFullRoot->IsActive()) OnReleaseFullIllustration();
  ShowIfBound(illustrationRoot, false);
  ShowIllustrationWhenSettled([this] { return cardPopList->IsOpening(); });
}

Routine CardMenu::ShowPreviewBtnsWhenOpen(Ref<CardInfo> card) {
  while (cardPopList->IsOpening()) co_await NextFrame();
  ShowIfBound(transformCardBtn, true);
  ShowIfBound(previewTRCardBtn, CanOnTRPreviewBtn(card));
}

void CardMenu::UpdateSelectedCard(const Ref<CardInfo>& ci) {
  Handle<UIListItemCardMenuItem> row;
  for (const auto& each : Rows()) {
    if (!row && each->GetData()->ID == ci->ID) row = each;
  }
  if (!row) return;
  // Counted again as the list counts its cards: a count of the deck's stats meanwhile clears every card's share, and
  // the card's growth changes what it gives the others of its family.
  if (!cardList) ci->CalcTeamBonus(user);
  row->Apply(ci);
  if (cardList) CountRowsAsPlaced();
  if (row == selectedItem) {
    ApplyTrLook(ci);
    infoBox->Apply(ci, GetTrSkillIdx(ci->ID));
    skillMenu->UpdateSelectedCardInfo(ci, GetTrSkillIdx(ci->ID), IsOwned(ci));
    UpdateBtns(ci, false);
    UpdateTrSkillSlot(ci);
  }
  Send(EPopupMsg::CardInfoUpdated, {ci});
  if (cardList) {
    SendDeckPreview(ci->ID);
    CountRowsAsPlaced();
    infoBox->Apply(ci, GetTrSkillIdx(ci->ID));
  }
}

void CardMenu::TakeUpdatedCard(const Ref<CardInfo>& card) {
  const Ref<CardInfo> selected = SelectedCard();
  if (!selected || !card || card->ID != selected->ID) return;
  selectedItem->Apply(card);
  UpdateSelectedCard(card);
}

void CardMenu::ShowCardDetail() {
  const auto page = cardManageBox->GetCurPage();
  if (page == CardManageBoxSpinner::PageType::Enchant) enchantMenu->OnClose();
  if (page == CardManageBoxSpinner::PageType::Evolve) evolveMenu->OnClose();
  // Also when the page is left without an evolve.
  ReturnTrPieces();
  if (page == CardManageBoxSpinner::PageType::Transcendence) {
    // An automatic change that runs is paused; the player leaves the page with the next back.
    if (transcendenceMenu->isChangingSkillByAuto) return transcendenceMenu->PauseSkillAutoChange();
    if (transcendenceMenu->IsOpen()) transcendenceMenu->OnClose();
  }
  blocker->SetActive(false);
  ShowIfBound(cardButtons, true);
  // The cover is the enchanting state's: a presentation that plays on behind the details keeps it until it ends.
  enchantingBlocker->SetActive(enchanting);
  if (const auto viewer = GetSelectedCardViewer()) viewer->SetSort("Default", ScenePopupController::kUnchanged);
  if (const auto card = SelectedCard()) {
    // The fresh player data a growth asks for is counted meanwhile, which clears every card's share: the details read
    // the card as its face does, counted again as the list counts it.
    if (cardList) {
      CountRowsAsPlaced();
    } else {
      card->CalcTeamBonus(user);
    }
    infoBox->Apply(card, GetTrSkillIdx(card->ID));
  }
  cardManageBox->MovePage(CardManageBoxSpinner::PageType::CardDetail);
  if (const auto card = SelectedCard()) {
    UpdateBtns(card, false);
    UpdateTrSkillSlot(card);
  }
  EffectOff();
  OfferGrowthTutorial();
}

void CardMenu::OfferGrowthTutorial() {
  if (CheckEvolveTutorial()) return StartEvolveTutorial();
  if (CheckEnchantSkillTutorial()) StartEnchantSkillTutorial();
}

void CardMenu::StartEnchantSkillTutorial() {
  AppServices::Get().StartTutorial("EnchantCardSkill");
  AppServices::Get().MarkTutorialOffered("EnchantCardSkill");
}

// Once until the game is entered again, an early player who looks at a hero that has never evolved is shown how.
bool CardMenu::CheckEvolveTutorial() const {
  constexpr int kLastTutorialLevel = 20;
  const Ref<CardInfo> card = SelectedCard();
  return !AppServices::Get().WasTutorialOffered("EvolveCard") && card && evolveGroup->IsActive() &&
         !Preferences::HasKey("TutorialDone_EvolveCard") && user && user->Level <= kLastTutorialLevel &&
         card->Grade == 0;
}

void CardMenu::StartEvolveTutorial() {
  AppServices::Get().StartTutorial("EvolveCard");
  AppServices::Get().MarkTutorialOffered("EvolveCard");
}

// Once until the game is entered again, after a player's early enchant, the game shows how the skills are raised.
bool CardMenu::CheckEnchantSkillTutorial() const {
  constexpr int kLastTutorialLevel = 20;
  const Ref<CardInfo> card = SelectedCard();
  if (!card || upgradeCardID != card->ID || AppServices::Get().WasTutorialOffered("EnchantCardSkill")) return false;
  const bool upgradable = skillMenu->skillBoxes.Any([](const Handle<SkillBox>& box) {
    return box->GetNode()->IsActive() && box->upgradeBtn && box->upgradeBtn->GetNode()->IsActive();
  });
  return upgradable && Preferences::GetInt("TutorialDone_EnchantCardSkill", 0) <= 1 &&
         user->Level <= kLastTutorialLevel;
}

void CardMenu::EffectOff() {
  ShowIfBound(createdEnchanting, false);
  ShowIfBound(createdFinish, false);
}

// Closing.

void CardMenu::Close() {
  CloseOntoRow(
      usingItem,
      [this] {
        if (bgTween) bgTween->PlayReverse();
        EffectOff();
        Preferences::SetInt(kSortPreference, sortEnumIndex);
      },
      // The pictures that only this screen showed go once its scene has gone.
      [] { Scenes::AfterUnload(ClientUtil::ReleaseUnusedPictures); });
}

void CardMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  if (sceneClosed) return;
  const Ref<CardInfo> selected = SelectedCard();
  switch (msg) {
    case EPopupMsg::UserInfoUpdated:
      if (selected && cardManageBox->GetCurPage() == CardManageBoxSpinner::PageType::Evolve) {
        evolveMenu->Apply(selected, user);
      }
      if (cardManageBox->GetCurPage() == CardManageBoxSpinner::PageType::Enchant) {
        enchantMenu->UpdateUserInfo();
        if (!enchanting) enchantMenu->ExpItemChanged();
      }
      return;
    case EPopupMsg::Opened:
      // A screen over the list: the list stops where it is, and a finger still on it lets go of it.
      if (sender.Get() != this && cardPopList->scrollView) {
        cardPopList->scrollView->StopMoving();
        if (cardPopList->scrollView->IsDragging()) Input::CancelPress();
      }
      return;
    case EPopupMsg::CardListUpdated:
      if (!selected) return;
      UpdateBtns(selected, false);
      UpdateTrSkillSlot(selected);
      UpdateStartingMemberMark();
      return UpdateSelectedCard(selected);
    case EPopupMsg::CardInfoUpdated:
      // What the menu itself tells its father of a card it has drawn already is not drawn again.
      if (sender.Get() == this) return;
      return TakeUpdatedCard(param.GetOr(0).As<Ref<CardInfo>>());
    default: return;
  }
}

// Side screens.

void CardMenu::ShowRelativeCard() {
  ShowOriginalCard();
  const Ref<CardInfo> card = SelectedCard();
  if (!card) return;
  const int deck = battleSettingIndex;
  // Outside a deck slot there is no deck to put a card in: the pop-up only says which of the family the player owns.
  auto edited = cardList;
  ClientUtil::LoadScene<RelativeCardPopup>("RelativeCardPopup",
                                           BindWeak([this, deck, edited, card](Handle<RelativeCardPopup> popup) {
                                             popup->GetNode()->SetLayerWithChildren(GetNode()->Layer());
                                             popup->SetSort(maxSortOrder + 100);
                                             popup->SetDepth(maxDepth + 1);
                                             popup->SetSortingLayer("Top");
                                             popup->Apply(user, deck, edited, card->GetMasterCard());
                                           }),
                                           this);
}

void CardMenu::ShowCollection() {
  ShowOriginalCard();
  const Ref<CardInfo> card = SelectedCard();
  if (!card) return;
  ClientUtil::LoadScene<CardCollectionPopup>("CardCollectionPopup",
                                             BindWeak([this, card](Handle<CardCollectionPopup> popup) {
                                               popup->GetNode()->SetLayerWithChildren(GetNode()->Layer());
                                               popup->SetSort(maxSortOrder + 100);
                                               popup->SetDepth(maxDepth + 1);
                                               popup->SetSortingLayer("Top");
                                               popup->Init(card->MasterCardID, user);
                                             }),
                                             this);
}
// The card stands over the essence pop-up while it is open, one order above the pop-up's own, and goes back after.
void CardMenu::OnDustBtnClicked() {
  ShowOriginalCard();
  const Handle<MenuCardViewer> viewer = GetSelectedCardViewer();
  if (!viewer) return;
  ClientUtil::LoadScene<EssencePopup>("EssencePopup", BindWeak([this, viewer](Handle<EssencePopup> popup) {
                                        if (!viewer) return;
                                        const int cardOrder = viewer->panel ? viewer->panel->sortingOrder : 0;
                                        const Handle<Panel> sheet = popup->Get<Panel>();
                                        viewer->SetSort("Top", cardOrder + (sheet ? sheet->sortingOrder + 1 : 1));
                                        popup->Apply(
                                            user, viewer,
                                            [viewer, cardOrder] {
                                              if (viewer) viewer->SetSort("Default", cardOrder);
                                            },
                                            this);
                                      }),
                                      this);
}
void CardMenu::OnCardSkinBtnClicked() {
  ShowOriginalCard();
  OpenSkinPopup(user, GetSelectedCardViewer());
}
