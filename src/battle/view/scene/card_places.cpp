/*
 * Lays out the places for cards on the battle screen, creates the card views and moves them
 * between deck, hand, field, used pile, preview and attack row. Views are found by card id in
 * cardMap, so a card must be created and registered before it can be moved. Moves to deck and used
 * pile go through MoveCard's spring, while moves to hand and field are handed to ccc, which is
 * also told when a card leaves them. A view's fieldIndex remembers its last slot, and SlotOfCard,
 * SuperSwap and AttackReady depend on it.
 */
#include "battle/model/user_action.h"
#include "battle/view/scene/board_places.h"
#include "core/services/cdn.h"
#include "core/services/textures.h"
#include "data/master/master_ui_skin.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/motion/followers.h"
#include "ui/framework/skins/ui_skin.h"

namespace {

constexpr float kDeckStrength = 10;
constexpr float kSuperDiscardStrength = 20;
constexpr float kAttackReadyStrength = 20;
constexpr float kUsedSpread = 15;      // radius of the used pile's scatter
constexpr float kUsedTilt = 15;        // degrees either way
constexpr float kResurrectLift = 150;  // toward the viewer before the card settles
constexpr int kAttackRowPerLine = 7;

// Each card in the pile lies one unit higher and one CARD_Z_GAP nearer to the viewer than the one
// below: depth 3 gives y = 3 and z = -3 gaps.
Vec3 DeckSpot(int depth) { return {0, static_cast<float>(depth), -GameView::CARD_Z_GAP * depth}; }

// Every call draws a new random spot, so asking twice for the same depth gives two different
// places. Only the z part is fixed by the depth.
Vec3 UsedSpot(int depth) {
  const Vec2 u = board::RandomInsideUnitCircle();
  return {kUsedSpread * u.x, kUsedSpread * u.y, -GameView::CARD_Z_GAP * depth};
}

void FrontFlipNormally(const Handle<CardViewer>& card) { card->FrontFlip(false, 0.3f, 0.1f); }
void BackFlipNormally(const Handle<CardViewer>& card, float tilt) { card->BackFlip(tilt, false, 0.225f, 0.075f); }

}  // namespace

// Builds the hand from the player's HandCount and needs master, ccc and the field places to be
// set. Field places enter cardPlaces before hand places.
void GameView::SetCardPlaces() {
  for (const Handle<FieldCardPlace> place : fieldPlaces) cardPlaces.Add(place);
  const Handle<BattleBoard> board(this);
  const int handCount = master->User()->HandCount;
  for (int i = 0; i < handCount; ++i) {
    const Handle<Node> node = Instantiate(handPlacePrefab, handGrid);
    node->SetName(Format("HandPlace{0}", i));
    const Handle<HandCardPlace> place = node->Get<HandCardPlace>();
    place->index = i;
    node->SetActive(true);
    place->Init(master, board);
    cardPlaces.Add(place);
    handPlaces.Add(place);
    // The same place goes into three lists that must stay in step: GoToHand reaches it through
    // ccc, while ResurrectMove and GetNewPosByOrder index handPlaces.
    ccc->hands.Add(place);
  }
  if (const Handle<MythCardPlace> place = board::MythSlot(*this).As<MythCardPlace>()) {
    place->Init(master, board);
    ccc->myth = place;
  }
  // The myth place starts hidden and outside cardPlaces; SetActiveMythPlace adds it when it is
  // shown.
  board::SetShown(board::MythNode(*this), false);
  UpdateHandGrid();
}

// Fits the hand to the number of cards. Three cards get cells 100 wide, x = -40 and full scale;
// four keep the width but move to x = -55 and shrink to 0.9; from five on the cells narrow to 68,
// so the cards overlap.
void GameView::UpdateHandGrid() {
  const int n = GetSubCount();
  handGrid->cellWidth = n <= 4 ? 100.f : 68.f;
  const Vec3 at = handGrid->GetNode()->LocalPosition();
  handGrid->GetNode()->SetLocalPosition({n <= 3 ? -40.f : -55.f, at.y, 0});
  handGrid->Reposition();
  Tween::Scale(handGrid, n <= 3 ? 1.f : 0.9f, 0.2f);
  if (n < 5) return;
  // Overlapping hand cards draw from left to right.
  for (int i = 0; i < ccc->hands.Count(); ++i) {
    const Handle<HandCardPlace> place = ccc->hands[i];
    if (place && place->realCard) place->realCard->SetSortingOrder(i);
  }
}

