/*
 * Sends battle messages to the board's view and checks what the player sees of a strike: movement,
 * clips, numbers, raised events and the time it all takes. Most tests build a message, with the
 * helper below for a single blow, and let Timed play it to its end and return the seconds it took.
 * Others start the message as a routine and step the clock, to look at the board halfway through.
 * The view, the engine's state and the list of heard events come from the fixture, so a test that
 * plays several messages clears that list before it counts again.
 */
#include "base/file.h"
#include "battle/model/card_combination_info.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/model/skill.h"
#include "battle/model/user_action.h"
#include "battle/view/strike_fixture.h"
#include "battle/view/widgets/card_animator.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "core/services/game_settings.h"
#include "dev/bots.h"
#include "platform/scene/clip.h"
#include "platform/widgets/label.h"
#include "ui/framework/counters/num_effect.h"

namespace {

// A blow of a field card on a monster, as the engine makes it.
Ref<GameMessage> Blow(const Handle<CardViewer>& card, int monsterID, int64_t damage, int64_t leech = 0) {
  // The attack is 5 above the damage by default, so the two can be told apart. A test that needs
  // another attack, attribute or skill list calls Set again with the same key on the returned
  // message, and the later value counts.
  return New<GameMessage>(MessageType::SingleAttack)
      ->Card(card->cib()->ID)
      ->Target(monsterID)
      ->Set("Leech", leech)
      ->Set(RuleValue::Damage, damage)
      ->Set("Attack", damage + 5)
      ->Set("CardAttack", 80.0)
      ->Set("CardRecover", 12.0)
      ->Set("Splash", false)
      ->Set(RuleValue::Atb, card->currentAtb)
      ->Set("Skills", *card->cib()->skills);
}

// The result differs from the argument whatever it is: Fire gives Water, and anything else gives
// Fire.
CardAttribute Other(CardAttribute atb) {
  return atb == CardAttribute::Fire ? CardAttribute::Water : CardAttribute::Fire;
}

}  // namespace

TEST_F(StrikeTest, ABattleOfBlowsAndSkillsKeepsTheBoardAsTheEngineHasIt) {
  checkEachTree = true;
  // The limit of 60 turns makes a battle that never ends fail at the IsOver check below instead of
  // running forever. Each move is chosen from the engine's state only after the board has finished
  // showing the one before.
  for (int turn = 0; turn < 60 && !master->battleStatus->IsOver; ++turn) {
    const Ref<UserAction> move = BestCombinationBot(*master->battleStatus);
    ASSERT_TRUE(move);
    Act(move->Action, move->Param1, move->Param2);
    ASSERT_TRUE(IsIdle());
  }
  EXPECT_TRUE(master->battleStatus->IsOver);
  // Without these two checks the test would also pass on a battle that ended with no blow shown.
  EXPECT_FALSE(events->Named("AtkCount").Empty());
  EXPECT_FALSE(events->Named("AtkDamage").Empty());
}

TEST_F(StrikeTest, TheBlowGrowsWithTheCombinationsAndLetsGoOfTheCardAtItsEnd) {
  using C = CardCombinationType;
  // A pair gives the second clip, and three of a kind or a straight the third. A flush changes
  // nothing beside a pair but lifts a straight from "Attack3" to "Attack4".
  const struct {
    List<C> combinations;
    std::string clip;
  } cases[] = {
      {{}, "Attack1"},
      {{C::Double}, "Attack2"},
      {{C::Triple}, "Attack3"},
      {{C::Straight}, "Attack3"},
      {{C::Double, C::Flush}, "Attack2"},
      {{C::Flush, C::Straight}, "Attack4"},
  };
  const Handle<CardViewer> card = FieldCard(0);
  const Vec3 home = card->GetNode()->WorldPosition();
  for (const auto& each : cases) {
    // The view keeps its combinations from one blow to the next, so each case must start from an
    // empty list.
    view->currentCombo.Clear();
    for (const C type : each.combinations) view->currentCombo.Add(New<CardCombinationInfo>(type, 1.5));
    const float took = Timed(Blow(card, FirstMonster()->Monster()->ID, 3));
    const Handle<ClipPlayer> clips = card->Get<ClipPlayer>();
    EXPECT_EQ(clips->CurrentClip(), each.clip);
    // The blow takes a fixed 0.25 s besides its clip. Reading the clip's length from the player
    // keeps the check true when the animation is cut longer or shorter.
    EXPECT_NEAR(took, 0.25f + clips->Length(each.clip), 0.05f) << each.clip;
    EXPECT_FALSE(card->Get<CardAnimator>()->animating) << each.clip;
    // The card must be back in its place, within half a unit; the next case strikes with the same
    // card from there.
    EXPECT_NEAR(Distance(card->GetNode()->WorldPosition(), home), 0, 0.5f) << each.clip;
  }
}

