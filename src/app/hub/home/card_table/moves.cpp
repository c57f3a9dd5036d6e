/*
 * Moves the cards between the field, the pile, the line-up and the two hands. GoToDeck, GoToLineUp
 * and GoAround each pass a routine to StartMove, which ends the move before it, and the routine
 * then sends the cards off one after another through GoTo. GoTo changes a card's parent at once
 * and tweens its pose afterwards, so the parent names the destination while the card is still on
 * its way. The sounds of one move share playShuffleSound, which StartMove clears. MoveCam stands
 * apart and brings the camera to one of its holders.
 */
#include "app/hub/home/main_card_table.h"
#include "app/hub/home/table_props.h"
#include "app/hub/home/table_support.h"
#include "battle/model/card_info.h"
#include "core/math_util.h"
#include "data/player/user_info.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/renderers.h"
#include "ui/framework/screen.h"

namespace {

using EState = CardOnTable::EState;

constexpr int kJobPages = 3;
constexpr float kLiftSeconds = 0.4f;
constexpr float kLiftHeight = 0.5f;
constexpr float kTravelSeconds = 0.25f;
constexpr float kTurnSeconds = 0.1875f;

// Compares the squared distance, so points closer than 0.00001 units count as one.
bool Same(Vec3 a, Vec3 b) { return Dot(a - b, a - b) < 1e-10f; }

}  // namespace

void MainCardTable::GoToDeck(bool immediately) {
  // The throne has to leave the line-up first: Carry empties a root down to its last child and
  // would take the throne for a card.
  throneRoot->SetParent(cardLineUpRoot->Parent(), Keep::LocalPose);
  throneRoot->SetActive(false);
  lineUpTouchArea->SetActive(false);
  const List<Source> sources{{fieldRoot, Pick::Random},
                             {cardLineUpRoot, Pick::Random},
                             {leftHandRoot, Pick::Last},
                             {rightHandRoot, Pick::Last}};
  // The sound's tail of 0.65 seconds is the longest way of a card: 0.4 of lift and 0.25 of travel.
  StartMove(Carry(sources, deckRoot, immediately), 0.65f);
}

void MainCardTable::GoToLineUp(bool immediately) {
  const bool hasMyth =
      user->allCards.Any([](const Ref<CardInfo>& card) { return card->tier() == CardOnTable::kMythTier; });
  throneRoot->SetParent(cardLineUpRoot, Keep::LocalPose);
  throneRoot->SetActive(hasMyth);
  mythCardHead->SetActive(hasMyth);
  // Cut back before the throne's page is added, so that repeated calls do not pile up pages.
  dragCard->indexes = dragCard->indexes.Take(kJobPages);
  // Negated, as the line-up has to shift the other way to bring the throne to the middle: a throne
  // at x = 6 gives -6.
  if (hasMyth) dragCard->indexes.Add(-throneRoot->LocalPosition().x);
  cardLineUpRoot->SetLocalPosition({});
  lineUpTouchArea->SetActive(true);
  // GoTo puts each arriving card first among its siblings, so Pick::First takes the one that came
  // last, the top of the pile.
  const List<Source> sources{
      {fieldRoot, Pick::Random}, {deckRoot, Pick::First}, {leftHandRoot, Pick::First}, {rightHandRoot, Pick::First}};
  StartMove(Carry(sources, cardLineUpRoot, immediately), 0.5f);
}

void MainCardTable::GoAround() { StartMove(Shuffle(), 0.5f); }

// Whatever could disturb the new move is ended first. A StopShuffleSound left over from the last
// move would cut off the new sound, and automatic shots would knock cards back onto the field.
// Tweens already under way run on until GoTo reaches their card.
void MainCardTable::StartMove(Routine move, float soundTail) {
  cardMoveRoutine.Stop();
  StopRoutine("CheckAllCardsFrontSide_");
  CancelCalls("StopShuffleSound");
  StopAutoShoot();
  playShuffleSound = false;
  cardMoveRoutine = StartRoutine(RunMove(std::move(move), soundTail));
}

Routine MainCardTable::RunMove(Routine move, float soundTail) {
  movingCards = true;
  co_await std::move(move);
  After(soundTail, &MainCardTable::StopShuffleSound).Named("StopShuffleSound");
  // This says that the last card has been sent, not that it has landed; IsCardMoving asks the
  // tweens for that.
  movingCards = false;
}

Routine MainCardTable::Carry(List<Source> sources, Handle<Node> target, bool immediately) {
  // Counting goes on from what lies there: with five cards in the pile the next ones get 5, 6 and
  // so on, and lie on top.
  int index = target->ChildCount();
  for (Source source : sources) {
    // The count is read anew each round and falls because GoTo takes the child out at once. The
    // target must therefore not be among the sources.
    while (const int left = source.root->ChildCount()) {
      const int child = source.pick == Pick::Random ? Util::RandomInt() % left
                        : source.pick == Pick::Last ? left - 1
                                                    : 0;
      GoTo(source.root->Child(child), target, index++, immediately, Ease::OutSine);
      if (!immediately) co_await Seconds(MOVE_GAP);
    }
  }
}

