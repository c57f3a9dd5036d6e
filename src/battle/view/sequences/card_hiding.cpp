// Cards that leave the board for a while without being used: hidden by a skill or a rule and shown again, or sealed
// inside a monster until it lets them go.
#include "base/text.h"
#include "battle/engine/game_master.h"
#include "battle/model/game_message.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/scene/routine_rows.h"
#include "battle/view/sequences/sequence_links.h"
#include "battle/view/widgets/monster_viewer.h"
#include "core/services/node_util.h"
#include "data/master/master_monster_skill.h"
#include "data/master/master_table.h"
#include "ui/framework/characters/sprite_animation.h"

namespace {

// Each routine looks up the card or monster view that its message names, then starts moves, flips
// and fades with timed waits between them. HideCard leaves the card inactive but opaque, and
// UnhideCard activates it, drops it to transparent and fades it in. Sealing spans several
// messages: SealCardReady flies the cards to the monster and flips them, SealCard deactivates them
// one after another, and UnsealCard reactivates a single card at the monster's position.
const RoutineRows rows{
    {MessageType::HideCard, &GameView::HideCard},           {MessageType::UnhideCard, &GameView::UnhideCard},
    {MessageType::SealCardReady, &GameView::SealCardReady}, {MessageType::SealCard, &GameView::SealCard},
    {MessageType::UnsealCard, &GameView::UnsealCard},
};

// Takes exactly three floats, in the order x, y, z. Any other count throws, so a list of two
// numbers ends the routine instead of being padded with zero.
Vec3 Offset(const GameMessage& message) {
  const auto move = message.Get<List<float>>("Move");
  if (move.Count() != 3) throw CastError(Format("a card's drift has {0} numbers, not 3", move.Count()));
  return {move[0], move[1], move[2]};
}

// An id that the message carries as text.
int IdOf(const GameMessage& message, const MessageKey& key) { return Text::ParseInt(ToText(message.Get(key))); }

// The effects of a sealing skill: the first as each card vanishes into the monster, the second the aura it wears.
List<std::string> SealEffects(int skillID) {
  const auto& skills = MasterTable::Instance().MasterMonsterSkill;
  // The ID indexes the table directly, so a negative ID, one past the end and an empty row are all
  // turned away before the row is read.
  if (skillID < 0 || skillID >= skills.Count() || !skills[skillID]) {
    throw IndexError(Format("no monster skill {0} seals cards", skillID));
  }
  return Text::Split(skills[skillID]->Particle2, ",");
}

// Null for a card without a character animation, so the result must be tested before use.
Handle<Node> FigureOf(const Handle<CardViewer>& card) {
  return card->charAni ? card->charAni->GetNode() : Handle<Node>();
}

}  // namespace

Routine GameView::HideCard(Ref<GameMessage> message) {
  const Handle<CardViewer> card = SequenceLinks::CardOf(*this, message->CardID);
  const bool withFigure = message->GetBool("HideWithChar");
  const float waitBeforeHide = message->GetFloat("WaitBeforeHide");
  const float fadeTime = message->GetFloat("ChangeTime", 0.3f);
  const Handle<Node> figure = FigureOf(card);
  // Read before the motion plays and written back once the card is hidden, so a shift of the
  // figure during the routine does not carry over to the next showing.
  const Vec3 figurePlace = figure ? figure->LocalPosition() : Vec3{};

  if (message->Has("HideMotion")) {
    card->PlayAnimation(message->GetString("HideMotion"), false);
    co_await Seconds(0.15f);
  }
  card->ChangeAlpha(0, fadeTime, withFigure);
  if (message->Has("Move")) {
    const Handle<Node> node = card->GetNode();
    // The drift is relative to the card's present place under the same parent. It runs together
    // with the fade, as neither is waited for before the pause below.
    MoveCard(card, node->Parent(), node->LocalPosition() + Offset(*message), card->panelDepth(), 10);
  }
  co_await Seconds(fadeTime + 0.1f);
  if (message->Has("HideEff")) AddEffect(card->GetNode(), message->GetString("HideEff"), 1);
  if (waitBeforeHide > 0) co_await Seconds(waitBeforeHide);
  if (message->Has("Pivot")) {
    MoveCard(card, GetPivot(message->GetString("Pivot")), {0, 0, 0}, card->panelDepth(), 5);
    co_await Seconds(0.6f);
  }
  // Hidden, it is ready to be shown: only its fade-in is left to do.
  card->GetNode()->SetActive(false);
  // The figure is included here whatever HideWithChar said. A duration of 0 makes the change
  // immediate, and the inactive node keeps it out of sight.
  card->ChangeAlpha(1, 0, true);
  if (figure) figure->SetLocalPosition(figurePlace);
}

