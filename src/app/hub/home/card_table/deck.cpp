/*
 * Builds the home's pile of cards from a player's deck and keeps it in step with later changes.
 * Init throws the old pile away and makes a new one, while Apply and UpdateCards give the existing
 * cards new faces. Both hand the player and the card list to the texture bakery before they have
 * cards captured. createdCards lists the cards that the UI, drag and edit methods go through, and
 * the pile's collider is measured again whenever cards come or go.
 */
#include "app/hub/home/card_texture_bakery.h"
#include "app/hub/home/main_card_table.h"
#include "app/hub/home/table_props.h"
#include "battle/model/card_info.h"
#include "core/math_util.h"
#include "data/master/master_card.h"
#include "data/player/user_info.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene.h"
#include "platform/scene/tween.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_illustration.h"

namespace {

constexpr float kFarAway = 10000;
constexpr float kReturnSeconds = 0.01f;

}  // namespace

void MainCardTable::OnCreate() {
  Instance = this;
  // Init comes before cardTexture is read for the one material that the cards share.
  cardTextureBakery->Init();
  cardMat = New<Material>();
  cardMat->mainTexture = cardTextureBakery->cardTexture;

  cardLineUpPos->SetActive(false);
  mythCardLineUpPos->SetActive(false);
  throneRoot->SetParent(cardLineUpRoot->Parent(), Keep::LocalPose);
  throneRoot->SetActive(false);
  lineUpTouchArea->SetActive(false);
  cardTemplate->SetActive(false);
  for (Handle<Node> marker : shootPos) marker->SetActive(false);
  // The rest position is noted now, because Init moves the pile away and needs somewhere to bring
  // it back to.
  oriDeckPos = deckRoot->LocalPosition();
  mythCardIllustration->SetActive(false);
  // Inactive nodes are searched too, as several parts have just been hidden and must still follow
  // a change of skin.
  skins = GetAllInChildren<UISkinBase>(Search::WithInactive);
  gachaHelper->Init();
}

void MainCardTable::OnDisable() {
  // A start that is still pending is cancelled first, or it could set the sound going again after
  // the stop.
  CancelCalls("StartShuffleSound");
  StopShuffleSound();
  movingCards = false;
}

void MainCardTable::OnDestroy() {
  onCardClick = nullptr;
  // Another table may have taken over Instance by now, and its entry must stay.
  if (Instance == Handle<MainCardTable>(this)) Instance = {};
}

void MainCardTable::Init(const Ref<UserInfo>& player, int deckIndex) {
  user = player;
  battleSettingIndex = deckIndex;
  const Ref<BattleSetting> deck = user->BattleSetting[deckIndex];
  // Holds slot numbers, not card ids: a CardList of 27 gives 0 to 26, and a myth card adds 27.
  // Shuffling them changes the order in the pile, while each card keeps its slot.
  List<int> slots;
  for (int slot = 0; slot < deck->CardList.Count(); ++slot) slots.Add(slot);
  if (deck->MythCard > 0) {
    slots.Add(CardOnTable::kMythSlot);
    dragCard->SetSelectedIndex(2);  // the page beside the throne
  }
  slots = Util::Randomize(slots);

  cardTextureBakery->SetUser(user);
  cardTextureBakery->SetStartingCardList(deck->CardList, deck->MythCard);
  cardTextureBakery->ChangeCardBack(deck->CardBackID);
  cardTextureBakery->UpdateCardBackCapture();

  // The pile is built far above everything else and comes back to its rest a moment later.
  deckRoot->SetWorldPosition({0, kFarAway, 0});
  Tween::Move(deckRoot, oriDeckPos, kReturnSeconds);

  // createdCards is emptied before the nodes go, so it holds no dead cards. They are destroyed at
  // once, since CalcDeckCollider counts the children of deckRoot at the end of this method.
  for (Handle<CardOnTable> old : std::exchange(createdCards, {})) DestroyNow(old->GetNode());
  // Built from the top down: the last card added has height 0 and lies at the bottom.
  for (int height = slots.Count() - 1; height >= 0; --height) {
    const int slot = slots[height];
    AddCardToPile(slot == CardOnTable::kMythSlot ? deck->MythCard : deck->CardList[slot], slot, height);
  }
  CalcDeckCollider();
}

Handle<CardOnTable> MainCardTable::AddCardToPile(int cardID, int slot, int height) {
  const Ref<CardInfo> info = user->GetCardInfo(cardID);
  const std::string name = info ? ClientUtil::GetLocalStr(info->GetMasterCard()->Name) : Format("free place {0}", slot);
  const Handle<CardOnTable> card = Instantiate(cardTemplate, deckRoot);
  card->GetNode()->SetName(name);
  card->GetNode()->SetLocalEuler({0, 180, 0});
  // The pile grows towards negative z: height 3 lies at -3 * CARD_GAP.
  card->GetNode()->SetLocalPosition({0, 0, -height * CARD_GAP});
  card->r->drag = cardDrag;
  card->r->angularDrag = cardAngularDrag;
  card->SetMaterial(cardMat);
  card->SetState(CardOnTable::EState::Deck);
  // A preset that is being built has free places: their cards wait out of sight for a deck that fills them.
  if (info) card->SetCardInfo(info, slot);
  card->SetActive(info != nullptr);
  createdCards.Add(card);
  cardTextureBakery->CaptureCard(info);
  return card;
}