// Shows or hides the myth place and keeps cardPlaces in agreement with it. The hand is laid out
// again in both cases.
void GameView::SetActiveMythPlace(bool isActive) {
  board::SetShown(board::MythNode(*this), isActive);
  // Appended once: the screen is rebuilt many times in a battle.
  if (const Handle<CardPlace> place = board::MythSlot(*this)) {
    if (isActive && !cardPlaces.Contains(place)) cardPlaces.Add(place);
    if (!isActive) cardPlaces.Remove(place);
  }
  UpdateHandGrid();
}

// Makes a view for a battle card, or returns null for a null card. It starts face down with both
// sides hidden, without input, at a fixed spot under uiRoot, and waits for a later move or flip to
// bring it into play.
Handle<CardViewer> GameView::CreateCard(Ref<CardInfoInBattle> cib, bool registerView) {
  if (!cib) return nullptr;
  const Handle<Node> node = Instantiate(cardPrefab, uiRoot);
  const Handle<CardViewer> card = node->Get<CardViewer>();
  card->SetCib(cib);
  card->SetCardInputable(false);
  node->SetParent(uiRoot);
  // Half a turn about y is the face-down pose, the same one that SetCardPos uses for a card that
  // is not in front.
  node->SetLocalEuler({0, 180, 0});
  node->SetLocalPosition({-300, -500, 0});
  node->SetLocalScale(deckPos->LocalScale());
  board::SetShown(card->frontSide, false);
  board::SetShown(card->backSide, false);
  card->showFrontSide = false;
  // The move methods look cards up here by id, so a view made without registering must be handled
  // through the returned handle.
  if (registerView) cardMap.Set(cib->ID, card);
  card->SetSortingLayer("Card", 0);

  const Handle<SpriteRenderer> renderer =
      card->backSide ? card->backSide->GetInChildren<SpriteRenderer>(Search::WithInactive) : nullptr;
  // A back id of -1 keeps the template's own picture, as do an id outside the table and an entry
  // without an image.
  if (!renderer || cib->CardBackID == -1) return card;
  // A back id of 0 is the default of the moment. It is resolved in the view's own copy: the battle's card stays as
  // the replay has it, for looking never changes the battle.
  if (cib->CardBackID == 0) card->cib()->Set(&CardInfoInBattle::CardBackID, GetDefaultCardBackID());
  const int backID = card->cib()->CardBackID;
  const auto& backs = MasterTable::Instance().MasterCardBack;
  if (backID < 0 || backID >= backs.Count() || !backs[backID]) return card;
  const std::string img = backs[backID]->Img;
  if (Util::IsNullOrEmptyOrNone(img)) return card;
  // The back keeps the height of the template's own picture, whatever the size of the one that replaces it.
  const float backHeight = renderer->sprite ? renderer->sprite->Height() : 0;
  // Runs when the texture has loaded, which may be after the card is gone, hence the check on the
  // renderer.
  const auto apply = [this, renderer, backHeight](const Ref<Texture>& texture) {
    if (!texture || !renderer) return;
    if (!cardBackSprite) cardBackSprite = texture;
    renderer->sprite = cardBackSprite;
    // With a template picture 200 high and a loaded one 400 high, the renderer's scale is halved.
    if (backHeight > 0 && cardBackSprite->Height() > 0) {
      renderer->GetNode()->SetLocalScale(renderer->GetNode()->LocalScale() * (backHeight / cardBackSprite->Height()));
    }
  };
  StartRoutine(ClientUtil::LoadTexture(ClientUtil::ReplaceCDN(img), Bind(apply), FilterMode::Bilinear));
  return card;
}

// The view is only switched off and parked under the screen's node. It stays in cardMap, so
// ActivateCardObj can bring it back.
void GameView::DeactivateCardObj(int cardID) {
  const Handle<CardViewer> card = cardMap[cardID];
  card->SetActive(false);
  card->GetNode()->SetParent(GetNode());
}

// The card returns under the screen's node, not in its former place; a following move has to put
// it where it belongs.
void GameView::ActivateCardObj(int cardID) {
  const Handle<CardViewer> card = cardMap[cardID];
  card->SetActive(true);
  card->GetNode()->SetParent(GetNode());
}

void GameView::MoveCard(Handle<CardViewer> card, Handle<Node> parent, Vec3 localPosition, int depth, float strength,
                        Callback finished) {
  MoveCard(card->GetNode(), parent, localPosition, depth, strength, card, std::move(finished));
}