TEST_F(StrikeTest, ABlowRaisesItsEventsScaledByTheComfortRatio) {
  master->battleStatus->ComfortRatio = 2;
  const Handle<MonsterViewer> monster = FirstMonster();
  // A blow of 0 damage and no leech still counts as an attack and reports the monster's hit
  // points, but raises no event for damage or leech.
  Timed(Blow(FieldCard(0), monster->Monster()->ID, 0));
  EXPECT_EQ(events->Named("AtkCount"), List<std::string>{"AtkCount 1 1 "});
  EXPECT_EQ(events->Named("MonsterRemainHP"),
            List<std::string>{Format("MonsterRemainHP {0} {0} ", monster->currentHP)});
  EXPECT_TRUE(events->Named("AccLeech").Empty());
  EXPECT_TRUE(events->Named("AtkDamage").Empty());
  EXPECT_TRUE(events->Named("AccAtkDamage").Empty());

  // The heard events pile up, so they are cleared here; otherwise the last check would find two
  // MonsterRemainHP lines instead of one.
  events->heard.Clear();
  Timed(Blow(FieldCard(0), monster->Monster()->ID, 4, 3));
  // The ratio of 2 doubles the amounts but not the count of attacks: a leech of 3 is reported as 6
  // and damage of 4 as 8.
  EXPECT_EQ(events->Named("AccLeech"), List<std::string>{"AccLeech 6 6 "});
  EXPECT_EQ(events->Named("AtkDamage"), List<std::string>{"AtkDamage 8 1 8"});
  EXPECT_EQ(events->Named("AccAtkDamage"), List<std::string>{"AccAtkDamage 8 8 "});
  EXPECT_EQ(events->Named("MonsterRemainHP").Count(), 1);
  master->battleStatus->ComfortRatio = 1;
}

TEST_F(StrikeTest, ABlowAtAMonsterWhoseDeathHasBeenShownStillCounts) {
  // A monster's rules killed the target between the aim and the blow, and its view is gone.
  const Handle<CardViewer> card = FieldCard(0);
  const Vec3 home = card->GetNode()->WorldPosition();
  const int gone = FirstMonster()->Monster()->ID;
  // Only the view's entry for the monster is taken out, so the lookup by ID finds nothing while
  // the message still names the target. The events are then raised with the full damage and with 0
  // hit points left.
  view->monsterMap.Remove(gone);
  Timed(Blow(card, gone, 4));
  EXPECT_TRUE(TakeErrors().Empty());
  EXPECT_EQ(events->Named("AtkCount"), List<std::string>{"AtkCount 1 1 "});
  EXPECT_EQ(events->Named("AtkDamage"), List<std::string>{"AtkDamage 4 1 4"});
  EXPECT_EQ(events->Named("MonsterRemainHP"), List<std::string>{"MonsterRemainHP 0 0 "});
  EXPECT_FALSE(card->Get<CardAnimator>()->animating);
  EXPECT_NEAR(Distance(card->GetNode()->WorldPosition(), home), 0, 0.5f);
}

TEST_F(StrikeTest, TheFastSpeedShortensTheSwingBeforeTheBlow) {
  const Handle<CardViewer> card = FieldCard(0);
  const int monster = FirstMonster()->Monster()->ID;
  const float normal = Timed(Blow(card, monster, 1));
  GameSettings::GameSpeed = 1.3f;
  const float fast = Timed(Blow(card, monster, 1));
  // The speed is a static setting that outlives this test, so it goes back to 1 for the timings of
  // those that run after it.
  GameSettings::GameSpeed = 1;
  // The expected saving of 0.075 s is 0.3 times the 0.25 s that a blow takes besides its clip.
  EXPECT_NEAR(normal - fast, 0.075f, 0.03f);
}

