/*
 * Plays messages for card and board effects one at a time and checks how long they hold up the
 * battle and what they leave on the nodes. Timed plays a message to its end and gives the seconds
 * it took, so the waits a message asks for can be added up and compared. Some tests start the
 * view's own routine instead, because the board takes the engine's state again at the end of a
 * message tree and would undo what is checked. The bounce tests share the helpers here: Bounce
 * makes the parent message, Hop its children, and HopEar listens while they play.
 */
#include "battle/model/card_info_in_battle.h"
#include "battle/view/strike_fixture.h"
#include "battle/view/widgets/card_place.h"
#include "battle/view/widgets/move_effect.h"
#include "core/services/game_settings.h"
#include "data/master/illustration_info.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"

namespace {

// Effects are looked up by these names, which come from the last part of the resource path:
// "ParticleEffect/EarthHitMid" is found as "EarthHitMid".
List<std::string> ChildNames(const Handle<Node>& node) {
  return node->Children().Select([](const Handle<Node>& child) { return child->Name(); });
}

// Notes the speed of the projectile as each hop's damage plays.
struct HopEar : Object, IGameMessageListener {
  // The node whose direct children are searched for a projectile; it has to be set before the
  // first damage is heard.
  Handle<Node> card;
  // Gets an entry only if a projectile is on the card as the damage plays, so the count also tells
  // how many damages had one.
  List<float> speeds;
  void ListenMessage(const Ref<GameMessage>& m) override {
    if (m->Type != MessageType::ForceDamage) return;
    for (const Handle<Node> child : card->Children()) {
      if (const Handle<MoveEffect> flight = child->Get<MoveEffect>()) speeds.Add(flight->moveSpeed);
    }
  }
};

// One hop of a bounce: a card's blow of 1 onto a target.
Ref<GameMessage> Hop(int card, int target) {
  const auto hop = New<GameMessage>(MessageType::ForceDamage);
  hop->Card(card)
      ->Target(target)
      ->Set(RuleValue::DamageType, -1)
      ->Set("Leech", int64_t{0})
      ->Set(RuleValue::Damage, int64_t{1})
      ->Set("Attack", int64_t{1})
      ->Set("DamagedByCard", true);
  return hop;
}

// A bounce from a card, its projectile starting at speed 2; the hops are added as children.
Ref<GameMessage> Bounce(int card) {
  const auto bounce = New<GameMessage>(MessageType::BounceAttack);
  bounce->Card(card)->Set("AttackParticle", "TestBounce")->Set("AttackParticleSpeed", 2.f);
  return bounce;
}

}  // namespace

TEST_F(StrikeTest, AnEffectFixedToACardIsTakenOffByItsResourceName) {
  const Handle<CardViewer> card = FieldCard(0);
  const int id = card->cib()->ID;
  // The card has no part called "nope", and the effect then goes on the card's own node.
  Timed(Msg(MessageType::AttachEffToCard)
            ->Card(id)
            ->Set("Effect", "ParticleEffect/EarthHitMid")
            ->Set("PartsName", "nope"));
  EXPECT_TRUE(ChildNames(card->GetNode()).Contains("EarthHitMid"));
  Timed(Msg(MessageType::DetachEffFromCard)->Card(id)->Set("EffectPath", ""));
  EXPECT_TRUE(ChildNames(card->GetNode()).Contains("EarthHitMid"));
  Timed(Msg(MessageType::DetachEffFromCard)->Card(id)->Set("EffectPath", "ParticleEffect/EarthHitMid"));
  // Gives the effect's node a frame to go before the children are read.
  engine->Step();
  EXPECT_FALSE(ChildNames(card->GetNode()).Contains("EarthHitMid"));
}