// The way is built from its end: each leg's callback starts the next, from the left hand to the
// right and then to the pile. The index is the card's place in each of these stacks.
void MainCardTable::SendAround(const Handle<Node>& card, int index) {
  const Callback toPile = BindWeak([this, card, index] { GoTo(card, deckRoot, index, false, Ease::OutSine); });
  const Callback toRight =
      BindWeak([this, card, index, toPile] { GoTo(card, rightHandRoot, index, false, Ease::InOutSine, toPile); });
  GoTo(card, leftHandRoot, index, false, Ease::InSine, toRight);
}

Routine MainCardTable::Shuffle() {
  int index = 0;
  // The field's cards, then the line-up's, each drawn from what is left there; the throne stays, being no card.
  for (const Handle<Node>& root : {fieldRoot, cardLineUpRoot}) {
    for (List<Handle<Node>> left = root->Children().Where([this](const auto& child) { return child != throneRoot; });
         !left.Empty(); left = root->Children().Where([this](const auto& child) { return child != throneRoot; })) {
      SendAround(left[Util::RandomInt() % left.Count()], index++);
      co_await Seconds(MOVE_GAP);
    }
  }
  // The pile's cards in the order they lie in as their turn comes, those that are back from the hands among them.
  const List<Handle<Node>> pile = deckRoot->Children();
  // The loop runs over a list taken beforehand, because the cards return to deckRoot while it
  // waits; over the live children it would not come to an end.
  for (const Handle<Node>& card : pile) {
    // A card may have been destroyed during the waits.
    if (!card) continue;
    SendAround(card, index++);
    co_await Seconds(MOVE_GAP);
  }
}

bool MainCardTable::IsCardMoving() const {
  return createdCards.Any([](const Handle<CardOnTable>& card) { return Tween::IsAnyRunning(card); });
}

Vec3 MainCardTable::PlaceUnder(const Handle<Node>& target, int index, int slot) const {
  // In the pile and the hands the index sets the height: card 3 lies three gaps up. The line-up
  // ignores the index and goes by the card's slot.
  if (target != cardLineUpRoot) return {0, 0, -index * CARD_GAP};
  const Handle<Node> marker = slot == CardOnTable::kMythSlot ? mythCardLineUpPos : cardLineUpPos->Child(slot);
  const Vec3 nudge = marker->ChildCount() > 0 ? marker->Child(0)->LocalPosition() : Vec3{};
  // The tiny step in depth keeps the cards of one row from lying in the same plane: the third card
  // of a row gets 0.0002.
  return marker->LocalPosition() + nudge + Vec3{0, 0, slot % CardOnTable::kJobs * 0.0001f};
}

void MainCardTable::GoTo(const Handle<Node>& card, const Handle<Node>& target, int index, bool immediately, Ease ease,
                         Callback onArrival) {
  const Handle<CardOnTable> view = card->Get<CardOnTable>();
  const Handle<Node> from = card->Parent();
  const bool toLineUp = target == cardLineUpRoot;
  // Earlier tweens go first, or two moves would pull at the same card.
  Tween::CancelAll(card);
  card->SetParent(target);
  // The latest card becomes child 0, which Pick::First and Shoot both take for the top of the
  // pile.
  card->MoveToFirst();
  CalcDeckCollider();

  // A card in a hand is shown face up while it is shuffled.
  if (target == leftHandRoot || target == rightHandRoot) view->SetState(EState::GoAround);

  const Vec3 place = PlaceUnder(target, index, view->cardIndex);
  const Vec3 angles{0, toLineUp ? 0.0f : 180.0f, 0};
  // A card on its way to the line-up turns its face up, from wherever it comes.
  if (toLineUp) view->frontSide->SetActive(true);
  if (toLineUp && view->cardIndex == CardOnTable::kMythSlot && card->IsActive()) {
    // Off and on again, so that the throne's card comes back whole.
    card->SetActive(false);
    card->SetActive(true);
  }
  // Without animation the final pose and state are set here and onArrival is not called, which is
  // why SendAround always passes false.
  if (immediately) {
    view->SetState(toLineUp ? EState::LineUp : EState::Deck);
    card->SetLocalPosition(place);
    card->SetLocalEuler(angles);
    card->SetLocalScale(1);
    return;
  }

  // It keeps its state on the way; a card that leaves the table lies in the pile or the line-up once it has lifted off.
  view->SetPhysicEnable(false);
  // A card from the field rises for 0.4 seconds before it travels; one from elsewhere leaves at
  // once.
  const float delay = from == fieldRoot ? kLiftSeconds : 0;
  if (from == fieldRoot) LiftOffTable(card, angles, !toLineUp);
  if (Same(card->LocalPosition(), place)) return;

  Tween::Rotate(card, angles, kTurnSeconds).Eased(Ease::OutSine).Delay(delay);
  Tween::Move(card, place, kTravelSeconds).Eased(ease).Delay(delay).OnComplete([onArrival] {
    if (onArrival) onArrival();
  });
  if (!Same(card->LocalScale(), Vec3::All(1))) Tween::Scale(card, 1, kLiftSeconds).Eased(Ease::OutCubic);
  PlayMoveSound(from, target, delay);
}

