/*
 * Turns touches into shots that knock the cards and objects about or, while the line-up is shown,
 * into presses and clicks on its cards. OnFrame chooses between the two by lineUpTouchArea. Shoot
 * serves the player's touches as well as those AutoShoot fires at the markers, and does nothing
 * until the card texture has been baked. After a hit it may start a check that waits for the cards
 * to rest and, if a gift is due, asks the server for it.
 */
#include "app/hub/home/card_texture_bakery.h"
#include "app/hub/home/main_card_table.h"
#include "app/hub/home/table_support.h"
#include "core/math_util.h"
#include "data/player/user_info.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "ui/framework/screen.h"

namespace {

constexpr float kForceGain = 10.5f;  // for each further body on the ray
constexpr float kPileRatio = 1.2f;   // a card from the pile flies further
constexpr float kPressedScale = 0.95f;
constexpr float kPressSeconds = 0.05f;
constexpr float kRestingSpeed = 0.1f;
constexpr int kRestingFrames = 10;
constexpr int kGiftCardBack = 5;

uint32_t ShotLayers() {
  return Layers::Mask(
      {"CardOnTable", "MainCardTable", "ObjectOnTable", "MainCardTableNoLight", "MainCardTableHighlight"});
}

}  // namespace

void MainCardTable::OnFrame() {
  if (!cam->IsActiveInScene()) return;
  if (lineUpTouchArea->IsActive()) return TouchLineUp();
  if (Input::WentDown() && TableSupport::TouchFallsThrough()) {
    StartRoutine(Shoot(cam->ScreenRay(Input::Position()), TOUCH_FORCE, DIR_RATIO, false));
  }
}

void MainCardTable::TouchLineUp() {
  // Measured from the last press: a finger that has moved as far as DRAG_THRESHOLD is dragging,
  // and its release is no click.
  const bool strayed = Distance(Input::Position(), pressedPos) >= DRAG_THRESHOLD;
  const bool changed = Input::WentDown() || Input::WentUp();
  if (!changed || !(forceCardClick || TableSupport::TouchFallsThrough())) {
    if (Input::IsDown() && strayed) ReleasePressedCard();
    return;
  }

  // Kept before the release clears it, as the click below needs to know which card was pressed.
  const Handle<CardOnTable> pressed = pressedCard;
  ReleasePressedCard();
  for (RayHit hit : Physics::CastRayAll(cam->ScreenRay(Input::Position()), 100, Layers::Mask({"CardOnTable"}))) {
    const Handle<CardOnTable> card = hit.collider->Get<CardOnTable>();
    if (!card || !card->interactable) continue;
    if (Input::WentDown() && Input::WentUp() && !Input::IsDown()) {
      // A quick tap, down and up within one frame: the press and its release at once.
      if (onCardClick) onCardClick(card->cardIndex, card->GetNode());
    } else if (Input::WentDown()) {
      // Several cards may lie on the ray; each one takes over from the last, so a single card
      // stays pressed.
      ReleasePressedCard();
      Tween::Scale(card, kPressedScale, kPressSeconds);
      pressedPos = Input::Position();
      pressedCard = card;
    } else if (card == pressed && !strayed && onCardClick) {
      onCardClick(card->cardIndex, card->GetNode());
    }
  }
}

void MainCardTable::ReleasePressedCard() {
  if (const Handle<CardOnTable> card = std::exchange(pressedCard, {})) Tween::Scale(card, 1, kPressSeconds);
}

Routine MainCardTable::Shoot(Ray ray, float force, float dirRatio, bool automatic) {
  if (!cardTextureBakery->IsCaptured()) co_return;
  const List<RayHit> hits = Physics::CastRayAll(ray, 1000, ShotLayers());
  bool shot = false;
  bool tookFromPile = false;
  // The hits are taken from the end of the list, and each body pushed makes the next push
  // stronger: a force of 20 becomes 30.5 and then 41.
  for (int index = hits.Count() - 1; index >= 0; --index) {
    const RayHit hit = hits[index];
    const Handle<RigidBody> body = hit.collider ? hit.collider->AttachedBody() : Handle<RigidBody>();
    if (!body) continue;
    const Handle<Node> node = body->GetNode();
    float ratio = dirRatio;
    if (node->Parent() == deckRoot) {
      // One shot takes one card from the pile, its top one. The flag is needed because the next
      // card becomes child 0 as soon as the first has left.
      if (tookFromPile || node != deckRoot->Child(0)) continue;
      Tween::CancelAll(node);
      node->SetParent(fieldRoot);
      CalcDeckCollider();
      node->Get<CardOnTable>()->SetState(CardOnTable::EState::Field);
      tookFromPile = true;
      ratio *= kPileRatio;
      // The card has only just changed to the field's state, so the push waits a frame, in which
      // the card may also disappear.
      co_await NextFrame();
      if (!node) continue;
    }
    if (const Handle<InteractObject> thing = node->Get<InteractObject>()) {
      // Mostly upwards, and sideways away from the point of the hit: struck 0.2 left of its centre
      // at a ratio of 2, a body flies along (0.4, 1, 0), times the force.
      thing->Interact(hit.point, (Vec3{0, 1, 0} + (node->WorldPosition() - hit.point) * ratio) * force);
    }
    force += kForceGain;
    shot = true;
  }

  // The player's own hit ends the automatic shots.
  if (shot && !automatic) StopAutoShoot();
  if (shot && checkAllCardsFrontSide) CheckAllCardsFrontSide();
  if (!automatic) ShowTouchEffect(hits);
}

