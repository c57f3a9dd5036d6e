/*
 * Shows what dropping a held card would do, and slides the cards on screen to match. For a swap or
 * a myth card over the field, the move is tried on a copied engine, whose combinations and
 * multiplier are then drawn through UpdateCombination while the card underneath is nudged aside.
 * CancelPreview sends the cards back to their places; the PreSwap group slides two cards across
 * each other and changes neither the engine nor the places. The leader card panel and the forecast
 * of healing are fed from here too.
 */
#include "battle/model/battle_user.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/model/skill.h"
#include "battle/view/scene/board_places.h"
#include "battle/view/widgets/leader_card_viewer.h"
#include "battle/view/widgets/user_info_viewer.h"

namespace {

constexpr float kNudge = 50;  // how far the card under a held one makes way
constexpr float kNudgeSeconds = 0.07f;
constexpr float kDiscardNudgeSeconds = 0.1f;
constexpr float kDiscardNudgeShare = 0.1f;  // of the way toward the discard area
constexpr float kDropSeconds = 0.15f;
constexpr int kFieldSlots = 3;  // slot codes from 3 on are hand slots

// An empty slot and an ID with no view both give null, so callers need a single test for either
// case.
Handle<CardViewer> ViewOf(const Map<int, Handle<CardViewer>>& cards, int id) {
  if (id == EMPTY_ID) return nullptr;
  const Handle<CardViewer>* view = cards.Find(id);
  return view ? *view : nullptr;
}

// An ID the state has no card for counts as not allowed.
bool MayGoToHand(const Ref<BattleSnapShot>& state, int id) {
  const Ref<CardInfoInBattle> card = state->GetBCB(id);
  return card && card->OkayToBeInHand;
}

// Moves a card toward the used pile, as if the myth card pushed it out.
void NudgeTowardUsed(const Handle<CardViewer>& card, const Handle<Node>& usedPos) {
  const Handle<Node> node = card->GetNode();
  card->OffAllPositionTween();
  Vec3 direction = usedPos->WorldPosition() - node->WorldPosition();
  const float length = direction.Length();
  // Scaled to length 1, so the nudge is the same size however far the pile is. A card practically
  // on the pile gets a zero direction and stays put, which avoids dividing by zero.
  direction = length < 0.00001f ? Vec3{0, 0, 0} : direction * (1 / length);
  Tween::Move(node, node->LocalPosition() + direction * kNudge, kNudgeSeconds);
}

// Aims at the place's node, not at where the card was before the nudge, so repeated nudges leave
// no drift. The fade back to full alpha takes its own 0.1, whatever `seconds` is.
void ReturnToPlace(const Handle<CardPlace>& place, float seconds) {
  if (!place || !place->realCard) return;
  const Handle<CardViewer> card = place->realCard;
  card->OffAllPositionTween();
  Tween::MoveWorld(card, place->GetNode()->WorldPosition(), seconds);
  card->ChangeAlpha(1, 0.1f);
}

// Works from where the two cards stand now; the first position is saved before either tween
// starts.
void ExchangePlaces(const Handle<CardViewer>& a, const Handle<CardViewer>& b) {
  if (!a || !b) return;
  const Vec3 at = a->GetNode()->WorldPosition();
  Tween::MoveWorld(a, b->GetNode()->WorldPosition(), kDropSeconds);
  Tween::MoveWorld(b, at, kDropSeconds);
}

// Unlike ExchangePlaces, this aims at the places themselves, so a card caught halfway through a
// nudge still lands on its slot. If one place is empty, the other's card moves all the same.
void ExchangeCardsOf(const Handle<CardPlace>& a, const Handle<CardPlace>& b) {
  if (!a || !b) return;
  if (a->realCard) Tween::MoveWorld(a->realCard, b->GetNode()->WorldPosition(), kDropSeconds);
  if (b->realCard) Tween::MoveWorld(b->realCard, a->GetNode()->WorldPosition(), kDropSeconds);
}

// An engine of its own on a copy that shares nothing with the battle: whatever a preview tries there, the battle stays
// what a replay of its log makes it.
Ref<GameMaster> PreviewEngine(const GameMaster& live) { return GameMaster::Preview(*live.battleStatus); }

}  // namespace