TEST_F(StrikeTest, AParticleGoesWhereItsMessageSaysAndWaitsEvenWithoutATarget) {
  const Handle<MonsterViewer> monster = FirstMonster();
  const int before = monster->particlePivot->ChildCount();
  // The wait is PreDelay + Delay, 0.2 + 0.3 = 0.5 s. The item ID matches nothing on the monster,
  // so the particle goes on the monster's own pivot.
  const auto particle = Msg(MessageType::AddParticle)
                            ->Target(monster->Monster()->ID)
                            ->Set("Particle", "ParticleEffect/FireHitSmall")
                            ->Set("MonsterItemID", 77)
                            ->Set("OffSetX", 12.f)
                            ->Set("PreDelay", 0.2f)
                            ->Set("Delay", 0.3f);
  EXPECT_NEAR(Timed(particle), 0.5f, 0.03f);
  ASSERT_EQ(monster->particlePivot->ChildCount(), before + 1);  // the monster holds no such item
  // The new particle is the last child, so its index is the count from before.
  EXPECT_NEAR(monster->particlePivot->Child(before)->LocalPosition().x, 12, 0.01f);
  // There is no monster -3 to put the particle on, yet the 0.3 s must still pass, or the messages
  // after it would come too early.
  EXPECT_NEAR(Timed(Msg(MessageType::AddParticle)
                        ->Target(-3)
                        ->Set("Particle", "ParticleEffect/FireHitSmall")
                        ->Set("Delay", 0.3f)),
              0.3f, 0.03f);
}

TEST_F(StrikeTest, AColourGivenBackWaitsUntilTheCardsFaceIsTurnedAway) {
  const Handle<CardViewer> card = FieldCard(0);
  const CardAttribute own = card->currentAtb;
  // Has to differ from the card's own colour, or the change back could not be seen.
  const CardAttribute other = own == CardAttribute::Fire ? CardAttribute::Earth : CardAttribute::Fire;
  card->UpdateColor(other);
  view->StartRoutine(view->RollbackColor(card, static_cast<int>(own)));
  engine->StepFor(0.5f);
  EXPECT_EQ(card->currentAtb, other);
  // Hiding the face by hand stands in for a flip: the routine has waited 0.5 s with the face in
  // view and changes the colour only now.
  card->frontSide->SetActive(false);
  engine->StepFor(0.05f);
  EXPECT_EQ(card->currentAtb, own);
  card->frontSide->SetActive(true);

  // A card that goes meanwhile is left alone.
  const Handle<CardViewer> gone = FieldCard(1);
  view->StartRoutine(view->RollbackColor(gone, static_cast<int>(other)));
  // The routine is still waiting for the card's face when the card is destroyed. The step after it
  // has to get through without touching the card.
  DestroyNow(gone->GetNode());
  engine->StepFor(0.1f);
}

TEST_F(StrikeTest, ASkillGivenToACardWithoutAViewChangesNothing) {
  const Handle<CardViewer> card = FieldCard(0);
  const int skills = card->cib()->SkillMetaDatas.Count();
  // The level asked for, 99, is more than the skill allows; the card must get the skill's MaxLv
  // instead.
  const auto give = [&](int cardID) {
    return Msg(MessageType::GiveCardSkill)
        ->Set("CardID", cardID)
        ->Set("SkillID", 9)
        ->Set("SkillLevel", 99)
        ->Set("BTSkillLevel", 0);
  };
  // Played by itself: at the end of a tree the board takes the engine's cards again.
  view->StartRoutine(view->GiveCardSkill(give(-7)));
  // No card has the ID -7. The message must be passed over without adding the skill to another
  // card.
  EXPECT_EQ(card->cib()->SkillMetaDatas.Count(), skills);
  view->StartRoutine(view->GiveCardSkill(give(card->cib()->ID)));
  ASSERT_EQ(card->cib()->SkillMetaDatas.Count(), skills + 1);
  EXPECT_EQ(card->cib()->SkillMetaDatas.Last()->MasterSkillID, 9);
  EXPECT_EQ(card->cib()->SkillMetaDatas.Last()->Level, MasterTable::Instance().MasterSkill[9]->MaxLv);
}