void MainCardTable::ShowTouchEffect(const List<RayHit>& hits) {
  const int nearest = hits.FindIndex([](const RayHit& hit) { return hit.collider && hit.collider->AttachedBody(); });
  if (nearest < 0 || !shootEff->GetPrefab()) return;
  const Handle<Node> effect = TableSupport::SpawnAt(shootEff->GetPrefab(), this, hits[nearest].point);
  if (const Handle<SoundsPlayer> sounds = effect->Get<SoundsPlayer>()) sounds->PlaySfx();
}

void MainCardTable::LoadAutoShoot() {
  StopAutoShoot();
  remainShootPos = Util::Randomize(shootPos.Select([](const Handle<Node>& marker) { return marker->WorldPosition(); }));
  StartRoutine(AutoShoot(), "AutoShoot");
}

// Clears the targets too, in case the routine had not yet taken them over.
void MainCardTable::StopAutoShoot() {
  StopRoutine("AutoShoot");
  remainShootPos.Clear();
}

Routine MainCardTable::AutoShoot() {
  co_await Seconds(0.5f);
  while (!cardTextureBakery->IsCaptured()) co_await NextFrame();
  const List<Vec3> targets = std::exchange(remainShootPos, {});
  for (int fired = 0; fired < targets.Count(); ++fired) {
    // The pauses grow: 0.2 seconds, then 0.3, then 0.4.
    co_await Seconds(0.2f + fired * 0.1f);
    const Vec3 down = GetNode()->Forward();
    const float force = TOUCH_FORCE * TableSupport::RandomBetween(0.99f, 1.08f);
    const float ratio = DIR_RATIO * TableSupport::RandomBetween(0.99f, 1.08f);
    // The ray starts ten units above its target and runs straight down to it.
    StartRoutine(Shoot({targets[fired] - down * 10, down}, force, ratio, true));
  }
}

void MainCardTable::CheckAllCardsFrontSide() {
  StopRoutine("CheckAllCardsFrontSide_");
  // Cards still in the pile rule the gift out. Each shot that hits starts the wait anew.
  if (deckRoot->ChildCount() == 0) StartRoutine(CheckAllCardsFrontSide_(), "CheckAllCardsFrontSide_");
}

Routine MainCardTable::CheckAllCardsFrontSide_() {
  const auto moves = [](const Handle<CardOnTable>& card) { return card->r->velocity.Length() > kRestingSpeed; };
  // Ten calm frames in a row are needed; one card faster than 0.1 sets the count back to 0.
  for (int still = 0; still < kRestingFrames; still = createdCards.Any(moves) ? 0 : still + 1) co_await NextFrame();
  if (!IsGiftDue()) co_return;
  AppServices::Get().WaitBoxOn();
  user->CallCloudFunction("ReqAprilFoolsDayGift", {}, Bind(&MainCardTable::OnGiftReply));
}

// A secret: the whole deck face up on the plain table.
bool MainCardTable::IsGiftDue() const {
  if (!skinCardOnTable) return false;
  const Vec3 down = GetNode()->Forward();
  return createdCards.All([&](const Handle<CardOnTable>& card) {
    // Face up means that the card's forward axis points down into the table, as the node's own
    // does; a card standing exactly on edge passes too.
    return Dot(card->GetNode()->Forward(), down) >= 0;
  }) && Text::Contains(Text::ToLower(skinCardOnTable->GetTextureName()), "skin1") &&
         !user->CardBackList.Contains(kGiftCardBack);
}

void MainCardTable::OnGiftReply(const CloudResult& result) {
  // Taken off before the result is looked at, so that a failed call does not leave the wait box
  // on.
  AppServices::Get().WaitBoxOff();
  if (result.failed || !result.reply.Contains("Rewards")) return;
  const Handle<ScenePopupController> hub = AppServices::Get().Hub();
  StartRoutine(ClientUtil::ShowRewardPopup(hub, result.reply["Rewards"].AsList()));
  hub->Send(EPopupMsg::NewUserInfoReceived);
}
