/*
 * Plays the messages that frame a battle, such as entering and clearing stages, monster actions,
 * new combinations, mana and the battle's end, and checks their length and what the view holds
 * afterwards. Play runs one message and returns the seconds it kept the board waiting. Some
 * displays, such as the combinations and the flying mana ball, outlive their message, so those
 * tests step the engine further and look again. View and battle status carry over from one Play to
 * the next within a test, and several checks depend on that order.
 */
#include "battle/engine/game_master.h"
#include "battle/model/card_combination_info.h"
#include "battle/model/cc_clonable.h"
#include "battle/model/dungeon_info.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/rules/monsters/monster_skill.h"
#include "battle/view/sequence_fixture.h"
#include "battle/view/sequences/result_screens.h"
#include "battle/view/widgets/monster_viewer.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "platform/widgets/widget.h"
#include "ui/framework/counters/count.h"

namespace {

// The title is what tells combinations apart for the view: two of type Double with different
// titles count as two, and a title already shown isn't shown again.
Ref<CardCombinationInfo> Combination(CardCombinationType type, double multiplier, const std::string& title) {
  const auto combination = New<CardCombinationInfo>(type, multiplier);
  combination->SetName(title);
  return combination;
}

}  // namespace

// Each row names a message and its seconds. The rows share one view and run in order, so a value
// set by an early one can be checked after the last.
TEST_F(SequenceTest, StageMessagesHoldTheBoardForTheirTimes) {
  struct Case {
    std::string what;
    Ref<GameMessage> message;
    float seconds;
  };
  const Ref<GameMessage> withChild = Message(MessageType::RuneSkill)->Set("Effect", "");
  // A rune skill alone takes 1.0 s, two halves. With this child the second half gives way to 0.3
  // s, which makes 0.8 s.
  withChild->Add(Message(MessageType::Wait)->Set("Time", 0.3f));
  const List<Case> cases{
      // Half a second, a second of banner and music, and half a second for the row.
      {"first stage", Message(MessageType::EnterStage, 0, 3)->Set("TotalMonCnt", 2), 2.0f},
      {"stage entered", Message(MessageType::StageEntered), 0.5f},
      {"stage clear without a moving background", Message(MessageType::OnStageClear), 0.02f},
      {"rune skill alone", Message(MessageType::RuneSkill)->Set("Effect", "Nothing,Here"), 1.0f},
      // Its child plays in place of the last half second.
      {"rune skill with a child", withChild, 0.8f},
      {"no more tricks", Message(MessageType::SetNoTrick), 0.2f},
  };
  for (const Case& c : cases) EXPECT_NEAR(Play(c.message), c.seconds, kTimeSlack) << c.what;
  // Set by the first row's TotalMonCnt; none of the later messages may change it.
  EXPECT_EQ(view->totalMonsterCntOnStage, 2) << "the row is laid out for the stage's monsters";
  EXPECT_TRUE(withChild->children.Empty()) << "a rune skill plays its children itself";
}

