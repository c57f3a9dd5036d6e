/*
 * Tries the board's widgets one at a time (card, monster, skill list, item) by calling their
 * methods directly and then reading their nodes, texts and fields. Checks made before the engine
 * is stepped see what a call does at once; those after StepFor or Settle see where the motion
 * ends. What the views tell the board is kept as lines in board->heard, which the tests compare or
 * clear. The clock's scale and GameSettings::GameSpeed are shared beyond one widget, so the
 * slow-down test that sets them puts them back itself.
 */
#include "battle/view/board_fixture.h"
#include "battle/view/widgets/card_animator.h"
#include "battle/view/widgets/monster_item.h"
#include "battle/view/widgets/monster_skill_view.h"
#include "core/services/game_settings.h"
#include "platform/render/particle_system.h"
#include "ui/framework/characters/character_parts.h"
#include "ui/framework/motion/followers.h"

TEST_F(BoardTest, CardShowsItsStatsAndCombinations) {
  const Handle<CardViewer> card = cards[0];
  card->UpdateInfo(*master);
  // 1001 * 1.5 is 1501.5 and the text says 1501: the fraction is dropped, not rounded. With no
  // animation type given, the text changes at once.
  CardViewer::UpdateStat(card->attack, 1001, 1.5);
  EXPECT_EQ(card->attack->text->GetText(), "1501");
  // An animated change leaves the old number standing until time passes, so 2000 is read only
  // after Settle.
  CardViewer::UpdateStat(card->attack, 2000, 1, CardViewer::StatAniType::GoToBetter);
  EXPECT_EQ(card->attack->text->GetText(), "1501");
  Settle();
  EXPECT_EQ(card->attack->text->GetText(), "2000");
  // A clip name the card does not have falls back to "stand" rather than to an empty name.
  EXPECT_EQ(card->GetValidAnimName("no such clip"), "stand");

  card->ShowCombinationEffect(*master, CardCombinationType::Triple);
  cards[1]->ShowCombinationEffect(*master, CardCombinationType::Flush);
  cards[2]->ShowCombinationEffect(*master, CardCombinationType::AllElement);
  engine->StepFor(0.15f);
  Shot("battle-combinations");

  // An attribute past the known ones, as made-up data may give a card, shows no element effect.
  const int children = card->GetNode()->ChildCount();
  // No step is taken between the counts from here on, so an earlier effect that ends with time
  // cannot shift them.
  card->UpdateColor(static_cast<CardAttribute>(80));
  card->ShowCombinationEffect(*master, CardCombinationType::Fire);
  EXPECT_EQ(card->GetNode()->ChildCount(), children);
  card->UpdateColor(CardAttribute::Water);
  card->ShowCombinationEffect(*master, CardCombinationType::Water);
  EXPECT_EQ(card->GetNode()->ChildCount(), children + 1);

  // A job combination's particle shows the card's own job symbol; the jobs of a kind of arms keep the particle's own.
  const auto symbolShown = [&](Job job) {
    card->UpdateJob(job);
    card->ShowCombinationEffect(*master, CardCombinationType::Triple);
    // The effect just made is the last child. One without a particle system gives null, which the
    // ASSERT_TRUE on the result stops at before the name is read.
    const Handle<ParticleSystem> emitter = card->GetNode()->Children().Last()->Get<ParticleSystem>();
    return emitter ? emitter->sprite : nullptr;
  };
  const Ref<Texture> thief = symbolShown(Job::Thief);
  ASSERT_TRUE(thief) << "the art has the symbol";
  EXPECT_EQ(thief->Name(), "JobEff2") << "numbered from 0";
  const Ref<Texture> sword = symbolShown(Job::Sword);
  ASSERT_TRUE(sword);
  EXPECT_EQ(sword->Name(), "fx_star");
}

TEST_F(BoardTest, CardKeepsItsFigureOnlyForTheSameImage) {
  const std::string image = cards[0]->cib()->GetCardImageString();
  const Handle<SpriteAnimation> figure = cards[0]->charAni;
  // The same image again must keep the very same figure, so the handle is compared and not only
  // the name.
  cards[0]->SetCardImage(image, 1);
  EXPECT_EQ(cards[0]->charAni, figure);
  // With its node renamed, the figure no longer passes for the image's own, and the same call must
  // now leave charAni on a node that bears the image's name.
  figure->GetNode()->SetName(image + "0");
  cards[0]->SetCardImage(image, 1);
  EXPECT_EQ(cards[0]->charAni->GetNode()->Name(), image);
}