TEST_F(StrikeTest, ACardAttacksInTheColourOfTheBlow) {
  const Handle<CardViewer> card = FieldCard(0);
  const CardAttribute own = card->currentAtb;
  // A blow in the card's own colour comes first, as the measure for the one that has to change
  // colour.
  const float same = Timed(Blow(card, FirstMonster()->Monster()->ID, 1));
  view->StartRoutine(
      view->HandleMessage(Blow(card, FirstMonster()->Monster()->ID, 1)->Set(RuleValue::Atb, Other(own))));
  // The change is not immediate: after 0.05 s the card still has its own attribute, and by 0.35 s
  // it has the blow's.
  engine->StepFor(0.05f);
  EXPECT_EQ(card->currentAtb, own);
  engine->StepFor(0.3f);
  EXPECT_EQ(card->currentAtb, Other(own));
  // The start is set back by the 0.05 and 0.3 s already stepped, so the difference below covers
  // the whole message. Changing colour should add about 0.1 s to the plain blow.
  double start = FrameClock::Now() - 0.35;
  ASSERT_TRUE(PlayOut());
  EXPECT_NEAR(FrameClock::Now() - start - same, 0.1f, 0.04f);
}

// The card on the board takes the skills that its blow carries, in place of those it held when it was shown.
TEST_F(StrikeTest, ACardAttacksWithTheJobThatTheSkillsOfItsBlowGiveIt) {
  const Handle<CardViewer> card = FieldCard(0);
  // The card must hold no skill at first, or the ChangeJob found later might not have come from
  // the blow.
  ASSERT_TRUE(card->cib()->skills->Empty());
  const Job own = card->cib()->GetJob();  // as the board asks when it shows the card
  // Whatever job the card has, this picks a different one, so the change can be seen.
  const Job other = own == Job::Knight ? Job::Warrior : Job::Knight;
  const auto changeJob = New<Skill>();
  changeJob->CardMagic = "ChangeJob";
  changeJob->Param1 = static_cast<double>(other);
  view->StartRoutine(
      view->HandleMessage(Blow(card, FirstMonster()->Monster()->ID, 1)->Set("Skills", List<Ref<Skill>>{changeJob})));
  engine->StepFor(0.05f);  // the blow has begun
  EXPECT_EQ(card->cib()->GetJob(), other);
  EXPECT_TRUE(card->cib()->HasSkill("ChangeJob"));
  ASSERT_TRUE(PlayOut());
}

TEST_F(StrikeTest, ACardSentToAttackOutOfTurnLinesUpByItsOrder) {
  // A normal turn's card is already in the row, or has no order: nothing to show.
  EXPECT_LT(Timed(Msg(MessageType::CardAttackReady)->Card(FieldCard(0)->cib()->ID)), 0.03f);
  for (int order = 0; order < 3; ++order) {
    const Handle<CardViewer> card = FieldCard(order);
    // Starting from 0 makes sure that the depth checked below was set by the message and not left
    // from before.
    card->SetSortingOrder(0);
    const float took = Timed(Msg(MessageType::CardAttackReady)->Card(card->cib()->ID)->Set("AtkOrder", order));
    EXPECT_NEAR(took, 0.65f, 0.03f);
    EXPECT_EQ(card->GetNode()->Parent(), view->attackPos);
    // The earlier a card attacks, the higher its depth: 170, 169 and 168 for orders 0, 1 and 2.
    EXPECT_EQ(card->panelDepth(), 170 - order);
    EXPECT_NEAR(card->GetNode()->LocalScale().x, 1.2f, 0.01f);
  }
  // An order of 4 is treated like no order at all: nothing is shown and no time passes.
  EXPECT_LT(Timed(Msg(MessageType::CardAttackReady)->Card(FieldCard(1)->cib()->ID)->Set("AtkOrder", 4)), 0.03f);
}

TEST_F(StrikeTest, ACardLeavingTheDeckLetsTheCardsAboveItDown) {
  const Handle<Node> deck = view->deckPos;
  // With three cards there is at least one above the card that leaves, which the loop at the end
  // needs to prove anything.
  ASSERT_GE(deck->ChildCount(), 3);
  List<Vec3> before;
  for (const Handle<Node> child : deck->Children()) before.Add(child->LocalPosition());
  // The second card is held by its handle from here on, because Child(1) means another card once
  // this one has left.
  const Handle<Node> leaving = deck->Child(1);
  const Handle<CardViewer> card = leaving->Get<CardViewer>();
  Timed(Msg(MessageType::CardAttackReady)->Card(card->cib()->ID)->Set("AtkOrder", 0));
  EXPECT_EQ(deck->Child(0)->LocalPosition(), before[0]);
  // The card now at index i stood at i + 1 before and must have come down to the old place of i.
  // The bottom card does not move.
  for (int i = 1; i < deck->ChildCount(); ++i) EXPECT_EQ(deck->Child(i)->LocalPosition(), before[i]) << i;
}

