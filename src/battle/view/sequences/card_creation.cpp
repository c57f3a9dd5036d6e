// Cards that the battle makes (clones, cards made by a card or by a monster, the pieces of a divided card), cards that
// it destroys, and cards that turn into other cards.
#include "base/numbers.h"
#include "battle/engine/game_master.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/model/cc_clonable.h"
#include "battle/model/game_message.h"
#include "battle/model/skill.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/scene/routine_rows.h"
#include "battle/view/sequences/sequence_links.h"
#include "battle/view/widgets/monster_viewer.h"
#include "core/services/node_util.h"
#include "platform/scene/tween.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/counters/count.h"

#include <cmath>
#include <numbers>

namespace {

// Handlers here build new views through NewCardView, lay them out with RingOffset and Settle, and
// give changed cards a new record through CardChangeFunc. These three effects are the defaults:
// the first two stand in where a message or skill names no particle of its own, while the third
// always marks a merge that raised or altered the base stats.
constexpr const char* kVanishEffect = "ParticleEffect/CloneDestroyEff";
constexpr const char* kChangeEffect = "ParticleEffect/CardskillHonggildongEff01";
constexpr const char* kStatGainEffect = "ParticleEffect/CardskillIncreaseATK_01";
constexpr float kCardRing = 50;

// Where the card at `step` of a ring of `count` lies around its maker. The step angle is a whole number of degrees, so
// a ring of seven is not closed evenly.
Vec3 RingOffset(int step, int count, float radius) {
  // A count of zero gives an angle of zero instead of a division by zero, so the card lands at
  // (-radius, 0). The division is on integers: six cards are 60 degrees apart, seven are 51, which
  // puts the seventh at 357 degrees.
  const int angle = count > 0 ? 360 / count : 0;
  // With a count of 6 and a radius of 50, step 1 is 60 degrees and gives (-25, -43.3, 0). Callers
  // count steps from 1, so the last card of an evenly closed ring comes round to (-50, 0, 0).
  const double theta = step * angle * std::numbers::pi / 180.0;
  return {static_cast<float>(-radius * std::cos(theta)), static_cast<float>(-radius * std::sin(theta)), 0};
}

// A new card view under its ring's centre, face up, drawn from the engine, not yet placed.
Handle<CardViewer> NewCardView(GameView& view, const Ref<CardInfoInBattle>& record, const Handle<Node>& centre) {
  // The view gets a clone of the record, so later changes to the message's own record do not reach
  // it. Without a view there is nothing to place, and the routine stops with an error that names
  // the card.
  const Handle<CardViewer> card = view.CreateCard(Clone(record), true);
  if (!card) throw NullError(Format("the battle screen made no view of card {0}", record->ID));
  card->GetNode()->SetParent(centre);
  ClientUtil::InitTransform(card);
  if (card->frontSide) card->frontSide->SetActive(true);
  if (card->backSide) card->backSide->SetActive(false);
  card->showFrontSide = true;
  // A new view shows its back on its first frame; the turn, at once, settles the side after that.
  card->FrontFlip(false, 0, 0);
  card->UpdateInfo(*view.master);
  return card;
}

// The place is local to the node the card hangs from at that moment. Callers that move the card to
// another parent therefore call this first, while the ring's centre is still the parent.
void Settle(const Handle<CardViewer>& card, int sortingBase, Vec3 place) {
  card->SetSortingLayer("Card", sortingBase);
  card->PlayAnimation("stand", false);
  card->GetNode()->SetLocalPosition(place);
}

// The effect of a skill's particle, unless it names none.
std::string EffectOr(const std::string& named, const std::string& fallback) {
  // Callers pass a full resource path as the fallback, and the skill's particle is taken as a full
  // path too; no folder is put in front of either.
  return SequenceLinks::Names(named) ? named : fallback;
}

// The sorting order is set last, once the side-by-side play has ended, so it overrides any order
// the card was given meanwhile. The card is also looked up only then.
Routine CreateCardReady(GameView& screen, Ref<GameMessage> message) {
  co_await SequenceLinks::PlaySideBySide(screen, message, false);
  if (message->Has("SortingOrder")) {
    SequenceLinks::CardOf(screen, message->CardID)->SetSortingOrder(message->GetInt("SortingOrder"));
  }
}

Routine CloneCard(GameView& screen, Ref<GameMessage> message) {
  const Handle<CardViewer> source = SequenceLinks::CardOf(screen, message->GetInt("SourceID"));
  const int depth = message->GetInt("Depth");
  const Handle<CardViewer> clone =
      NewCardView(screen, message->Get<Ref<CardInfoInBattle>>("ClonedCardInfo"), source->GetNode());
  // The multiplied stats are set with no stat animation, before the clone is laid out, so it does
  // not count up from the original's numbers.
  clone->UpdateStat(message->GetDouble("Multiplier"), CardViewer::StatAniType::None);
  Tween::Scale(clone, 1, 0.1f);
  // Param1 is the number of clones and Depth the index of this one. With a source at 10 and three
  // clones, indexes 0, 1 and 2 get depths 13, 12 and 11: earlier clones lie higher, and the last
  // is still above its source.
  clone->SetPanelDepth(source->panelDepth() + message->Param1 - depth);
  Settle(clone, clone->panelDepth(), RingOffset(depth + 1, message->Param1, kCardRing));
  if (message->Has("CloneEff")) screen.AddEffect(clone->GetNode(), message->GetString("CloneEff"), 1);
  co_await Seconds(0.02f);
  if (message->Has("Delay")) co_await Seconds(message->GetFloat("Delay"));
}

// Here the depths rise with the index, the other way round from CloneCard: a maker at 10 gives its
// cards 11, 12 and 13. Like a clone, the card stays a child of its maker when the routine ends.
Routine MakeCard(GameView& screen, Ref<GameMessage> message) {
  const Handle<CardViewer> maker = SequenceLinks::CardOf(screen, message->GetInt("MakerID"));
  const int depth = message->GetInt("Depth");
  const Handle<CardViewer> card =
      NewCardView(screen, message->Get<Ref<CardInfoInBattle>>("CardInfo"), maker->GetNode());
  const bool extra = message->Has("ExtraParticle");
  if (extra) screen.AddEffect(card->GetNode(), message->GetString("ExtraParticle"), 1);
  Tween::Scale(card, 1, 0.1f);
  card->SetPanelDepth(maker->panelDepth() + depth + 1);
  Vec3 place = RingOffset(depth + 1, message->Param1, kCardRing);
  // The offset shifts the card from its ring place rather than replacing it, and is measured in
  // the maker's local space.
  if (message->Has("OffsetPos")) place = place + message->Get<Vec3>("OffsetPos");
  Settle(card, card->panelDepth(), place);
  co_await Seconds(0.02f);
  // The pauses add up: a card with an extra particle and a Delay of 0.3 holds the routine for 0.02
  // + 0.5 + 0.3 seconds.
  if (extra) co_await Seconds(0.5f);
  if (message->Has("Delay")) co_await Seconds(message->GetFloat("Delay"));
}

Routine MakeCardByMonster(GameView& screen, Ref<GameMessage> message) {
  // A monster's trait at the start of a battle makes its cards before the monster has come: they come from the row.
  const Handle<MonsterViewer> monster = screen.monsterMap.GetOr(message->GetInt("MonsterID"));
  const int depth = message->GetInt("Depth");
  const Handle<CardViewer> card = NewCardView(screen, message->Get<Ref<CardInfoInBattle>>("CardInfo"),
                                              monster ? monster->GetNode() : screen.monsterPos);
  // The scale is set at once here, where MakeCardFromMonster grows the card to it over 0.1
  // seconds. The ring's radius is multiplied by the same scale, so at 0.5 the cards lie 25 from
  // the centre and keep their spacing in proportion.
  card->GetNode()->SetLocalScale(screen.cardByMonsterScale);
  Settle(card, screen.SORTING_INTERVAL * (depth + 1),
         RingOffset(depth + 1, message->Param1, kCardRing * screen.cardByMonsterScale));
  // The card leaves the monster's node once it has its place, so it no longer depends on that
  // node. It goes to the screen's own node, not to the monster row.
  card->GetNode()->SetParent(screen.GetNode());
  co_await Seconds(0.02f);
  if (message->Has("Delay")) co_await Seconds(message->GetFloat("Delay"));
}

// The sorting base is a multiple of SORTING_INTERVAL, from one interval for index 0 upwards,
// because there is no maker card whose panel depth could be built on. The card ends up under the
// monster row whether or not the monster was found.
Routine MakeCardFromMonster(GameView& screen, Ref<GameMessage> message) {
  // The monster may have gone already: the card then comes from the monster row.
  const Handle<MonsterViewer> monster = screen.monsterMap.GetOr(message->GetInt("MonsterID"));
  const int depth = message->GetInt("Depth");
  const Handle<CardViewer> card = NewCardView(screen, message->Get<Ref<CardInfoInBattle>>("CardInfo"),
                                              monster ? monster->GetNode() : screen.monsterPos);
  Tween::Scale(card, screen.cardByMonsterScale, 0.1f);
  Settle(card, screen.SORTING_INTERVAL * (depth + 1),
         RingOffset(depth + 1, message->Param1, kCardRing * screen.cardByMonsterScale));
  card->GetNode()->SetParent(screen.monsterPos);
  co_await Seconds(0.02f);
  if (message->Has("Delay")) co_await Seconds(message->GetFloat("Delay"));
}

Routine DivideCard(GameView& screen, Ref<GameMessage> message) {
  const Handle<CardViewer> divided = SequenceLinks::CardOf(screen, message->CardID);
  const auto pieces = message->Get<List<Ref<CardInfoInBattle>>>("DividedCardInfoList");
  std::string vanish = kVanishEffect;
  if (message->Has("CusedSkill")) vanish = EffectOr(message->Get<Ref<Skill>>("CusedSkill")->Particle, kVanishEffect);
  // The effect gets an empty parent instead of the card, because the card's node is switched off
  // on the next line.
  screen.AddEffect(divided->GetNode(), Handle<Node>(), vanish, 1);
  divided->GetNode()->SetActive(false);
  if (message->Has("ExtraParticle"))
    screen.AddEffect(divided->GetNode(), screen.attackPos, message->GetString("ExtraParticle"), 1);
  co_await Seconds(0.05f);

  // Counting from 1 lets the index serve as both the ring step and the height above ATTACK_DEPTH.
  // Four pieces are 90 degrees apart and land at (0, -50), (50, 0), (0, 50) and (-50, 0). With an
  // empty list the card still vanishes and no piece appears.
  for (int i = 1; i <= pieces.Count(); ++i) {
    const Handle<CardViewer> piece = NewCardView(screen, pieces[i - 1], divided->GetNode());
    Tween::Scale(piece, 1, 0.1f);
    piece->SetPanelDepth(GameView::ATTACK_DEPTH + i);
    Settle(piece, piece->panelDepth(), RingOffset(i, pieces.Count(), kCardRing));
    // The piece was laid out around the divided card, which is switched off; the move to the
    // attack row takes it out from under that node.
    piece->GetNode()->SetParent(screen.attackPos);
  }
  divided->GetNode()->SetParent(screen.GetNode());
  co_await Seconds(0.5f);
  // The side-by-side play comes after the pieces are made, so what it plays can already address
  // them.
  co_await SequenceLinks::PlaySideBySide(screen, message, false);
}

// The effect is chosen in three steps, the later winning: the default, the skill's particle, then
// the skill's DestroyEff, which is a bare name and gets the folder put in front.
Routine DestroyCard(GameView& screen, Ref<GameMessage> message) {
  std::string effect = kVanishEffect;
  if (message->Has("CusedSkill")) {
    const auto skill = message->Get<Ref<Skill>>("CusedSkill");
    effect = EffectOr(skill->Particle, kVanishEffect);
    if (skill->ExtraParams.Contains("DestroyEff"))
      effect = "ParticleEffect/" + ToText(skill->ExtraParams["DestroyEff"]);
  }
  const Handle<CardViewer> card = SequenceLinks::CardOf(screen, message->CardID);
  // A card that is already hidden goes without an effect but is still deactivated. One that
  // DivideCard has switched off thus does not vanish twice before the player's eyes.
  if (card->GetNode()->IsActive()) screen.AddEffect(card->GetNode(), Handle<Node>(), effect, 1);
  screen.DeactivateCardObj(message->CardID);
  co_await Seconds(0.1f);
}

Routine CardChange(GameView& screen, Ref<GameMessage> message) {
  // The default applies only when the key is absent. A particle that is present but names nothing
  // makes CardChangeFunc skip both the effect and its 0.2 second wait.
  const std::string effect = message->Has("ExtraParticle") ? ToText(message->Get("ExtraParticle")) : kChangeEffect;
  co_await screen.CardChangeFunc(message->CardID, message->Get<Ref<CardInfoInBattle>>("CardInfo"), effect);
}

}  // namespace