// The spring works in the new parent's space, while keeping the world pose lets the card set off
// from where it is seen. The card must exist at the start, but is checked again on arrival because
// it may be destroyed in flight.
void GameView::MoveCard(Handle<Node> moved, Handle<Node> parent, Vec3 localPosition, int depth, float strength,
                        Handle<CardViewer> card, Callback finished) {
  card->OffAllPositionTween();
  moved->SetParent(parent, Keep::WorldPose);
  // A later move replaces this spring, and then neither the depth nor the callback happens.
  Spring::Move(moved, localPosition, strength, [card, depth, finished] {
    if (card) card->SetSortingOrder(depth);
    if (finished) finished();
  });
}

// Places a card at once, with no spring or flip. The transform is reset right after the change of
// parent, so position and rotation have to be set after that.
void GameView::SetCardPos(Handle<CardViewer> card, Handle<Node> parent, Vec3 localPosition, int depth, bool front) {
  const Handle<Node> node = card->GetNode();
  node->SetParent(parent);
  ClientUtil::InitTransform(node);
  node->SetLocalPosition(localPosition);
  node->SetLocalEuler(front ? Vec3{0, 0, 0} : Vec3{0, 180, 0});
  card->showFrontSide = front;
  card->SetSortingOrder(depth);
}

// Gives the spot for the card that comes at the given order, counted from 0. By hand, with three
// places and the grid at x = -40, order 4 is slot 1 of row 1: x is the slot's minus 70, y is -35.
// Otherwise order 8 is the second card of row 1, at 70 right of the middle and 30 above it.
Vec3 GameView::GetNewPosByOrder(int order, const std::string& posType) {
  if (posType == "ByHand") {
    const int n = handPlaces.Count();
    const int row = order / n;
    const Vec3 place = handPlaces[order % n]->GetNode()->LocalPosition();
    const float gridX = handGrid->GetNode()->LocalPosition().x;
    return {place.x + (gridX - 30) * n / 3, 35.f - 70.f * row, place.z};
  }
  const Vec3 middle = fieldPlaces[1]->GetNode()->LocalPosition();
  const int k = order % kAttackRowPerLine;
  const int row = order / kAttackRowPerLine;
  // 0, +70, -70, +140, -140, ...: outward from the middle, right first.
  const float offset = k == 0 ? 0.f : (k % 2 == 1 ? 70.f * ((k + 1) / 2) : -70.f * (k / 2));
  return {middle.x + offset, middle.y + 50.f - 20.f * row, middle.z};
}

// The card draws at the cursor's order while it flies and takes its order in the deck only when
// the spring ends.
void GameView::GoToDeck(int cardID, int depth, bool toFront) {
  const Handle<CardViewer> card = cardMap[cardID];
  card->SetSortingOrder(CURSOR_CARD_SORTING_ORDER);
  MoveCard(card, deckPos, DeckSpot(depth), depth + DECK_BASE_DEPTH, kDeckStrength);
  Tween::Scale(card, 1.f, 0.1f);
  if (toFront) {
    FrontFlipNormally(card);
  } else {
    BackFlipNormally(card, 0);
  }
  board::SetShown(card->leaderMark, false);
  ccc->OnCardRemoved(cardID);
}

// An empty slot's id is ignored. The slot is stored in fieldIndex, where AttackReady and
// SlotOfCard read it later.
void GameView::GoToField(int cardID, int fieldIndex, bool playSound) {
  if (cardID == kNoCard) return;
  const Handle<CardViewer> card = cardMap[cardID];
  card->OffAllPositionTween();
  card->SetSortingOrder(FOCUSED_CARD_DEPTH);
  Tween::Scale(card, 1.f, 0.1f);
  card->UpdateInfo(*master);
  card->fieldIndex = fieldIndex;
  FrontFlipNormally(card);
  ccc->SetFieldCard(fieldIndex, card->GetNode(), true);
  if (card->leaderMark && card->leaderMark->IsActive()) card->leaderMark->SetActive(false);
  if (playSound) board::PlaySound(soundField);
}

void GameView::GoToHand(int cardID, int handIndex, bool playSound) {
  if (cardID == kNoCard) return;
  const Handle<CardViewer> card = cardMap[cardID];
  card->OffAllCombinationEffect();
  card->OffAllPositionTween();
  card->SetSortingOrder(FOCUSED_CARD_DEPTH);
  Tween::Scale(card, 1.f, 0.1f);
  // Despite its name, fieldIndex holds the hand slot while the card is in the hand. SlotOfCard
  // tells the two apart.
  card->fieldIndex = handIndex;
  FrontFlipNormally(card);
  card->UpdateInfo(*master);
  ccc->SetHandCard(handIndex, card->GetNode(), GetSubCount(), true);
  if (playSound) board::PlaySound(soundField);
}