TEST_F(BoardTest, LaterFlipWinsAndADeadCardFalls) {
  cards[0]->BackFlip();
  engine->StepFor(0.1f);
  // The front flip starts 0.1 s into the back flip. The steps the first flip still had to come
  // must not turn the card again, so the front is checked both soon after and once all motion is
  // over.
  cards[0]->FrontFlip();
  cards[1]->BackFlip();
  cards[2]->Die();
  engine->StepFor(0.15f);
  EXPECT_TRUE(cards[0]->frontSide->IsActive());
  engine->StepFor(1.5f);
  EXPECT_FALSE(cards[0]->backSide->IsActive());
  EXPECT_FALSE(cards[1]->frontSide->IsActive());
  EXPECT_LT(cards[2]->GetNode()->LocalPosition().y, -600);
  Shot("battle-flips");
}

// Plays Attack1 to Attack4 on one card: the second is dodged, the third is critical and the other
// two are plain hits. The damage stays 10 even for the critical one, so the figure in the animator
// is what the monster loses.
TEST_F(BoardTest, EveryAttackClipHitsOnceAndLetsTheCardGo) {
  const Handle<CardAnimator> animator = cards[0]->Get<CardAnimator>();
  const Handle<MonsterViewer> monster = board->monsters[0];
  const Vec3 home = cards[0]->GetNode()->WorldPosition();
  animator->gv = board.As<BattleBoard>();
  animator->targetMonster = monster;
  animator->origin = home;
  animator->hitTargetPos = monster->GetNode()->WorldPosition();
  animator->damage = animator->attack = 10;
  for (int clip = 1; clip <= 4; ++clip) {
    const int64_t before = monster->currentHP;
    // The lines of the clip before would otherwise satisfy the Contains checks of this one.
    board->heard.Clear();
    animator->isDodge = clip == 2;
    animator->crit = clip == 3;
    // Set by hand, so that finding it false afterwards shows that the clip itself let the card go.
    animator->animating = true;
    cards[0]->Get<ClipPlayer>()->Play(Format("Attack{0}", clip));
    engine->StepFor(1.5f);
    EXPECT_EQ(before - monster->currentHP, animator->isDodge ? 0 : 10);
    EXPECT_EQ(board->heard.Contains("Miss"), animator->isDodge);
    EXPECT_EQ(board->heard.Contains("AttackMonster"), !animator->isDodge);
    EXPECT_FALSE(animator->animating);
    EXPECT_LT((cards[0]->GetNode()->WorldPosition() - home).Length(), 1e-4f);
    // The critical clip slows the clock; were it still slowed here, the next clip would not get
    // through in its 1.5 s.
    EXPECT_EQ(FrameClock::Scale(), 1);
  }
}

// A critical blow slows the clock for a moment and gives back the speed it found. A card that goes in the moment ends
// it as it goes; a speed that another set meanwhile, the speed switch leaving with the battle say, stands.
TEST_F(BoardTest, ACriticalSlowDownEndsOnTheSpeedItFoundWhateverBecomesOfTheCard) {
  const float chosen = GameSettings::GameSpeed;
  GameSettings::GameSpeed = 1.5f;
  // 1.5 * 0.4 = 0.6. It comes from the setting and not from the clock, since the strike made with
  // the clock at 1 expects 0.6 too.
  const float slowed = GameSettings::GameSpeed * 0.4f;
  // Calls OnHit without playing a clip, so the slowed clock can be checked straight after the
  // blow.
  const auto strike = [&](const Handle<CardViewer>& card) {
    const Handle<CardAnimator> animator = card->Get<CardAnimator>();
    animator->gv = board.As<BattleBoard>();
    animator->targetMonster = board->monsters[0];
    animator->damage = animator->attack = 10;
    animator->crit = true;
    animator->OnHit();
    EXPECT_FLOAT_EQ(FrameClock::Scale(), slowed);
  };
  FrameClock::SetScale(1.5f);
  strike(cards[0]);
  engine->StepFor(0.5f);
  EXPECT_FLOAT_EQ(FrameClock::Scale(), 1.5f) << "the moment passes";
  strike(cards[0]);
  engine->StepFor(0.1f);
  // The clock already stands at 0.6 here. A blow that noted the speed again would end on 0.6
  // instead of 1.5.
  strike(cards[0]);
  engine->StepFor(0.5f);
  EXPECT_FLOAT_EQ(FrameClock::Scale(), 1.5f) << "a second blow in the moment ends on the first one's speed";

  FrameClock::SetScale(1);  // a battle whose speed switch is not shown
  strike(cards[1]);
  // No step follows, so the speed has to be given back by the card's going and not by a timer.
  DestroyNow(cards[1]->GetNode());
  EXPECT_EQ(FrameClock::Scale(), 1) << "the card went in the moment";

  strike(cards[2]);
  // The clock no longer shows the 0.6 that the blow set, which is how a speed set by another can
  // be told apart and left alone.
  FrameClock::SetScale(0.75f);
  engine->StepFor(0.5f);
  EXPECT_EQ(FrameClock::Scale(), 0.75f) << "another set the clock in the moment";
  strike(cards[2]);
  FrameClock::SetScale(0.75f);
  DestroyNow(cards[2]->GetNode());
  EXPECT_EQ(FrameClock::Scale(), 0.75f) << "and again, as the card went";
  // A failed EXPECT does not leave the test, so the shared speed and clock are put back even then.
  GameSettings::GameSpeed = chosen;
  FrameClock::SetScale(1);
}