TEST_F(StrikeTest, CardsGatheredOntoACardSpringIntoItAtItsDepth) {
  const Handle<CardViewer> target = FieldCard(0);
  const List<Handle<CardViewer>> moved{FieldCard(1), FieldCard(2)};
  const Ref<GameMessage> gather = Msg(MessageType::MoveToCard)
                                      ->Set("TargetCardID", target->cib()->ID)
                                      ->Set("MoveCardIDs", List<int>{moved[0]->cib()->ID, moved[1]->cib()->ID});
  // Played by itself: at the end of a tree the board takes the engine's places again.
  view->StartRoutine(view->MoveToCard(gather));
  engine->StepFor(1);
  for (const Handle<CardViewer>& card : moved) {
    EXPECT_EQ(card->GetNode()->Parent(), target->GetNode());
    // The cards spring towards the target's centre, so they are expected near it and not exactly
    // on it.
    EXPECT_LT(card->GetNode()->LocalPosition().Length(), 0.5f);
    // The moved cards take the depth of the card they now hang on and do not keep the one from
    // their own place.
    EXPECT_EQ(card->panelDepth(), target->panelDepth());
  }
}

TEST_F(StrikeTest, ASkillParticleGoesOnItsTargetsInTheCastersColour) {
  const Handle<CardViewer> caster = FieldCard(0);
  const Handle<CardViewer> other = FieldCard(2);
  const std::string colour(EnumName(caster->currentAtb));
  // The {0} in the path is filled with the caster's attribute, so a Fire caster makes
  // "ParticleEffect/FireHitMid" whatever the colour of the card it lands on.
  const auto particle = [&](const std::string& target) {
    return Msg(MessageType::MakeCardSkillParticle)
        ->Card(caster->cib()->ID)
        ->Set("Target", target)
        ->Set("Particle", "ParticleEffect/{0}HitMid");
  };
  const int onOther = other->GetNode()->ChildCount();
  Timed(particle("Cards")->Set("TargetIDs", List<int>{other->cib()->ID}));
  EXPECT_TRUE(ChildNames(other->GetNode()).Count() == onOther + 1);
  const Handle<MonsterViewer> monster = FirstMonster();
  const int onMonster = monster->particlePivot->ChildCount();
  // With an empty list of targets nothing is made; it does not mean all the monsters.
  Timed(particle("Monsters")->Set("TargetIDs", List<int>{}));
  EXPECT_EQ(monster->particlePivot->ChildCount(), onMonster);
  // A target that names no place puts it on the board itself, at the size asked for.
  const int onBoard = view->GetNode()->ChildCount();
  Timed(particle("Nowhere")->Set("OverideScale", 0.5f));
  ASSERT_EQ(view->GetNode()->ChildCount(), onBoard + 1);
  const Handle<Node> made = view->GetNode()->Child(onBoard);
  // Only a part of the name is looked for, so the node may be called more than that.
  EXPECT_NE(made->Name().find(colour + "HitMid"), std::string::npos) << made->Name();
  EXPECT_FLOAT_EQ(made->LocalScale().x, 0.5f);
}

TEST_F(StrikeTest, AHighlightedCardRisesOnceAndComesBackToItsPlace) {
  const Handle<CardViewer> card = FieldCard(0);
  // Noted before the card is raised, because raising it changes its parent to attackPos.
  const Handle<Node> place = card->GetNode()->Parent();
  const int id = card->cib()->ID;
  EXPECT_NEAR(Timed(Msg(MessageType::Highlight)->Card(id)), 0.68f, 0.03f);
  EXPECT_EQ(card->GetNode()->Parent(), view->attackPos);
  // Equal to the larger of the two means that the depth is at least FOCUSED_CARD_DEPTH; it may be
  // more.
  EXPECT_EQ(card->panelDepth(), std::max(GameView::FOCUSED_CARD_DEPTH, card->panelDepth()));
  EXPECT_NEAR(card->GetNode()->LocalScale().x, 1.2f, 0.01f);
  // A card that is up already costs no time. Its place on the field must also survive this second
  // call, since UnHighlight has to bring it back there.
  EXPECT_LT(Timed(Msg(MessageType::Highlight)->Card(id)), 0.03f);

  EXPECT_NEAR(Timed(Msg(MessageType::UnHighlight)->Card(id)), 0.68f, 0.03f);
  EXPECT_EQ(card->GetNode()->Parent(), place);
  EXPECT_NEAR(card->GetNode()->LocalScale().x, 1, 0.01f);
  // A card that is not raised has nothing to come back from, so this ends at once too.
  EXPECT_LT(Timed(Msg(MessageType::UnHighlight)->Card(id)), 0.03f);
}