void GameView::GoToUsed(int cardID, int depth, float delay, float strength, float flipDelay) {
  StartRoutine(GoToUsedCoroutine(cardID, depth, delay, strength, flipDelay));
}

// Here the ids name the cards before the exchange, unlike in SuperSwap: the hand's card goes to
// the field and the field's card to the hand. Both moves are silent so that only the switch sound
// plays.
void GameView::Swap(int handIndex, int fieldIndex, int handCardID, int fieldCardID) {
  GoToField(handCardID, fieldIndex, false);
  GoToHand(fieldCardID, handIndex, false);
  board::PlaySound(soundCardSwitch);
}

// Returns the slot that the view really occupies on the field or in the hand, or -1. The stored
// index alone is not enough: a hand card with index 2 also matches field slot 2, so its node must
// lie inside that place.
int GameView::SlotOfCard(int cardID, bool field) const {
  const Handle<CardViewer> card = cardMap.GetOr(cardID);
  if (!card || !ccc) return -1;
  const int slot = card->fieldIndex;
  const Handle<CardPlace> place =
      field ? Handle<CardPlace>(ccc->fields.GetOr(slot)) : Handle<CardPlace>(ccc->hands.GetOr(slot));
  return place && card->GetNode()->IsInside(place->GetNode()) ? slot : -1;
}

void GameView::SuperSwap(int handIndex, int fieldIndex, int handCardID, int fieldCardID) {
  // The message names the cards after the exchange, so each view still stands where the other goes; the slots that
  // the views occupy decide, not those of the message. A view that rests on no place of its kind (the board is behind
  // the battle) goes by the message's slot, where the engine has the card.
  const Handle<CardViewer> a = cardMap[handCardID];
  const Handle<CardViewer> b = cardMap[fieldCardID];
  // Both slots are read before any move, since GoToField and GoToHand overwrite fieldIndex. If
  // card 12 is seen on field slot 1 and card 34 in hand slot 3, then 34 goes to field slot 1 and
  // 12 to hand slot 3.
  const int fieldSlot = SlotOfCard(handCardID, true) >= 0 ? a->fieldIndex : fieldIndex;
  const int handSlot = SlotOfCard(fieldCardID, false) >= 0 ? b->fieldIndex : handIndex;
  // The views trade world positions first, so each one starts its move from where the other stood.
  const Vec3 at = a->GetNode()->WorldPosition();
  a->GetNode()->SetWorldPosition(b->GetNode()->WorldPosition());
  b->GetNode()->SetWorldPosition(at);
  GoToField(fieldCardID, fieldSlot, false);
  GoToHand(handCardID, handSlot, false);
  for (const Handle<CardViewer>& card : {a, b}) {
    if (ccc->trickExplodeEff) ShowCopy(ccc->trickExplodeEff, card);
  }
  board::PlaySound(ccc->superSwapEnd);
}

void GameView::SuperDiscardACard(int cardID, int depth) {
  const Handle<CardViewer> card = cardMap[cardID];
  Tween::Scale(card, 1.f, 0.1f);
  card->ChangeAlpha(1, 0.2f);
  MoveCard(card, usedPos, UsedSpot(depth), depth + USED_BASE_DEPTH, kSuperDiscardStrength);
  // MoveCard sets this order only on arrival; setting it now puts the card in the pile's order
  // during the flight too.
  card->SetSortingOrder(depth + USED_BASE_DEPTH);
  card->OffAllCombinationEffect();
  card->SetCardInputable(false);
  ToggleLeaderCardView(false);
  ccc->OnCardRemoved(cardID);
  BackFlipNormally(card, kUsedTilt);
}

// Turns the listed cards face up in the preview grid, at once and without a flip animation.
void GameView::FlipTop(const List<int>& cardIDs) {
  const int k = cardIDs.Count();
  const Handle<Node> grid = previewGrid->GetNode();
  // The deck rises one unit per card, so its child count is the height of its top. It is read
  // before the next loop, which adds cards to the deck node and would raise the count.
  if (grid->ChildCount() < k) grid->SetLocalPosition({0, static_cast<float>(deckPos->ChildCount()), 0});
  // All the cards pass through the deck node, even those already in the grid, and then join the
  // grid one by one in the order of the list.
  for (const int id : cardIDs) cardMap[id]->GetNode()->SetParent(deckPos);
  for (int i = 0; i < k; ++i) {
    const Handle<CardViewer> card = cardMap[cardIDs[i]];
    card->UpdateInfo(*master);
    card->ImmidateFlip(true);
    card->GetNode()->SetParent(grid);
    // Three cards get orders -3, -2 and -1: later ones draw in front, and all stay below order 0.
    card->SetSortingOrder(i - k);
  }
  previewGrid->Reposition();
}