TEST_F(BoardTest, MonsterListsItsDebuffsAndDropsTheirEffects) {
  const Handle<MonsterViewer> view = board->monsters[0];
  // The two poisons are listed as one line, and its 42 is their 30 + 12.
  view->Monster()->debuffs = {New<MonsterDebuff>(DebuffType::Poison, 2, 1, 30),
                              New<MonsterDebuff>(DebuffType::Stun, 9999, 2, 0),
                              New<MonsterDebuff>(DebuffType::Poison, 2, 3, 12)};
  view->UpdateDebuffEff();
  // The second call must not start an effect again: "Stun" is heard just once.
  view->UpdateDebuffEff();
  EXPECT_TRUE(view->ExtraInfo->GetText().ends_with("[B956FF]Poison 42 (2)\n[-]")) << view->ExtraInfo->GetText();
  EXPECT_EQ(board->heard, List<std::string>{"Stun"});
  EXPECT_FALSE(view->animViewer->ani->IsEnabled());

  const auto skills = Place<MonsterSkillView>("MonsterSkills", 0, 480);
  skills->gv = board.As<BattleBoard>();
  skills->Apply(true);
  for (const auto monster : board->monsters) monster->GetNode()->FindDeep("scouting")->SetActive(true);
  Settle();
  Shot("battle-scouter");

  view->Monster()->debuffs.Clear();
  view->UpdateDebuffEff();
  // The effects are given time to fade out before the pivot has to be empty. The figure, stopped
  // by the stun, moves again.
  engine->StepFor(3.5f);
  EXPECT_EQ(view->particlePivot->ChildCount(), 0);
  EXPECT_TRUE(view->animViewer->ani->IsEnabled());
}

// The scouter's list is held between its rest and its own height, and every monster's text goes along with it.
TEST_F(BoardTest, ScouterListScrollsWithinItsHeightAndTakesTheMonstersTextsAlong) {
  const auto skills = Place<MonsterSkillView>("MonsterSkills", 0, 480);
  skills->gv = board.As<BattleBoard>();
  skills->Apply(true);
  Settle();
  const float height = skills->background->Height();
  // Dragged to -5000 the list is held at -height, and dragged to 200 it is held at its rest,
  // DEFAULT_POS_Y.
  for (const auto& [dragged, held] : {std::pair{-5000.f, -height}, {200.f, MonsterSkillView::DEFAULT_POS_Y}}) {
    skills->scrollView->SetLocalY(dragged);
    Settle();
    EXPECT_FLOAT_EQ(skills->scrollView->LocalPosition().y, held) << dragged;
    for (const auto& monster : board->monsters) {
      // The texts follow the list's distance from its rest and not its own y, so with the list at
      // rest they stand at 0.
      EXPECT_FLOAT_EQ(monster->moveForMonsterSkillViewer->LocalPosition().y, held - MonsterSkillView::DEFAULT_POS_Y);
    }
  }
}

TEST_F(BoardTest, MonsterIsTargetedByTapAndHealsNoHigherThanItsHealth) {
  const Handle<MonsterViewer> view = board->monsters[0];
  driver->Tap("target");
  EXPECT_EQ(board->heard, List<std::string>{Format("SetFirstTarget {0}", view->Monster()->ID)});
  // Negative damage heals. The hit points are read without a step, so OnDamaged has to change them
  // before its first wait, and the 500 must not lift them past the monster's health.
  view->StartRoutine(view->OnDamaged(-500, 1, "damage", false, true));
  EXPECT_EQ(view->currentHP, view->Monster()->health);
  EXPECT_TRUE(Text::Contains(view->MakeMonsterConditionStr(), R"("GameMod":"Outpost","ModID":"7","CardAtb":"Water")"));
}