TEST_F(StrikeTest, TheCutInPlaysOnlyWhenThePlayerWantsIt) {
  const int id = FieldCard(0)->cib()->ID;
  GameSettings::ShowIllustAnim = false;
  // With the setting off the message must not hold up the battle, so it has to end within a frame
  // or so.
  EXPECT_LT(Timed(Msg(MessageType::ShowIllustrationEff)->Card(id)), 0.03f);
  GameSettings::ShowIllustAnim = true;
  // The starter cards have no illustration of their own.
  EXPECT_LT(Timed(Msg(MessageType::ShowIllustrationEff)->Card(id)), 0.03f);
  // An illustration carried by the message is shown even though the card has none of its own.
  const auto info = New<IllustrationInfo>();
  info->Image = "Map/dusk";
  info->ImageWidth = 540;
  info->ImageHeight = 540;
  info->Scale = 1;
  const float shown = Timed(Msg(MessageType::ShowIllustrationEff)->Card(id)->Set("IllustrationInfo", info));
  EXPECT_GT(shown, 0.5f);
  EXPECT_TRUE(view->illustrationImage->IsActiveInScene());
  engine->StepFor(0.5f);
  EXPECT_FALSE(view->illustrationPanel->IsActive());  // the clip hides it at its end

  // The monster's message carries no picture here but keeps its waits, 0.1 + 0.2 = 0.3 s.
  EXPECT_NEAR(Timed(Msg(MessageType::ShowMonsterIllustrationEff)->Set("PreDelay", 0.1f)->Set("Delay", 0.2f)), 0.3f,
              0.03f);
}

TEST_F(StrikeTest, AProjectileBouncesFasterEachHopUntilAnotherKindOfResult) {
  const Handle<CardViewer> card = FieldCard(0);
  const int monster = FirstMonster()->Monster()->ID;
  const auto hop = [&] { return Hop(card->cib()->ID, monster); };
  const auto ear = New<HopEar>();
  ear->card = card->GetNode();
  view->preMessageListeners.Add(ear);
  const auto bounce = Bounce(card->cib()->ID);
  bounce->Add(hop());
  bounce->Add(hop());
  // A child that is not a hop ends the flight, so the hop added after it is played as plain
  // damage.
  bounce->Add(Msg(MessageType::Wait)->Set("Time", 0.1f));
  bounce->Add(hop());
  Timed(bounce);
  // Two hops flown, then the rest played as they stand, the last damage without a projectile.
  ASSERT_EQ(ear->speeds.Count(), 2);
  // The speed grows by a tenth before each hop: 2 * 1.1 = 2.2 at the first damage and 2.2 * 1.1 =
  // 2.42 at the second.
  EXPECT_NEAR(ear->speeds[0], 2.2f, 1e-4f);
  EXPECT_NEAR(ear->speeds[1], 2.42f, 1e-4f);
  // The flown hops are taken off the message as they are played; the wait and the last hop stay in
  // it.
  EXPECT_EQ(bounce->children.Count(), 2);
  engine->Step();
  const auto flying = [&] {
    return card->GetNode()->Children().Any([](const Handle<Node>& child) { return child->Get<MoveEffect>(); });
  };
  EXPECT_FALSE(flying());

  // A bounce that found no monster to hop to: its projectile is made and put away without flying.
  bounce->children.Clear();
  // The same message is played again with no children left, so the projectile has nowhere to go
  // and must still be removed without an error.
  Timed(bounce);
  engine->Step();
  EXPECT_TRUE(TakeErrors().Empty());
  EXPECT_FALSE(flying());
}