TEST_F(SequenceTest, TheActionIconComesFromTheSkillsAndHidesForAMonsterThatNeverAttacks) {
  const Handle<MonsterViewer> shown = Monster();
  // A clone, so that the turns set below don't alter the monster the view is showing until a
  // message brings them.
  const Ref<MonsterInfo> monster = Clone(shown->Monster());
  EXPECT_EQ(Play(Message(MessageType::UpdateMonsterAction)->Target(-5)), 0) << "a monster without a view is left out";

  monster->TurnToAtk = 2;
  // One turn is left of two, so the icon must appear in colour, not grey.
  monster->currentTurnToAtk = 1;
  const Ref<GameMessage> action = Message(MessageType::UpdateMonsterAction)->Target(monster->ID);
  action->Set("MonsterInfo", monster);
  Play(action);
  EXPECT_TRUE(shown->actionIcon->IsActive());
  EXPECT_FALSE(shown->actionIcon->gray) << "one turn to its attack";
  EXPECT_FALSE(shown->actionIcon->SpriteName().empty());

  // A waiting skill that shows no text hides it, whatever the icon.
  const auto quiet = New<MonsterSkill>();
  quiet->ActionIcon = "mobskill_icon07";
  quiet->ShowActionText = false;
  // Added to the same message, which keeps its MonsterInfo. The skill hides only the text; the
  // icon stays.
  action->Set("ActivatableSkills", List<Ref<MonsterSkill>>{quiet});
  Play(action);
  EXPECT_TRUE(shown->actionIcon->IsActive());
  EXPECT_FALSE(shown->actionText->IsActive());

  // The message refers to this same object, so the change reaches the view without another Set. A
  // TurnToAtk of 0 means the monster never attacks, which hides icon and text together.
  monster->TurnToAtk = 0;
  Play(action);
  EXPECT_FALSE(shown->actionIcon->IsActive());
  EXPECT_FALSE(shown->actionText->IsActive());
}

TEST_F(SequenceTest, EachModeEndsOnItsOwnResultScene) {
  // LegendArena shares Arena's scene, so the scene can't be had by adding "Result" to each mode.
  // For Snowfield it can, and of the three modes asked below it alone is generic.
  const List<std::pair<std::string, std::string>> scenes{{"Outpost", "OutpostResult"},
                                                         {"Arena", "ArenaResult"},
                                                         {"LegendArena", "ArenaResult"},
                                                         {"TrialTower", "TrialTowerResult"},
                                                         {"PvP", ""},
                                                         {"PvPArena", ""},
                                                         {"GuildBattlePvP", ""},
                                                         {"GuildBattleBossPvP", ""},
                                                         {"IntroBattle", ""},
                                                         {"Mine", ""},
                                                         {"Snowfield", "SnowfieldResult"}};
  for (const auto& [mod, scene] : scenes) EXPECT_EQ(BattleResults::SceneOf(mod), scene) << mod;
  EXPECT_TRUE(BattleResults::IsGeneric("Snowfield"));
  EXPECT_FALSE(BattleResults::IsGeneric("LegendArena"));
  EXPECT_FALSE(BattleResults::IsGeneric("Mine"));
}

TEST_F(SequenceTest, AnEndThatAScreenTookOverGoesOnlyToThatScreen) {
  List<std::string> ends;
  // While this callback is set, it receives the end of the battle in place of the hub. It writes
  // to a local list, so it may be called only while this test runs.
  view->overrideBattleEnd = [&](bool win, bool quit) { ends.Add(Format("{0} {1}", win, quit)); };
  const int heardBefore = hub->heard.Count();
  Play(Message(MessageType::BattleEnd, 2, 1));  // anything but 1 is a loss
  // The first number decides the win; neither 1 nor 3 as the second counts as quitting, so both
  // calls report False there.
  Play(Message(MessageType::BattleEnd, 1, 3));
  EXPECT_EQ(ends, (List<std::string>{"False False", "True False"}));
  EXPECT_EQ(hub->heard.Count(), heardBefore) << "no result screen opens";
}

TEST_F(SequenceTest, AToastGoesToTheHubWithItsHeightAndNoDuration) {
  Play(Message(MessageType::ShowToast)->Set("Message", "LABEL_STAGE"));
  // Needed before Last() is read below.
  ASSERT_FALSE(hub->heard.Empty());
  const List<std::string> words = Text::Split(hub->heard.Last(), " ");
  EXPECT_EQ(words.First(), "RequireToastMsg");
  // The height is the final word, so no duration follows it.
  EXPECT_EQ(words.Last(), "250") << hub->heard.Last();
  EXPECT_FALSE(Text::Contains(hub->heard.Last(), "LABEL_STAGE")) << "the text, not its key";
}