// Either card may be the held one: mover 4 with target 1, and mover 1 with target 4, both give
// hand slot 1 and field slot 1. Two field codes make `hand` negative, and the call ends without a
// sound or a nudge.
void GameView::SwapPreview(int mover, int target) {
  const int hand = (mover < kFieldSlots ? target : mover) - kFieldSlots;
  const int field = mover < kFieldSlots ? mover : target;
  const Ref<BattleSnapShot> live = master->battleStatus;
  if (hand < 0 || hand >= live->hand.Count() || field < 0 || field >= live->field.Count()) return;
  const int handID = live->hand[hand];
  const int fieldID = live->field[field];
  // The field card is the one that would land in the hand, so it alone is asked whether it may.
  if (handID == EMPTY_ID || fieldID == EMPTY_ID || !MayGoToHand(live, fieldID)) return;
  const Handle<CardViewer> handCard = ViewOf(cardMap, handID);
  const Handle<CardViewer> fieldCard = ViewOf(cardMap, fieldID);
  if (!handCard || !fieldCard) return;
  board::PlaySound(soundCardSnap);

  const Ref<GameMaster> preview = PreviewEngine(*master);
  preview->testfunc(hand, field);
  preview->UpdateCombination();
  const Ref<BattleSnapShot> state = preview->battleStatus;
  UpdateCombination(CardViewer::StatAniType::SwapPreview, state->currentMultiplier(), state);
  // Has to follow UpdateCombination, which gives the multiplier to the cards in the copy's field;
  // both cards of the swap are shown at a multiplier of 1 instead.
  handCard->UpdateStat(1, CardViewer::StatAniType::None);
  fieldCard->UpdateStat(1, CardViewer::StatAniType::None);
  if (const Handle<CardViewer> cursor = ccc->cursorCard) {
    if (cursor->Get<FieldCardController>()) {
      cursor->UpdateStat(1, CardViewer::StatAniType::None);
    } else {
      cursor->UpdateInfo(*preview, cursor, CardViewer::StatAniType::SwapPreview);
    }
  }
  // The card under the held one makes way: a field card steps down, a hand card up.
  const Handle<CardViewer> nudged = mover >= kFieldSlots ? fieldCard : handCard;
  // The tweens are stopped before the position is read, as the step is counted from where the card
  // stands.
  nudged->OffAllPositionTween();
  const Vec3 at = nudged->GetNode()->LocalPosition();
  Tween::MoveY(nudged, at.y + (mover >= kFieldSlots ? -kNudge : kNudge), kNudgeSeconds);
}

// Null views cover a missing card on either side, so IDs need no test of their own. The checks all
// come before the sound, so a refused preview is silent.
void GameView::PreviewMythCardOnField(int fieldIndex) {
  const Ref<BattleSnapShot> live = master->battleStatus;
  const Handle<CardPlace> mythSlot = board::MythSlot(*this);
  if (!mythSlot || !mythSlot->cursorCard || !mythSlot->cursorCard->cib()) return;
  if (fieldIndex < 0 || fieldIndex >= live->field.Count()) return;
  const int mythID = mythSlot->cursorCard->cib()->ID;
  const int fieldID = live->field[fieldIndex];
  const Handle<CardViewer> mythCard = ViewOf(cardMap, mythID);
  const Handle<CardViewer> fieldCard = ViewOf(cardMap, fieldID);
  if (!mythCard || !fieldCard || !MayGoToHand(live, fieldID)) return;
  board::PlaySound(soundCardSnap);

  const Ref<GameMaster> preview = PreviewEngine(*master);
  // Written straight into the copy's field: the replaced card drops out of the count and goes to
  // no hand slot there.
  preview->battleStatus->field[fieldIndex] = mythID;
  preview->UpdateCombination();
  const Ref<BattleSnapShot> state = preview->battleStatus;
  UpdateCombination(CardViewer::StatAniType::SwapPreview, state->currentMultiplier(), state);
  mythCard->UpdateStat(1, CardViewer::StatAniType::None);
  if (const Handle<CardViewer> cursor = ccc->cursorCard) {
    cursor->UpdateInfo(*preview, cursor, CardViewer::StatAniType::SwapPreview);
  }
  NudgeTowardUsed(fieldCard, usedPos);
}

// Needs no preview engine, since the field, and with it the combinations, stays as it is.
void GameView::PreviewMythCardOnHand(int handIndex) {
  const Ref<BattleSnapShot> live = master->battleStatus;
  if (handIndex < 0 || handIndex >= live->hand.Count()) return;
  // An empty slot has nothing to push aside.
  const Handle<CardViewer> handCard = ViewOf(cardMap, live->hand[handIndex]);
  if (!handCard || !MayGoToHand(live, live->hand[handIndex])) return;
  board::PlaySound(soundCardSnap);
  NudgeTowardUsed(handCard, usedPos);
}