void MainCardTable::LiftOffTable(const Handle<Node>& card, Vec3 angles, bool settleOnLanding) {
  const float side = Util::RandomInt() % 2 ? 1 : -1;
  // The card tumbles to a random side as it rises. The angles are a copy, so GoTo still turns it
  // to its proper pose afterwards.
  angles.z = side * TableSupport::RandomBetween(45, 180);
  Tween::Rotate(card, angles, kLiftSeconds).Eased(Ease::OutCubic);
  auto lift = Tween::Move(card, card->LocalPosition() - Vec3{0, 0, kLiftHeight}, kLiftSeconds).Eased(Ease::OutCubic);
  if (settleOnLanding) lift.OnComplete(BindWeak([this, card] { TweenFinished(card); }));
}

// A card's state once it has come where it goes: in the line-up or, anywhere else, the pile's.
void MainCardTable::TweenFinished(const Handle<Node>& card) {
  if (!card) return;
  // The parent is asked rather than a remembered target, since another GoTo may have redirected
  // the card meanwhile.
  card->Get<CardOnTable>()->SetState(card->Parent() == cardLineUpRoot ? EState::LineUp : EState::Deck);
}

void MainCardTable::PlayMoveSound(const Handle<Node>& from, const Handle<Node>& to, float delay) {
  const bool fansOut = from == deckRoot && to == cardLineUpRoot;
  const bool foldsUp = from == cardLineUpRoot && to == deckRoot;
  // The first card between pile and line-up plays the one long sound and sets the flag, which
  // keeps the rest of the move silent.
  if (!playShuffleSound && (fansOut || foldsUp)) {
    SoundManager::Instance()->PlaySfx(fansOut ? soundToLineUp : soundToDeck);
    playShuffleSound = true;
  } else {
    After(delay + 0.05f, &MainCardTable::StartShuffleSound).Named("StartShuffleSound");
  }
}

void MainCardTable::StartShuffleSound() {
  // Checked when the call falls due, so of many cards that asked for the sound just the first
  // starts it.
  if (playShuffleSound || !IsActiveInScene()) return;
  SoundManager::Instance()->PlaySfx(soundShuffle, false);
  playShuffleSound = true;
}

void MainCardTable::StopShuffleSound() {
  const Handle<SoundManager> sound = SoundManager::Instance();
  if (sound && sound->Audio && sound->Audio->clip == soundShuffle) sound->StopSfx();
}

void MainCardTable::MoveCam(int holderIndex, float time, Ease ease) {
  const Handle<Node> holder = camHolderPos.GetOr(holderIndex);
  if (!cam || !holder) return;
  const Handle<Node> eye = cam->GetNode();
  if (eye->Parent() == holder) return;
  eye->SetParent(holder);
  Tween::CancelAll(eye);
  // With no time to fill, the eye jumps straight to the holder's pose.
  if (time <= 0) return eye->ResetLocalPose();

  const auto aimOf = [](const Handle<Node>& node) {
    return Physics::CastRay({node->WorldPosition(), node->Forward()}, 1000, Layers::Mask({"MainCardTable"}));
  };
  const std::optional<RayHit> from = aimOf(eye);
  const std::optional<RayHit> to = aimOf(holder);
  Tween::Move(eye, {}, time).Eased(ease);
  // Without a point on the table at both ends there is nothing to aim along, so the eye simply
  // turns.
  if (!from || !to) {
    Tween::Rotate(eye, {}, time).Eased(ease);
    return;
  }
  // The eye looks at a point that slides from the old aim to the new one, so it stays on the table
  // during the flight: between x = 0 and x = 4 it looks at 2 halfway. The clamp keeps an
  // overshooting ease from looking past either end.
  Tween::Number(eye, 0, 1, time, [=, fromUp = eye->Up(), toUp = holder->Up()](float progress) {
    eye->LookAt(Lerp(from->point, to->point, Clamp01(progress)), Lerp(fromUp, toUp, Clamp01(progress)));
  }).Eased(ease);
}