Routine GameView::UnhideCard(Ref<GameMessage> message) {
  const Handle<CardViewer> card = SequenceLinks::CardOf(*this, message->CardID);
  const bool withFigure = message->GetBool("HideWithChar");
  const float waitAfterUnhide = message->GetFloat("WaitAfterUnhide");
  const float fadeTime = message->GetFloat("ChangeTime", 0.25f);
  const Handle<Node> node = card->GetNode();
  node->SetActive(true);
  // Comes before the first wait, so the card is not seen at full alpha before its fade-in starts.
  card->ChangeAlpha(0, 0, withFigure);
  float extraWait = 0.05f;

  if (message->Has("UnhideMotion")) {
    card->PlayAnimation(message->GetString("UnhideMotion"), false);
    extraWait += 0.15f;
  }
  // Both pivots are needed for the flight. The card is put under the source and reset first, so
  // that it sets out from there and not from where it was hidden.
  if (message->Has("SrcPivot") && message->Has("DestPivot")) {
    node->SetParent(GetPivot(message->GetString("SrcPivot")));
    ClientUtil::InitTransform(node);
    MoveCard(card, GetPivot(message->GetString("DestPivot")), {0, 0, 0}, card->panelDepth(), 10);
    co_await Seconds(0.4f);
  }
  if (message->Has("Move")) {
    MoveCard(card, node->Parent(), node->LocalPosition() + Offset(*message), card->panelDepth(), 10);
  }
  if (message->Has("UnhideEff")) AddEffect(node, message->GetString("UnhideEff"), 1);
  card->ChangeAlpha(1, fadeTime, withFigure);
  // With a motion and the default fade this is 0.25 + 0.2 = 0.45 s, plus whatever WaitAfterUnhide
  // adds.
  co_await Seconds(fadeTime + extraWait + waitAfterUnhide);
}

Routine GameView::SealCardReady(Ref<GameMessage> message) {
  const Handle<MonsterViewer> monster = SequenceLinks::MonsterOf(*this, IdOf(*message, "MonsterID"));
  const List<std::string> effects = SealEffects(message->Param1);
  // An aura that does not load leaves the monster as it was.
  if (effects.Count() > 1) {
    if (const Handle<Node> aura = AddEffect(monster->GetNode(), effects[1], 1)) monster->AddAuraEffect(aura);
  }
  for (const int cardID : message->Get<List<int>>("SealedCards")) {
    const Handle<CardViewer> card = SequenceLinks::CardOf(*this, cardID);
    MoveCard(card, monster->GetNode(), {0, 0, 0}, card->panelDepth() + SORTING_INTERVAL, 10);
    card->FrontFlip(false, 0.3f, 0.1f);
  }
  // The cards fly on while the next message plays.
  co_await NextFrame();
}

Routine GameView::SealCard(Ref<GameMessage> message) {
  const Handle<MonsterViewer> monster = SequenceLinks::MonsterOf(*this, IdOf(*message, "MonsterID"));
  const List<std::string> effects = SealEffects(message->Param1);
  for (const int cardID : message->Get<List<int>>("SealedCards")) {
    // The pause comes before each card, which also gives the flight started by SealCardReady time
    // to end. Three cards take 3 * 1.5 + 0.1 = 4.6 s in all.
    co_await Seconds(1.5f);
    if (!effects.Empty() && !effects[0].empty()) AddEffect(monster->GetNode(), effects[0], 1);
    if (monster->animViewer) monster->animViewer->PlayIdle("stand");
    DeactivateCardObj(cardID);
  }
  monster->UpdateExtraInfo();
  co_await Seconds(0.1f);
}

Routine GameView::UnsealCard(Ref<GameMessage> message) {
  const Handle<MonsterViewer> monster = SequenceLinks::MonsterOf(*this, IdOf(*message, "MonsterID"));
  const int cardID = IdOf(*message, "CardID");
  const Handle<CardViewer> card = SequenceLinks::CardOf(*this, cardID);
  if (message->Has("Particle")) {
    const std::string particle = message->GetString("Particle");
    if (SequenceLinks::Names(particle)) AddEffect(monster->GetNode(), particle, 1);
  }
  ActivateCardObj(cardID);
  card->FrontFlip(true, 0, 0);
  card->GetNode()->SetParent(monsterAttackPos);
  // Set after the new parent, so the card appears at the monster whatever the change of parent did
  // to its local place.
  card->GetNode()->SetWorldPosition(monster->GetNode()->WorldPosition());
  co_await Seconds(0.6f);
}