void GameView::DiscardPreview(int fieldIndex) {
  const Ref<BattleSnapShot> live = master->battleStatus;
  if (fieldIndex < 0 || fieldIndex >= live->field.Count() || fieldIndex >= fieldPlaces.Count()) return;
  const Handle<CardViewer> card = ViewOf(cardMap, live->field[fieldIndex]);
  if (!card) return;
  card->OffAllPositionTween();
  const Vec3 from = fieldPlaces[fieldIndex]->GetNode()->WorldPosition();
  const Vec3 to = discardAreaPos->WorldPosition();
  // Measured from the place, not the card, so repeated calls end at the same spot: with the
  // discard area 200 units off, the card moves 20.
  Tween::MoveWorld(card, from + (to - from) * kDiscardNudgeShare, kDiscardNudgeSeconds);
  board::PlaySound(soundField);
}

void GameView::CancelPreview(float moveTime) {
  for (const Handle<HandCardPlace> place : ccc->hands) ReturnToPlace(place, moveTime);
  if (ccc->cursorCard) ccc->cursorCard->UpdateStat(1, CardViewer::StatAniType::None);
  ccc->SwapPreviewEnded();
  for (const Handle<FieldCardPlace> place : ccc->fields) ReturnToPlace(place, moveTime);
}

// An index past the end makes the call do nothing; the same holds for the two variants below.
void GameView::PreSwap(int handIndex, int fieldIndex) {
  if (handIndex >= ccc->hands.Count() || fieldIndex >= ccc->fields.Count()) return;
  ExchangeCardsOf(ccc->fields[fieldIndex], ccc->hands[handIndex]);
}

void GameView::PreSwapInField(int a, int b) {
  if (a >= ccc->fields.Count() || b >= ccc->fields.Count()) return;
  ExchangeCardsOf(ccc->fields[a], ccc->fields[b]);
}

void GameView::PreSwapInHand(int a, int b) {
  if (a >= ccc->hands.Count() || b >= ccc->hands.Count()) return;
  ExchangeCardsOf(ccc->hands[a], ccc->hands[b]);
}

void GameView::PreDropMythInField(Handle<CardViewer> mythCard, Handle<CardViewer> target) {
  ExchangePlaces(mythCard, target);
}

// Opens the panel before filling it. A card without a view still gets its panel, with a null node
// passed along.
void GameView::UpdateLeaderCardView(Ref<CardInfoInBattle> cib, Ref<GameMaster> gm, const List<Ref<Skill>>& skills,
                                    bool isField, int slot, bool comboChanged, bool showLeaderEff) {
  ToggleLeaderCardView(true);
  const Handle<CardViewer> view = ViewOf(cardMap, cib->ID);
  leaderCardViewInBattle->Apply(cib, *gm, skills, view ? view->GetNode() : nullptr, comboChanged, showLeaderEff);
  // The tutorial waits for these names; the myth card counts as hand slot 0.
  const std::string event = Format("{0}{1}Pressed", isField ? "FieldCard" : "HandCard", slot);
  // Field slot 2, for example, is announced as "FieldCard2Pressed".
  for (const Ref<IEventListener> listener : eventListeners) {
    if (listener) listener->OnEvent(event, 0, 0, "");
  }
}

// Hides the panel's whole grid, not just its text.
void GameView::ClearLeaderSkillText() { ToggleLeaderCardView(false); }

// With `view` false the total stays 0, and that is still sent on, replacing the last forecast.
void GameView::PreviewingRecover(Ref<GameMaster> gm, bool view) {
  int total = 0;
  if (view) {
    const Ref<BattleSnapShot> state = gm->battleStatus;
    // The multiplier and the ratio in single precision; a card's heal is floored as it stands, in full precision.
    const float multiplier = static_cast<float>(state->currentMultiplier());
    const float ratio = static_cast<float>(GameMaster::GetRecoverRatio(state->User->userBuffList, state));
    for (const int id : state->field) {
      if (id == EMPTY_ID) continue;
      const Ref<CardInfoInBattle> card = state->GetBCB(id);
      if (!card) continue;
      // One such skill is enough to leave the card's whole heal out.
      if (card->skills->Any([](const Ref<Skill>& skill) { return skill->NoHeal; })) continue;
      const double heal = multiplier * card->GetRcv(state) * card->GetRcvCnt(state);
      // Floored twice for each card, before and after the ratio. A heal of 49.5 at ratio 1.5
      // becomes 49, then 73.5, then 73; a single floor at the end would give 74.
      total += FloorToInt(FloorToInt(heal) * ratio);
    }
  }
  userInfo->previewingRecover(total);
}