// The raid's board hears what the boss's bar lost: a heal gives some back, a heal at full health gives nothing, and a
// hit past its hit points counts whole, as the battle's total counts it.
TEST_F(BoardTest, ARaidBossTellsTheBoardWhatItsBarLostAndWonBack) {
  const Handle<MonsterViewer> view = board->monsters[0];
  view->Monster()->RaidBoss = true;
  const int64_t health = view->currentHP;
  view->StartRoutine(view->OnDamaged(-200, 1, "damage", false, true));
  view->StartRoutine(view->OnDamaged(300, 1, "damage", false, false));
  const Ref<MonsterInfo> healed = Clone(view->Monster());
  // After the hit of 300 the bar stands at health - 300. Raising it to health - 135 gives back
  // 165, heard as -165. A copy carries the new figure, so that the view learns of it through
  // SetMonsterInfo.
  healed->CurrentHP = health - 135;
  view->SetMonsterInfo(healed);
  view->UpdateInfo(false);
  // Only health - 135 is left by now, yet the board must hear the full health + 50.
  view->StartRoutine(view->OnDamaged(health + 50, 1, "damage", false, false));
  Settle();
  EXPECT_EQ(board->heard.Where([](const std::string& line) { return line.starts_with("raid boss"); }),
            (List<std::string>{"raid boss 300", "raid boss -165", Format("raid boss {0}", health + 50)}));
}

TEST_F(BoardTest, BrokenItemStaysPutUntilThenFallsAndGoes) {
  const auto item = Show<MonsterItem>(R"(<MonsterItem><With class="RigidBody2D" id="r"/>
      <With class="BoxCollider2D" id="boxCollider" size="20 20"/><SpriteRenderer id="parts"/></MonsterItem>)");
  const Ref<MonsterItemInfo> info = New<MonsterItemInfo>();
  info->Y = 40;
  item->Apply(info);
  Settle();
  // The item has a rigid body, but it must not fall before BreakItem is called.
  EXPECT_EQ(item->GetNode()->LocalPosition().y, 40);
  item->BreakItem(board->GetNode());
  engine->StepFor(3);
  EXPECT_LT(item->GetNode()->LocalPosition().y, 0);
  // Three seconds after the break the part is half faded, and within another second the item is
  // destroyed, which turns its handle false.
  EXPECT_NEAR(item->parts[0]->GetAlpha(), 0.5f, 0.05f);
  engine->StepFor(1);
  EXPECT_FALSE(item);
}

TEST_F(BoardTest, ItemWithMoreNamesThanPartsFillsThePartsItHas) {
  const auto item = Show<MonsterItem>(R"(<MonsterItem><With class="RigidBody2D" id="r"/>
      <With class="BoxCollider2D" id="boxCollider" size="20 20"/><SpriteRenderer id="parts"/></MonsterItem>)");
  const Ref<Texture> horn = Texture::Load("CharImg/hero_takeru");
  const Ref<Texture> tail = Texture::Load("CharImg/hero_fern");
  item->partSpriteNames = {horn->Name(), tail->Name()};
  // The textures come in the opposite order to the names, so the horn on the first part shows that
  // they are matched by name. The second name has no part and is passed over.
  item->UpdatePartsWithPartSpriteNames({tail, horn});
  EXPECT_EQ(item->parts[0]->sprite, horn);
  // A name whose texture is not in the list leaves its part without a sprite, not with the old
  // one.
  item->UpdatePartsWithPartSpriteNames({});
  EXPECT_FALSE(item->parts[0]->sprite);
}

TEST_F(BoardTest, MenuMonsterShowsOneFigureAtATime) {
  const auto view = Show<MonsterViewerBase>(R"(<MonsterViewerBase><Node id="imageRoot"/></MonsterViewerBase>)");
  // The second monster shows that the first figure is taken away: otherwise imageRoot would have
  // two children.
  for (const int id : {0, 1}) {
    const Ref<MonsterInfo> monster = New<MonsterInfo>();
    monster->MasterMonsterID = id;
    view->SetMonsterInfo(monster);
    EXPECT_EQ(view->animViewer->Img, monster->GetMasterMonster()->Img);
    EXPECT_EQ(view->shadow, view->animViewer->simpleShadow);
    EXPECT_EQ(view->imageRoot->ChildCount(), 1);
  }
  // An effect placed in the view follows the part it names.
  const Handle<Node> glow = Node::Create("glow", view);
  // The node is off while the follower is added and told its part, so the name is already there
  // when the node turns on.
  glow->SetActive(false);
  glow->Add<AnimViewerEffectFollower>()->partType = "skin.body";
  glow->SetActive(true);
  ASSERT_TRUE(glow->Get<PositionFollow>());
  EXPECT_EQ(glow->Get<PositionFollow>()->target->Get<CharAnimationPart>()->partType, "skin.body");
}