List<Handle<CardViewer>> GameView::GetPreviewCards() {
  List<Handle<CardViewer>> cards;
  for (const Handle<Node> child : previewGrid->GetNode()->Children()) {
    if (!child->IsActive()) continue;
    if (const Handle<CardViewer> card = child->Get<CardViewer>()) cards.Add(card);
  }
  return cards;
}

// The target is the local position of the card's field place, reused under attackPos. It relies on
// fieldIndex, so the card must have come to the field through GoToField.
void GameView::AttackReady(int cardID, int) {
  const Handle<CardViewer> card = cardMap[cardID];
  Tween::Scale(card, 1.2f, 0.1f);
  const Vec3 spot = fieldPlaces[card->fieldIndex]->GetNode()->LocalPosition();
  // Taking the larger depth means that a card already drawn higher than ATTACK_DEPTH is not
  // lowered.
  MoveCard(card, attackPos, spot, std::max(ATTACK_DEPTH, card->panelDepth()), kAttackReadyStrength);
  if (const Handle<PositionFollow> follow = card->Get<PositionFollow>()) follow->SetEnabled(false);
}

// Brings a card back to the place named by posType. For "field" and "hand" the depth is a slot
// index, for "deck" and "used" the height in the pile, and for "myth" and "deckFlipped" it is not
// used. A slot past the end or an unknown name stops the move after the running tweens and effects
// are off.
void GameView::ResurrectMove(const std::string& posType, int cardID, int depth) {
  if (cardID == kNoCard) return;
  const Handle<CardViewer> card = cardMap[cardID];
  const Handle<Node> node = card->GetNode();
  const Vec3 from = node->LocalPosition();
  card->OffAllCombinationEffect();
  card->OffAllPositionTween();
  Vec3 rest{0, 0, 0};
  if (posType == "myth") {
    node->SetParent(board::MythNode(*this));
    FrontFlipNormally(card);
  } else if (posType == "field") {
    if (depth >= fieldPlaces.Count()) return;
    node->SetParent(fieldPlaces[depth]);
    FrontFlipNormally(card);
  } else if (posType == "hand") {
    if (depth >= handPlaces.Count()) return;
    node->SetParent(handPlaces[depth]);
    FrontFlipNormally(card);
  } else if (posType == "deck") {
    node->SetParent(deckPos);
    rest = DeckSpot(depth);
    BackFlipNormally(card, 0);
  } else if (posType == "used") {
    node->SetParent(usedPos);
    rest = UsedSpot(depth);
    BackFlipNormally(card, kUsedTilt);
  } else if (posType == "deckFlipped") {
    node->SetParent(previewGrid);
    FrontFlipNormally(card);
  } else {
    Log::Error("ResurrectMove posType Error: " + posType);
    return;
  }
  Tween::Scale(card, 1.f, 0.1f);
  const bool toPreview = posType == "deckFlipped";
  const float settle = moveDuration;
  // The card pops up toward the viewer, then settles.
  Spring::Move(node, {from.x, from.y, from.z - kResurrectLift}, upSpringStrength,
               Bind([this, node, rest, settle, toPreview] {
                 board::PlaySound(soundField);
                 if (!node) return;
                 Tween::Move(node, rest, settle).Eased(Ease::OutSine);
                 if (toPreview) {
                   // The card settles at the grid's origin first; the grid assigns its cell once
                   // that tween's time is over, so the two do not move the card together.
                   After(settle, Bind([this] {
                           if (previewGrid) previewGrid->RepositionLater();
                         }));
                 }
               }));
}

// Moves no view itself: the exchange is handed to ccc as a user action.
void GameView::SwapCard(int a, int b, bool fromField) {
  const Ref<UserAction> act = New<UserAction>();
  act->Action = "SwapCard";
  act->Param1 = a;
  act->Param2 = b;
  act->ExtraBool = fromField;
  ccc->UserAction(act);
  PauseFieldAnimViewer();
}

void GameView::Discard(int) { PauseFieldAnimViewer(); }