Routine GameView::CardChangeFunc(int cardID, Ref<CardInfoInBattle> cardInfo, std::string eff) {
  const Handle<CardViewer> card = SequenceLinks::CardOf(*this, cardID);
  if (SequenceLinks::Names(eff)) {
    AddEffect(card->GetNode(), eff, 1);
    co_await Seconds(0.2f);
  }
  // The layer must be read before the change, which replaces the figure.
  const int figureLayer = card->charAni ? card->charAni->GetNode()->Layer() : card->GetNode()->Layer();

  const auto change = [&](const Handle<CardViewer>& shown) {
    // Each view gets its own clone of the record, so the card and its cursor copy never share one.
    shown->ApplyCardInfoInBattle(*master, Clone(cardInfo), CardViewer::StatAniType::BackToNormal);
    shown->Init();
    if (shown->charAni) shown->charAni->PlayIdle("stand");
  };
  change(card);
  Handle<CardViewer> cursor = SequenceLinks::FindCursorCard(*this, cardID, true);
  if (!cursor) {
    // The pause has to follow the change, which starts the idle motion again. The second search,
    // with the other flag, may still find a cursor view, and that one is changed as well.
    card->PauseAnimation();
    cursor = SequenceLinks::FindCursorCard(*this, cardID, false);
  }
  if (cursor) change(cursor);

  // A dead card keeps its figure, made anew by the change, on the layer of the old one, and still.
  if (card->GetNode()->Layer() == Layers::Find("DieCardLayer")) {
    if (card->charAni) ClientUtil::SetLayerRecursive(card->charAni->GetNode(), figureLayer, true);
    // The pause above is skipped when the first search finds a cursor view, so a dead card needs
    // this one.
    card->PauseAnimation();
  }
}