TEST_F(StrikeTest, AHitOnAMonsterShowsItsNumberAndReactionOrAMiss) {
  const Handle<MonsterViewer> monster = FirstMonster();
  const int id = monster->Monster()->ID;
  // Each call builds a new message, so a test can add or replace values on one hit without
  // changing the next.
  const auto hit = [&](int64_t damage) {
    return Msg(MessageType::ForceDamage)
        ->Card(FieldCard(0)->cib()->ID)
        ->Target(id)
        ->Set(RuleValue::DamageType, static_cast<int>(FieldCard(0)->currentAtb))
        ->Set("Leech", int64_t{0})
        ->Set(RuleValue::Damage, damage)
        ->Set("Attack", damage)
        ->Set("DamagedByCard", true);
  };
  const int64_t hp = monster->currentHP;
  // The layer's children are counted beforehand, so that one more can be asked for without
  // assuming that it starts empty.
  const int numbers = view->overlayLayer->ChildCount();
  Timed(hit(2));
  EXPECT_EQ(monster->currentHP, hp - 2);
  EXPECT_EQ(view->overlayLayer->ChildCount(), numbers + 1);
  EXPECT_EQ(events->Named("AtkDamage"), List<std::string>{"AtkDamage 2 1 2"});

  // A dodge: "Miss" over the monster, no number and no loss, and still counted.
  events->heard.Clear();
  // The miss mark hangs on the monster's own node, while damage numbers go to the overlay layer.
  // That is why the two are counted apart.
  const int marks = monster->GetNode()->ChildCount();
  Timed(hit(2)->Set(RuleValue::IsDodge, true));
  EXPECT_EQ(monster->currentHP, hp - 2);
  EXPECT_EQ(monster->GetNode()->ChildCount(), marks + 1);
  EXPECT_EQ(view->overlayLayer->ChildCount(), numbers + 1);
  EXPECT_EQ(events->Named("AtkDamage"), List<std::string>{"AtkDamage 2 1 2"});

  // Dealt by a monster, only its presence counts, and it raises nothing.
  events->heard.Clear();
  Timed(hit(1)->Set(RuleValue::DamagedByMonster, false));
  EXPECT_TRUE(events->heard.Empty());

  // No view of the target: nothing at all.
  Timed(hit(1)->Target(-5));
  EXPECT_TRUE(events->heard.Empty());
}

TEST_F(StrikeTest, PoisonPausesAndHealsThePlayerOnceForEachAbsorbingCard) {
  const int id = FirstMonster()->Monster()->ID;
  const auto poison = [&] {
    return Msg(MessageType::ForceDamage)
        ->Card(GameView::kNoCard)
        ->Target(id)
        ->Set(RuleValue::DamageType, 4)
        ->Set("Leech", int64_t{0})
        ->Set(RuleValue::Damage, int64_t{1})
        ->Set("Attack", int64_t{1})
        ->Set("DamagedByCard", false);
  };
  EXPECT_NEAR(Timed(poison()), 0.5f, 0.03f);
  const List<int> casters{FieldCard(0)->cib()->ID, FieldCard(1)->cib()->ID};
  const float absorbed = Timed(poison()->Set("AbsorbCasterIDs", casters)->Set("AbsorbAmount", List<int64_t>{30, 45}));
  // The pause of 0.5 s stays, and each of the two absorbing cards adds more than another 0.5 s,
  // which makes over 1.5 s in all.
  EXPECT_GT(absorbed, 0.5f + 2 * 0.5f);
  // Casters and amounts belong together by index. With two casters and one amount no healing is
  // shown at all, and the time falls back to the bare pause.
  const float mismatched = Timed(poison()->Set("AbsorbCasterIDs", casters)->Set("AbsorbAmount", List<int64_t>{30}));
  EXPECT_NEAR(mismatched, 0.5f, 0.03f);
}

