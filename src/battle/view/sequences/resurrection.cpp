// The player brought back: every card view returns to its normal battle state and gathers on its pile, and a card
// whose skill revives the player first shows itself in colour on a grey board.
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/model/cc_clonable.h"
#include "battle/model/game_message.h"
#include "battle/model/skill.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/scene/routine_rows.h"
#include "battle/view/sequences/sequence_links.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "core/services/node_util.h"
#include "platform/physics/physics.h"
#include "platform/scene/tween.h"

namespace {

// A negative answer from Find becomes 0, so SetLayer is never handed a negative number and an
// unknown name falls back to layer 0.
int LayerNamed(std::string_view name) { return std::max(Layers::Find(name), 0); }

// Undoes what a card's death leaves on its view: the fall, the collisions and the layer of dead cards.
void Revive(const Handle<CardViewer>& card, int layer) {
  const Handle<Node> node = card->GetNode();
  node->SetLayer(layer);
  if (card->leaderMark) card->leaderMark->SetActive(false);
  // A kinematic body is no longer driven by gravity or collisions, so from here on only the moves
  // started by the sequence decide where the card goes. Both the body and the collider are
  // optional on a card view.
  if (const Handle<RigidBody> body = card->Get<RigidBody>()) body->isKinematic = true;
  if (const Handle<Collider> collider = card->Get<Collider>()) {
    collider->isTrigger = true;
    collider->SetEnabled(false);
  }
  ClientUtil::SetLayerRecursive(node, layer, true);
}

// Every view is revived before the first pile moves, since a card still falling or colliding would
// disturb the gathering. With `useMoveGap` on, the piles leave in four steps: myth and both deck
// lists together, then used, hand and field, each a `move_gap` apart. With it off, they all start
// at once and only the closing 0.25 s is waited for.
Routine Resurrect(GameView& screen, Ref<GameMessage> message) {
  const int myth = message->GetInt("myth");
  const auto deck = message->Get<List<int>>("deck");
  const auto deckFlipped = message->Get<List<int>>("deckFlipped");
  const auto used = message->Get<List<int>>("used");
  const auto hand = message->Get<List<int>>("hand");
  const auto field = message->Get<List<int>>("field");

  const int normal = LayerNamed("temp");
  for (const auto& [id, card] : screen.cardMap) {
    if (card) Revive(card, normal);
  }
  // The panel gets a copy, so what it shows is not the engine's own user object.
  if (screen.userInfo) screen.userInfo->UpdateInfo(Clone(screen.master->User()));
  if (screen.master->battleStatus->Mod == "Mine") screen.UpdateTurnText(-1);

  // A card of the lists must have a view; a slot beyond the existing places is left out.
  const auto move = [&screen](const std::string& pile, const List<int>& cards, int places) {
    // A `places` of -1 sets no limit. An empty entry is skipped but still counts as a slot: in
    // {kNoCard, 12, 7}, card 12 goes to slot 1 and card 7 to slot 2. With two places, card 7 would
    // be left out.
    for (int i = 0; i < cards.Count(); ++i) {
      if (cards[i] == GameView::kNoCard || (places >= 0 && i >= places)) continue;
      // Called for its exception alone: an id without a view stops the routine here, before
      // ResurrectMove is asked to move it.
      SequenceLinks::CardOf(screen, cards[i]);
      screen.ResurrectMove(pile, cards[i], i);
    }
  };
  if (myth != GameView::kNoCard) move("myth", {myth}, -1);
  move("deck", deck, -1);
  move("deckFlipped", deckFlipped, -1);
  if (screen.useMoveGap) co_await Seconds(screen.move_gap);
  move("used", used, -1);
  if (screen.useMoveGap) co_await Seconds(screen.move_gap);
  move("hand", hand, screen.handPlaces.Count());
  if (screen.useMoveGap) co_await Seconds(screen.move_gap);
  move("field", field, screen.fieldPlaces.Count());
  co_await Seconds(0.25f);
}

Routine ResurrectByCard(GameView& screen, Ref<GameMessage> message) {
  const Handle<CardViewer> card = SequenceLinks::CardOf(screen, message->CardID);
  const Handle<Node> node = card->GetNode();
  const int normal = LayerNamed("temp");
  // Moves still running from an earlier sequence would pull against the close-up, so they are
  // stopped first.
  card->OffAllPositionTween();
  node->SetLayer(normal);
  if (const Handle<RigidBody> body = card->Get<RigidBody>()) body->isKinematic = true;
  screen.SendToFather(EPopupMsg::NonGrayscaleCameraOn);
  if (card->frontSide) ClientUtil::SetLayerRecursive(card->frontSide, LayerNamed("NonGrayScaleCard"), true);
  screen.SendToFather(EPopupMsg::GrayscaleFadeIn, {0.125f});
  screen.SendToFather(EPopupMsg::SetCamLayer, {std::string("EffectLayer"), false});
  if (!card->showFrontSide) card->FrontFlip(false, 0, 0);
  // Rotation and scale start from neutral, so the later growth to 1.2 begins at 1 whatever pose
  // the card was in.
  node->SetLocalRotation(Quat());
  node->SetLocalScale(1);
  co_await Seconds(0.25f);

  // The card is raised to the focus depth, but one that already lies higher keeps its own depth.
  const int depth = std::max(GameView::FOCUSED_CARD_DEPTH, card->panelDepth());
  const Handle<Node> middle = SequenceLinks::FieldPlaceNode(screen, 1);
  // The close-up stands 50 above the middle field place: a place at {-10, 20, 0} gives {-10, 70,
  // 0}. On a board without that place it is {0, 50, 0}.
  const Vec3 closeUp = (middle ? middle->LocalPosition() : Vec3{}) + Vec3{0, 50, 0};
  screen.MoveCard(card, screen.attackPos, closeUp, depth, 8);
  card->SetSortingOrder(depth);
  Tween::Scale(card, 1.2f, 0.15f).Delay(0.08f);
  co_await Seconds(0.5f);

  // Its moves stop here; the spring that brings it close lands on its own.
  card->OffAllPositionTween();
  const auto skill = message->Get<Ref<Skill>>("Skill");
  if (SequenceLinks::Names(skill->ExtraParticle)) {
    screen.AddEffect(node, skill->ExtraParticle, 1);
    co_await Seconds(0.81f);
  }
  if (message->Has("PlayAnimation")) card->PlayAnimation(message->GetString("PlayAnimation"), false);
  co_await Seconds(message->GetFloat("WaitNonGrayScaleTime"));

  screen.SendToFather(EPopupMsg::GrayscaleFadeOut, {0.25f});
  // The face changes back to the ordinary layer only once the fade has run out; sooner, it would
  // lose its colour along with the board.
  co_await Seconds(0.25f);
  if (card->frontSide) ClientUtil::SetLayerRecursive(card->frontSide, normal, true);
  screen.SendToFather(EPopupMsg::NonGrayscaleCameraOff);
  screen.SendToFather(EPopupMsg::SetCamLayer, {std::string("EffectLayer"), true});

  // The children wait until the board has its colours back. With `false`, a child that must run
  // alone does not wait for those already started.
  co_await SequenceLinks::PlaySideBySide(screen, message, false);
  co_await Seconds(0.5f);
}

const RoutineRows rows{
    {MessageType::Resurrect, &GameView::Play<&Resurrect>},
    {MessageType::ResurrectByCard, &GameView::Play<&ResurrectByCard>},
};

}  // namespace
