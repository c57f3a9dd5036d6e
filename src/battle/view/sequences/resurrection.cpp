// The player brought back: every card view returns to its normal battle state and gathers on its pile, and a card
// whose skill revives the player first shows itself in colour on a grey board.
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/model/cc_clonable.h"
#include "battle/model/game_message.h"
#include "battle/model/skill.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/sequences/sequence_links.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "core/services/node_util.h"
#include "platform/physics/physics.h"
#include "platform/scene/tween.h"

namespace {

const GameView::RoutineRows rows{
    {MessageType::Resurrect, &GameView::Resurrect},
    {MessageType::ResurrectByCard, &GameView::ResurrectByCard},
};

int LayerNamed(std::string_view name) { return std::max(Layers::Find(name), 0); }

// Undoes what a card's death leaves on its view: the fall, the collisions and the layer of dead cards.
void Revive(const Handle<CardViewer>& card, int layer) {
  const Handle<Node> node = card->GetNode();
  node->SetLayer(layer);
  if (card->leaderMark) card->leaderMark->SetActive(false);
  if (const Handle<RigidBody> body = card->Get<RigidBody>()) body->isKinematic = true;
  if (const Handle<Collider> collider = card->Get<Collider>()) {
    collider->isTrigger = true;
    collider->SetEnabled(false);
  }
  ClientUtil::SetLayerRecursive(node, layer, true);
}

}  // namespace

Routine GameView::Resurrect(Ref<GameMessage> message) {
  const int myth = message->GetInt("myth");
  const auto deck = message->Get<List<int>>("deck");
  const auto deckFlipped = message->Get<List<int>>("deckFlipped");
  const auto used = message->Get<List<int>>("used");
  const auto hand = message->Get<List<int>>("hand");
  const auto field = message->Get<List<int>>("field");

  const int normal = LayerNamed("temp");
  for (const auto& [id, card] : cardMap) {
    if (card) Revive(card, normal);
  }
  if (userInfo) userInfo->UpdateInfo(Clone(master->User()));
  if (master->battleStatus->Mod == "Mine") UpdateTurnText(-1);

  // A card of the lists must have a view; a slot beyond the existing places is left out.
  const auto move = [this](const std::string& pile, const List<int>& cards, int places) {
    for (int i = 0; i < cards.Count(); ++i) {
      if (cards[i] == kNoCard || (places >= 0 && i >= places)) continue;
      SequenceLinks::CardOf(*this, cards[i]);
      ResurrectMove(pile, cards[i], i);
    }
  };
  if (myth != kNoCard) move("myth", {myth}, -1);
  move("deck", deck, -1);
  move("deckFlipped", deckFlipped, -1);
  if (useMoveGap) co_await Seconds(move_gap);
  move("used", used, -1);
  if (useMoveGap) co_await Seconds(move_gap);
  move("hand", hand, handPlaces.Count());
  if (useMoveGap) co_await Seconds(move_gap);
  move("field", field, fieldPlaces.Count());
  co_await Seconds(0.25f);
}

Routine GameView::ResurrectByCard(Ref<GameMessage> message) {
  const Handle<CardViewer> card = SequenceLinks::CardOf(*this, message->CardID);
  const Handle<Node> node = card->GetNode();
  const int normal = LayerNamed("temp");
  card->OffAllPositionTween();
  node->SetLayer(normal);
  if (const Handle<RigidBody> body = card->Get<RigidBody>()) body->isKinematic = true;
  SendToFather(EPopupMsg::NonGrayscaleCameraOn);
  if (card->frontSide) ClientUtil::SetLayerRecursive(card->frontSide, LayerNamed("NonGrayScaleCard"), true);
  SendToFather(EPopupMsg::GrayscaleFadeIn, {0.125f});
  SendToFather(EPopupMsg::SetCamLayer, {std::string("EffectLayer"), false});
  if (!card->showFrontSide) card->FrontFlip(false, 0, 0);
  node->SetLocalRotation(Quat());
  node->SetLocalScale(1);
  co_await Seconds(0.25f);

  const int depth = std::max(FOCUSED_CARD_DEPTH, card->panelDepth());
  const Handle<Node> middle = SequenceLinks::FieldPlaceNode(*this, 1);
  const Vec3 closeUp = (middle ? middle->LocalPosition() : Vec3{}) + Vec3{0, 50, 0};
  MoveCard(card, attackPos, closeUp, depth, 8);
  card->SetSortingOrder(depth);
  Tween::Scale(card, 1.2f, 0.15f).Delay(0.08f);
  co_await Seconds(0.5f);

  // Its tweens stop here; the spring that brings it close lands on its own.
  Tween::CancelAll(card);
  const auto skill = message->Get<Ref<Skill>>("Skill");
  if (SequenceLinks::Names(skill->ExtraParticle)) {
    AddEffect(node, skill->ExtraParticle, 1);
    co_await Seconds(0.81f);
  }
  if (message->Has("PlayAnimation")) card->PlayAnimation(message->GetString("PlayAnimation"), false);
  co_await Seconds(message->GetFloat("WaitNonGrayScaleTime"));

  SendToFather(EPopupMsg::GrayscaleFadeOut, {0.25f});
  co_await Seconds(0.25f);
  if (card->frontSide) ClientUtil::SetLayerRecursive(card->frontSide, normal, true);
  SendToFather(EPopupMsg::NonGrayscaleCameraOff);
  SendToFather(EPopupMsg::SetCamLayer, {std::string("EffectLayer"), true});

  co_await SequenceLinks::PlaySideBySide(*this, message, false);
  co_await Seconds(0.5f);
}