TEST_F(StrikeTest, AMassAttackShowsItsSweepAndCountsOneAttack) {
  const Handle<CardViewer> card = FieldCard(0);
  // The message has no hits under it, so the only new things can be the sweep itself and one
  // counted attack. Comparing the whole list of events also rules out any other.
  const int effects = view->monsterPos->ChildCount();
  const float took = Timed(Msg(MessageType::MassAttack)
                               ->Card(card->cib()->ID)
                               ->Set(RuleValue::Atb, card->currentAtb)
                               ->Set("ActivatorSkill", List<int>{}));
  EXPECT_NEAR(took, 0.2f, 0.03f);
  EXPECT_EQ(view->monsterPos->ChildCount(), effects + 1);  // the attribute's sweep over the row
  EXPECT_EQ(events->heard, List<std::string>{"AtkCount 1 1 "});
}

// With VORENDAL_SHOTS=DIR, pictures of a blow and of a sweep over the row as they play.
TEST_F(StrikeTest, APictureStripOfABlowAndASweep) {
  // Without the variable this is a null pointer: the strip still plays and is checked to its end,
  // but no folder or picture is made.
  const char* folder = std::getenv("VORENDAL_SHOTS");
  const Handle<CardViewer> card = FieldCard(1);
  const Handle<MonsterViewer> monster = FirstMonster();
  const Ref<GameMessage> tree = Msg(MessageType::General);
  view->currentCombo.Add(New<CardCombinationInfo>(CardCombinationType::Double, 1.5));
  // Add returns the child it was given, so the critical mark lands on the blow and not on the
  // enclosing message.
  tree->Add(Blow(card, monster->Monster()->ID, 37, 4))->Crit = true;
  const Ref<GameMessage> sweep = tree->Add(Msg(MessageType::MassAttack)
                                               ->Card(card->cib()->ID)
                                               ->Set(RuleValue::Atb, card->currentAtb)
                                               ->Set("ActivatorSkill", List<int>{}));
  // The sweep gets one hit for each monster that the engine still lists as untreated, as children
  // of the mass attack.
  for (const Ref<MonsterInfo> each : master->UntreatedMonsters()) {
    sweep->Add(Msg(MessageType::ForceDamage)
                   ->Card(card->cib()->ID)
                   ->Target(each->ID)
                   ->Set(RuleValue::DamageType, static_cast<int>(card->currentAtb))
                   ->Set("Leech", int64_t{0})
                   ->Set(RuleValue::Damage, int64_t{21})
                   ->Set("Attack", int64_t{14})
                   ->Set("DamagedByCard", true));
  }
  view->StartRoutine(view->HandleMessage(tree));
  // Twelve steps of 0.12 s cover 1.44 s at most. The loop stops earlier if the board is done, and
  // PlayOut below finishes whatever is left.
  for (int shot = 0; shot < 12 && view->waitingForProcess; ++shot) {
    engine->StepFor(0.12f);
    if (folder) {
      File::MakeFolder(folder);
      driver->Shot(Format("{0}/blow-{1:D2}.png", folder, shot));
    }
  }
  EXPECT_TRUE(PlayOut());
}

// A blow's damage stands over the monster's body, clear of its leech over the card that struck and of the monster's own
// health bar, from the moment both show until the card is back in its slot; a critical word stands clear of the damage
// too.
TEST_F(StrikeTest, TheNumbersOfOneBlowStandApart) {
  const Handle<CardViewer> card = FieldCard(1);
  const Handle<MonsterViewer> monster = FirstMonster();
  const Ref<GameMessage> blow = Blow(card, monster->Monster()->ID, 37, 4);
  blow->Crit = true;
  view->StartRoutine(view->HandleMessage(blow));
  List<Handle<NumEffect>> numbers;
  // One fixed step at a time catches the first step at which both numbers exist; 200 steps are the
  // limit if they never come.
  for (int step = 0; step < 200 && numbers.Count() < 2; ++step) {
    engine->StepFor(FrameClock::kFixedStep);
    numbers = view->overlayLayer->GetAllInChildren<NumEffect>();
  }
  ASSERT_EQ(numbers.Count(), 2) << "the damage and the leech";
  const Handle<Label> critical = monster->GetNode()->GetAllInChildren<Label>().Find(
      [](const Handle<Label>& label) { return label->ShownText().starts_with("Critical"); });
  ASSERT_TRUE(critical);
  // A handle turns false once its number is gone, which ends the loop. The critical word may go
  // earlier than the numbers, so it is tested for on its own at each step.
  for (int step = 0; step < 25 && numbers[0] && numbers[1]; ++step) {
    // All the rectangles are taken against the same empty handle, so they lie in one space and can
    // be compared.
    const Rect damage = numbers[0]->label->BoundsIn(Handle<Node>());
    const Rect leech = numbers[1]->label->BoundsIn(Handle<Node>());
    EXPECT_FALSE(damage.Overlaps(leech)) << "at step " << step;
    EXPECT_FALSE(damage.Overlaps(monster->hpBar->Get<Widget>()->BoundsIn(Handle<Node>()))) << "at step " << step;
    if (critical) EXPECT_FALSE(damage.Overlaps(critical->BoundsIn(Handle<Node>()))) << "at step " << step;
    engine->StepFor(FrameClock::kFixedStep);
  }
  EXPECT_TRUE(PlayOut());
}