TEST_F(SequenceTest, NewCombinationsShowOneByOneAndLightTheEffectOfTheirTypes) {
  // The effect objects of the scene, under the names the sequence builds.
  const Handle<Node> root = Node::Create("Effects", view->GetNode());
  for (const std::string name : {"DoubleFlush", "DoubleDouble", "Straight"}) {
    const Handle<Node> effect = Node::Create(name, root);
    // Hidden at first, so an effect found active later must have been lit by the sequence.
    effect->SetActive(false);
    view->mapCombinationEff.Set(name, effect);
  }
  const Ref<CardCombinationInfo> pair = Combination(CardCombinationType::Double, 1.5, "Pair of knights");
  // Marks one pair as already shown. Of the four combinations sent below, three are then new: the
  // flush, the mages and the special.
  view->currentCombo = {pair};
  const Ref<GameMessage> message = Message(MessageType::NewCombination);
  message->Set("Combos", List<Ref<CardCombinationInfo>>{Combination(CardCombinationType::Flush, 2, "Flush"), pair,
                                                        Combination(CardCombinationType::Double, 1.3, "Pair of mages"),
                                                        Combination(CardCombinationType::Special, 1.2, "Special")});
  EXPECT_EQ(Play(message), 0) << "the display goes on by itself";
  EXPECT_DOUBLE_EQ(view->currentMultiplier, GameMaster::GetMultiplier({pair}))
      << "only the combination already shown counts at once";
  EXPECT_EQ(view->currentCombo.Count(), 4);
  ASSERT_TRUE(view->showCombi.IsRunning());
  // Three displays of 0.75 s take 2.25 s: at 2.1 s the routine is still running, at 2.4 s it has
  // ended.
  engine->StepFor(2.1f);
  EXPECT_TRUE(view->showCombi.IsRunning()) << "three new ones, 0.75 s each";
  engine->StepFor(0.3f);
  EXPECT_FALSE(view->showCombi.IsRunning());
  // The new ones only, in the order of their types; a special adds no name.
  EXPECT_TRUE(view->mapCombinationEff["DoubleFlush"]->IsActive());
  // With the display over, all four combinations count, where at the start only the old pair did.
  EXPECT_DOUBLE_EQ(view->currentMultiplier, GameMaster::GetMultiplier(view->currentCombo));

  // The same titles again: nothing new shows, and every effect object is hidden.
  Play(message);
  engine->StepFor(0.1f);
  EXPECT_FALSE(view->showCombi.IsRunning());
  EXPECT_FALSE(view->mapCombinationEff["DoubleFlush"]->IsActive());
}

TEST_F(SequenceTest, AStraightHoldsLongerAndStartsOverWhenTheFieldChangesAgain) {
  const List<Ref<CardCombinationInfo>> straight{Combination(CardCombinationType::Straight, 3, "Straight")};
  // Run directly, with nothing shown before: a straight takes 1.05 s against the 0.75 s of the
  // combinations above.
  EXPECT_NEAR(Time(view->ShowCombiEffect(straight, {})), 1.05f, kTimeSlack);

  const Ref<GameMessage> first = Message(MessageType::NewCombination)->Set("Combos", straight);
  Play(first);
  // Keeps hold of this particular display, since the view's own field may refer to a later one
  // after the next message.
  const RoutineHandle running = view->showCombi;
  engine->StepFor(0.3f);
  view->currentCombo.Clear();
  // Even a set with nothing to show must end the old display, which at 0.3 s of 1.05 s is far from
  // done.
  Play(Message(MessageType::NewCombination)->Set("Combos", List<Ref<CardCombinationInfo>>{}));
  engine->StepFor(FrameClock::kFixedStep);
  EXPECT_FALSE(running.IsRunning()) << "a new set of combinations stops the display of the last";
}