// The engine may send a hop onto a monster that has died and left the board: the projectile flies only to monsters on
// the board, and the hit on the gone one is played without it.
TEST_F(StrikeTest, ABounceFliesOnlyToMonstersOnTheBoard) {
  const Handle<CardViewer> card = FieldCard(0);
  const auto hop = [&](int target) { return Hop(card->cib()->ID, target); };
  const auto ear = New<HopEar>();
  ear->card = card->GetNode();
  view->preMessageListeners.Add(ear);
  const auto bounce = Bounce(card->cib()->ID);
  // No monster on the board has this ID. Coming first, the hop also shows that the projectile
  // survives it and can fly on to the next target.
  bounce->Add(hop(999999));
  bounce->Add(hop(FirstMonster()->Monster()->ID));
  Timed(bounce);
  engine->Step();
  EXPECT_TRUE(bounce->children.Empty());
  // Both hops are played, each a little faster, and the projectile is put away after the last.
  ASSERT_EQ(ear->speeds.Count(), 2);
  // The hop onto the missing monster raises the speed as well, so the next one is heard at 2.42
  // and not at 2.2.
  EXPECT_NEAR(ear->speeds[0], 2.2f, 1e-4f);
  EXPECT_NEAR(ear->speeds[1], 2.42f, 1e-4f);
  EXPECT_FALSE(card->GetNode()->Children().Any([](const Handle<Node>& child) { return child->Get<MoveEffect>(); }));
}

TEST_F(StrikeTest, ShadowsMarkTheirSlotsAndAStrikeTakesThemOff) {
  const auto skill = MasterTable::Instance().MasterSkill[9];
  // Changes the record in the shared table, because the messages name the skill only by its ID, 9.
  skill->AttackParticle = "ParticleEffect/WaterHitMid";
  Timed(Msg(MessageType::ShadowAppear)->Set("TargetField", List<int>{0, 2})->Set("MasterSkillID", 9));
  // Slot 2 is marked a second time and so counts two uses, while slot 0 keeps one.
  Timed(Msg(MessageType::ShadowAppear)->Set("TargetField", List<int>{2})->Set("MasterSkillID", 9));
  EXPECT_EQ(view->fieldSlotEffUsingCount[2], 2);
  ASSERT_TRUE(view->FieldSlotEffects.Contains(0));

  const Handle<CardViewer> caster = view->cardMap[master->battleStatus->hand.First()];
  const auto strike = Msg(MessageType::ShadowAttack)
                          ->Card(caster->cib()->ID)
                          ->Set("TargetField", List<int>{2})
                          ->Set("MasterSkillID", 9)
                          ->Set("Depth", 3);
  strike->Add(Msg(MessageType::CardAttackReady)->Card(caster->cib()->ID));
  // The waits add up to 1.35 s, from the start of the strike until the card has been put away.
  EXPECT_NEAR(Timed(strike), 0.2f + 0.05f + 0.05f + 0.6f + 0.2f + 0.05f + 0.2f, 0.06f);
  EXPECT_FALSE(view->FieldSlotEffects.Contains(0));  // left out of the strike
  EXPECT_TRUE(view->FieldSlotEffects.Contains(2));   // one use is left
  // The strike names slot 2 alone and takes one of its two uses, 2 - 1 = 1, so the effect there
  // stays. Slot 0 loses its mark although it was not a target.
  EXPECT_EQ(view->fieldSlotEffUsingCount[2], 1);
  EXPECT_TRUE(strike->children.Empty());
  // The caster came from the hand but ends face down on the used pile.
  EXPECT_EQ(caster->GetNode()->Parent(), view->usedPos);
  EXPECT_FALSE(caster->showFrontSide);
}

// A shadow strike comes from the used pile; a card that strikes from anywhere else goes back there, not to the pile.
TEST_F(StrikeTest, AShadowStrikeFromTheFieldEndsOnItsPlace) {
  const auto skill = MasterTable::Instance().MasterSkill[9];
  skill->AttackParticle = "ParticleEffect/WaterHitMid";
  const Handle<CardViewer> caster = FieldCard(1);
  const auto strike = Msg(MessageType::ShadowAttack)
                          ->Card(caster->cib()->ID)
                          ->Set("TargetField", List<int>{0})
                          ->Set("MasterSkillID", 9)
                          ->Set("Depth", -1);
  strike->Add(Msg(MessageType::CardAttackReady)->Card(caster->cib()->ID));
  Timed(strike);
  // The card gets a second to finish its way back, as the message may end before it has arrived.
  engine->StepFor(1);
  // Asks for anywhere below the place, not for a direct child, so it holds however deep the place
  // seats its card.
  EXPECT_TRUE(caster->GetNode()->IsInside(view->fieldPlaces[1]->GetNode()));
  EXPECT_TRUE(caster->showFrontSide);
  EXPECT_NEAR(caster->GetNode()->LocalScale().x, 1, 1e-3f);
}