// The number over a struck monster starts at the blow before the elements' relation and ends, while it still shows, on
// what the monster's bar lost: both ways, a blow cut down by the relation and one raised by it.
TEST_F(StrikeTest, ABlowsNumberEndsOnWhatTheMonsterLost) {
  const Handle<CardViewer> card = FieldCard(0);
  const Handle<MonsterViewer> monster = FirstMonster();
  // In the first case 129 comes down to 64, about half; in the second 216 rises to 378, which is
  // 1.75 times as much.
  for (const auto [attack, damage] : {std::pair<int64_t, int64_t>{129, 64}, {216, 378}}) {
    const int64_t hp = monster->currentHP;
    view->StartRoutine(view->HandleMessage(Blow(card, monster->Monster()->ID, damage)->Set("Attack", attack)));
    Handle<NumEffect> number;
    // Stopping at the first step with a number is what lets the next check read the starting
    // value, before it begins to roll.
    for (int step = 0; step < 200 && !number; ++step) {
      engine->StepFor(FrameClock::kFixedStep);
      for (const Handle<NumEffect>& shown : view->overlayLayer->GetAllInChildren<NumEffect>()) number = shown;
    }
    ASSERT_TRUE(number) << attack;
    EXPECT_EQ(number->label->GetText(), std::to_string(attack));
    engine->StepFor(1.5f);
    ASSERT_TRUE(number) << "still showing";
    EXPECT_EQ(number->label->GetText(), std::to_string(damage));
    EXPECT_EQ(hp - monster->currentHP, damage);
    EXPECT_TRUE(PlayOut());
    // The old number has to be gone before the next case, or its search would stop at once on the
    // number of this one.
    engine->StepFor(2);
  }
}

// A card that its own blow spends goes from the board at the strike. What the strike has begun goes on without it: the
// damage number rolls on to the damage dealt, and the hit points that the blow drained back reach the player's bar.
TEST_F(StrikeTest, ACardSpentByItsBlowLeavesItsNumbersToRollOn) {
  const Handle<CardViewer> card = FieldCard(0);
  const Handle<MonsterViewer> monster = FirstMonster();
  // The skill is put on a clone, which SetCib then gives to the view as its card info.
  const Ref<CardInfoInBattle> spent = Clone(card->cib());
  const Ref<Skill> self = New<Skill>();
  self->CardMagic = "DestroyCard";
  self->CardTarget = "Me";
  self->ActivateTiming = "WithHit";
  spent->skills->Add(self);
  card->SetCib(spent);
  const Handle<UserInfoViewer> status = view->userInfo;
  // The bar starts from 100, so a leech of 30 has to end in a text with 130.
  status->UpdateHealthShieldBar(100, 0, 500, true);
  engine->StepFor(1);

  const Handle<CardAnimator> animator = card->Get<CardAnimator>();
  // The animator's values are filled in by hand and OnHit is called directly. This leaves out the
  // swing and tests only what the strike sets going.
  animator->gv = view.As<BattleBoard>();
  animator->targetMonster = monster;
  animator->attack = 40;
  animator->damage = 25;
  animator->leech = 30;
  animator->OnHit();
  ASSERT_FALSE(card->GetNode()->IsActive()) << "the blow spends the card";
  engine->StepFor(1);

  // The number is looked up by its node's name across the scenes, because the leech may show a
  // NumEffect of its own.
  const Handle<NumEffect> shown = Scenes::FindAll<NumEffect>().Find(
      [](const Handle<NumEffect>& each) { return each->GetNode()->Name() == "NumEffect(MonsterDamage)"; });
  ASSERT_TRUE(shown);
  EXPECT_NE(shown->label->GetText().find("25"), std::string::npos) << shown->label->GetText();
  EXPECT_NE(status->hpText->GetText().find("130"), std::string::npos) << status->hpText->GetText();
}