TEST_F(SequenceTest, AClearedStageWithAFrontPartMovesTheBackgroundOnAndCoversIt) {
  // This flag makes the difference: without a moving background the same message takes only 0.02 s
  // in the table above.
  view->existBGPart = true;
  view->oriBgPos = view->backGroundImg->GetNode()->LocalPosition();
  // Starts out fully clear, so the alpha of 1 at the end proves that the sequence covered the
  // background.
  view->bgBlocker->SetAlpha(0);
  const float seconds = Play(Message(MessageType::OnStageClear));
  EXPECT_NEAR(seconds, 0.4f + view->alphaDelay + view->alphaDuration + 0.01f, kTimeSlack);
  // The message may end before the background has arrived, so the positions are read only after a
  // further full MoveDuration.
  engine->StepFor(view->MoveDuration);
  const Vec3 background = view->backGroundImg->GetNode()->LocalPosition();
  EXPECT_NEAR(background.y, 60, 0.01f);
  EXPECT_NEAR(background.z, -100, 0.01f);
  EXPECT_EQ(view->backGroundPart01->GetNode()->LocalPosition(), Vec3(0, 80, 0));
  EXPECT_NEAR(view->bgBlocker->GetAlpha(), 1, 0.01f) << "the cover stays until the next stage";
}

TEST_F(SequenceTest, ManaFliesFromTheMonsterBeforeTheCardAndComesAtOnceWithoutAView) {
  // Stands for no ID given, unlike -5, which is an ID that has no view. The difference decides the
  // case: with -5 the card is ignored and the mana comes at once, with this value the card is
  // used.
  constexpr int kNone = std::numeric_limits<int>::min();
  const int card = IdOf(Card(0));
  const int monster = Monster()->Monster()->ID;
  struct Case {
    std::string what;
    int monsterID, cardID;
    float seconds;  // the ball is on its way when the routine ends
    bool atOnce;
  };
  const List<Case> cases{
      {"from nowhere", kNone, kNone, 0, true},
      {"from a monster without a view, though a card is named", -5, card, 0, true},
      {"from a card, after its creation effect", kNone, card, 0.5f, false},
      {"from a monster", monster, card, 0, false},
  };
  // Each case gets a new ID because mana of one message arrives only once, and a new amount so
  // that the value left by the case before can't pass for this one's.
  int id = 100;
  int mana = 1;
  for (const Case& c : cases) {
    const Ref<GameMessage> message = Message(MessageType::AddMana);
    message->ID = ++id;
    message->Set(RuleValue::MonID, c.monsterID)->Set("CardID", c.cardID);
    message->Set("CurrMana", ++mana)->Set("MaxMana", 20)->Set("TrickCnt", 1);
    EXPECT_NEAR(Play(message), c.seconds, kTimeSlack) << c.what;
    // Read as soon as the message ends: the bar has the new value already if no ball flies, and
    // still the old one if it does.
    EXPECT_EQ(view->userInfo->manaBar->getTargetValue() == mana, c.atOnce) << c.what;
    // Long enough for the ball to land, even after the card's creation effect.
    engine->StepFor(3);
    EXPECT_EQ(view->userInfo->manaBar->getTargetValue(), mana) << c.what << ": the mana arrives";
  }
}

TEST_F(SequenceTest, ModesOfOneBoardEnterAStageWithoutBannerOrMusic) {
  // The mode is changed on the battle's own status, so it is kept here and put back at the end.
  const std::string mod = master->battleStatus->Mod;
  for (const std::string one : {"Mine", "Rank", "PvP"}) {
    master->battleStatus->Mod = one;
    // Half a second before and half a second after the row is laid out; the second of the banner is left out.
    EXPECT_NEAR(Play(Message(MessageType::EnterStage, 1, 3)->Set("TotalMonCnt", 3)), 1.0f, kTimeSlack) << one;
    // The monsters are still counted and laid out in these modes; only the banner's second goes,
    // which leaves 1.0 s of the first stage's 2.0 s.
    EXPECT_EQ(view->totalMonsterCntOnStage, 3) << one;
  }
  master->battleStatus->Mod = mod;
}