namespace {

Routine MergeCard(GameView& screen, Ref<GameMessage> message) {
  const Handle<CardViewer> absorbed = SequenceLinks::CardOf(screen, message->CardID);
  const int targetID = message->GetInt("TargetCardID");
  const Handle<CardViewer> target = SequenceLinks::CardOf(screen, targetID);
  absorbed->GetNode()->SetParent(target);
  absorbed->OffAllPositionTween();
  absorbed->SetSortingOrder(GameView::CURSOR_CARD_SORTING_ORDER);
  // Once the card is a child of its target, its local position is the way it has to fly. 400 units
  // take 0.22 seconds.
  const float travel = 0.00055f * absorbed->GetNode()->LocalPosition().Length();
  Tween::Move(absorbed, {0, 0, 0}, travel);
  Tween::Scale(absorbed, 1, travel);
  // The wait ends at most 0.1 seconds before the flight does and is never negative: 0.22 seconds
  // of travel wait 0.12, and 0.055 wait 0.0275. The 0.2 seconds below cover the rest, so the
  // target changes after the card has arrived.
  co_await Seconds(std::max(travel / 2, travel - 0.1f));

  const auto record = message->Get<Ref<CardInfoInBattle>>("TargetCardInfo");
  co_await Seconds(0.2f);
  const auto skill = message->Get<Ref<Skill>>("Skill");
  co_await screen.CardChangeFunc(targetID, record, EffectOr(skill->AttackParticle, kChangeEffect));

  screen.DeactivateCardObj(message->CardID);
  const double oldAttack = message->GetDouble("OldAtkOrigin");
  const double oldRecover = message->GetDouble("OldRcvOrigin");
  // When neither base stat differs there is no gain to show, and the routine ends after a short
  // pause.
  if (oldAttack == record->AtkOrigin && oldRecover == record->RcvOrigin) {
    co_await Seconds(0.2f);
    co_return;
  }
  // The change has already applied the new record, so the counters are put back to the old values
  // first. From 100 to 150, the player sees 100 for 0.4 seconds, then the effect and the move to
  // 150.
  if (target->attack) target->attack->SetGauge(oldAttack, oldAttack, true);
  if (target->recover) target->recover->SetGauge(oldRecover, oldRecover, true);
  co_await Seconds(0.4f);
  screen.AddEffect(target->GetNode(), kStatGainEffect, 1);
  if (target->attack) target->attack->SetGauge(record->AtkOrigin, record->AtkOrigin, false);
  if (target->recover) target->recover->SetGauge(record->RcvOrigin, record->RcvOrigin, false);
  co_await Seconds(0.2f);
}

// The routines above are free functions that take the screen as a parameter, so each is wrapped in
// GameView::Play to fit the table. CardChangeFunc has no row: CardChange and MergeCard await it.
const RoutineRows rows{
    {MessageType::CreateCardReady, &GameView::Play<&CreateCardReady>},
    {MessageType::CloneCard, &GameView::Play<&CloneCard>},
    {MessageType::MakeCard, &GameView::Play<&MakeCard>},
    {MessageType::MakeCardByMonster, &GameView::Play<&MakeCardByMonster>},
    {MessageType::MakeCardFromMonster, &GameView::Play<&MakeCardFromMonster>},
    {MessageType::DivideCard, &GameView::Play<&DivideCard>},
    {MessageType::DestroyCard, &GameView::Play<&DestroyCard>},
    {MessageType::CardChange, &GameView::Play<&CardChange>},
    {MessageType::MergeCard, &GameView::Play<&MergeCard>},
};

}  // namespace