// Switches the table to another deck without building the pile again. The player is set first,
// because UpdateCards looks the cards up through user.
void MainCardTable::Apply(const Ref<UserInfo>& player, int deckIndex) {
  user = player;
  battleSettingIndex = deckIndex;
  const Ref<BattleSetting> deck = user->BattleSetting[deckIndex];
  cardTextureBakery->SetUser(user);
  UpdateCards(deck->CardList, deck->MythCard);
  runeBoard->Apply(user, deck->RuneSetting);
  mastery->Apply(deck->Mastery);
  deckName->SetText(deck->GetDeckName());
  UpdateSkin(deck->UISkinID);
}

void MainCardTable::UpdateCards(const List<int>& cardList, int mythCard) {
  cardTextureBakery->SetStartingCardList(cardList, mythCard);
  for (Handle<CardOnTable> card : createdCards) {
    const bool isMyth = card->cardIndex == CardOnTable::kMythSlot;
    if (isMyth && mythCard <= 0) {
      // This deck has none; the next one that has gets a new card.
      card->GetNode()->SetParent(throneRoot);
      Destroy(card->GetNode());
      mythCardIllustration->SetActive(false);
      continue;
    }
    const Ref<CardInfo> info = user->GetCardInfo(isMyth ? mythCard : cardList[card->cardIndex]);
    card->SetActive(info != nullptr);
    if (!info) continue;
    card->SetCardInfo(info, card->cardIndex);
    cardTextureBakery->CaptureCard(info);
  }
  const auto isMyth = [](const Handle<CardOnTable>& card) { return card->cardIndex == CardOnTable::kMythSlot; };
  if (mythCard > 0) {
    // A myth card already in the pile was given its new face in the loop above; one is added only
    // when the deck before had none.
    if (!createdCards.Any(isMyth)) AddCardToPile(mythCard, CardOnTable::kMythSlot, 0);
    ShowMythCard(mythCard, user->GetCardInfo(mythCard)->SkinID);
  } else {
    createdCards.RemoveAll(isMyth);
  }
  CalcDeckCollider();
}

void MainCardTable::ShowMythCard(int cardID, int skinID) {
  const Ref<CardInfo> card = user->GetCardInfo(cardID);
  mythCardIllustration->Apply(card->GetMasterCard(), false, CardIllustration::ImageType::Throne, skinID);
  mythCardIllustration->SetActive(true);
}

// A myth card the player has just gained joins the pile at its bottom and takes the throne in its plain look.
void MainCardTable::UpdateThroneUI() {
  // A throne picture that is already showing is left alone, so repeated calls cost little and do
  // not replace its skin with the plain look.
  if (!user || mythCardIllustration->IsActive()) return;
  if (!user->allCards.Any([](const Ref<CardInfo>& card) { return card->tier() == CardOnTable::kMythTier; })) return;
  const Ref<BattleSetting> deck = user->BattleSetting[battleSettingIndex];
  // Owning a myth card is not enough: the current deck must name one, and the player must have it.
  if (deck->MythCard <= 0 || !user->GetCardInfo(deck->MythCard)) return;
  cardTextureBakery->SetStartingCardList(deck->CardList, deck->MythCard);
  if (!createdCards.Any([](const Handle<CardOnTable>& card) { return card->cardIndex == CardOnTable::kMythSlot; })) {
    AddCardToPile(deck->MythCard, CardOnTable::kMythSlot, 0);
  }
  ShowMythCard(deck->MythCard, -1);
  CalcDeckCollider();
}

void MainCardTable::UpdateSkin(int skinID) {
  // The changes are worked out once, and each skinned part found in OnCreate is given the same
  // list.
  const SkinList changes = UISkinBase::GetSkinChangeData(skinID);
  for (Handle<UISkinBase> slot : skins) slot->Apply(changes);
}

void MainCardTable::CalcDeckCollider() {
  const int cards = deckRoot->ChildCount();
  deckCollider->size.z = cards * CARD_GAP;
  // The cards reach from 0 towards negative z, so the middle is at half the depth below zero: 28
  // cards give a size of 28 gaps and a centre at -14 gaps. With no cards the collider is off.
  deckCollider->center.z = -cards * CARD_GAP / 2;
  deckCollider->SetEnabled(cards > 0);
}

void MainCardTable::SetEditMode(bool editing) {
  // Set before the cards move, so that whatever runs during the move already finds the new mode.
  editMode = editing;
  editing ? GoToLineUp(false) : GoToDeck(false);
  editing ? ShowCardUI() : HideCardUI();
}

void MainCardTable::ShowCardUI() {
  cardMenuUi->SetActive(true);
  for (Handle<CardOnTable> card : createdCards) card->ShowUI();
}

void MainCardTable::HideCardUI() {
  cardMenuUi->SetActive(false);
  for (Handle<CardOnTable> card : createdCards) card->HideUI();
}

void MainCardTable::UpdateCardUI(const Ref<UserInfo>& player, int deckIndex, const List<int>& editCards,
                                 int editMythCard, const Dict& editTrSkills) {
  for (Handle<CardOnTable> card : createdCards)
    card->UpdateUI(player, deckIndex, editCards, editMythCard, editTrSkills);
}

// Call it after UpdateCardUI, as each card reads the new mark that was set there.
void MainCardTable::UpdateUserInfo(const Ref<UserInfo>& player, const List<int>& editCards) {
  for (Handle<CardOnTable> card : createdCards) card->UpdateUserInfo(player, editCards);
}

void MainCardTable::SetCardDrag(float drag, float angularDrag) {
  // Stored as well as applied, because AddCardToPile gives these values to cards made later.
  cardDrag = drag;
  cardAngularDrag = angularDrag;
  for (Handle<CardOnTable> card : createdCards) {
    card->r->drag = drag;
    card->r->angularDrag = angularDrag;
  }
}
