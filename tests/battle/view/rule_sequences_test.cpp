/*
 * Plays the routines that show a dungeon's or stage's rules on the battle screen and checks the
 * widgets, use counts and game time they leave behind. Most tests build a rule by hand, wrap a
 * clone of it in a message for the start, update or end of its life, and let the fixture find and
 * time the matching routine. Within a test the messages build on each other, because they share
 * one view: an end undoes what an earlier start put there. Drops, gauges and mine stones are
 * driven in the same way through plain messages. The last fixture instead puts rules into the
 * dealt battle, so that real moves produce the messages.
 */
#include "base/cloning.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/model/dungeon_info.h"
#include "battle/model/user_action.h"
#include "battle/rules/components/flow_components.h"
#include "battle/rules/monsters/monster_drop.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/rule_sequence_fixture.h"
#include "battle/view/widgets/battle_counters.h"
#include "battle/view/widgets/drop_item.h"
#include "battle/view/widgets/extra_component_icon.h"
#include "battle/view/widgets/homing_missile.h"
#include "battle/view/widgets/monster_viewer.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_table.h"
#include "dev/bots.h"
#include "platform/render/particle_system.h"
#include "platform/scene/clock.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/widget.h"
#include "ui/framework/counters/count.h"
#include "ui/widgets/optional_widgets.h"
#include "ui/widgets/results/reward_bar.h"

TEST_F(RuleSequenceTest, EachBuffRuleWritesItsValueInItsOwnFormat) {
  struct Case {
    ComponentType type;
    double value;
    std::string shown;
  };
  // The number format belongs to the rule's type, not to the value: 0.15 as an attack ratio reads
  // "15%", while 0.4 as IncreaseStat is rounded to a plain "0". The two truncated rows are chosen
  // so that other roundings would show: 7.9 would round to 8, and -3.7 would go to -4 if rounded
  // or floored.
  const List<Case> cases{
      {ComponentType::IncreaseAttackRatio, 0.15, "15%"},
      {ComponentType::IncreaseCriticalChance, 0.255, "26%"},  // halves away from zero
      {ComponentType::IncreaseAttackFixed, 120, "+120"},
      {ComponentType::IncreaseAttackFixed, -30, "-30"},
      {ComponentType::IncreaseStat, 0.4, "0"},
      {ComponentType::BaseMultiplier, 1.5, "150%"},
      {ComponentType::RepeatSkillActive, 2, "2"},
      {ComponentType::RepeatSkillActive, 1.5, "1.5"},
      // Fixed by their routine, whatever their names say.
      {ComponentType::IncreaseUseageSwapChance, 3, "+3"},
      {ComponentType::IncreaseStatCreateInBattle, 0.5, "50%"},
      // The whole number toward zero.
      {ComponentType::PoisonLand, 7.9, "7"},
      {ComponentType::ActivateMonDebuff, -3.7, "-3"},
      {ComponentType::RaiseDead, 0.25, "25%"},
  };
  // The icons are not ended between cases, so they gather in the row. A fresh id for each case,
  // from 101 to 113, makes Icon(id) return the icon just made, and 200 below stays clear of them.
  int id = 100;
  for (const Case& c : cases) {
    PlayRule(At(Rule(c.type, c.value, ++id), UpdateState::Start));
    const Handle<ExtraComponentIcon> icon = Icon(id);
    ASSERT_TRUE(icon) << EnumName(c.type);
    EXPECT_EQ(icon->LB_Value->GetText(), c.shown) << EnumName(c.type) << " " << c.value;
  }

  // The data may name a format of its own.
  const Ref<ExtraComponent> custom = Rule(ComponentType::IncreaseAttackFixed, 2.25, 200);
  // With one decimal, 2.25 lies exactly halfway between 2.2 and 2.3, so the expected "x2.3" also
  // pins halves going away from zero in a custom format. Without the override this type would
  // write a signed number, as in the +120 case.
  custom->Params.Set("IconValueFormat", "x{0:0.0}");
  PlayRule(At(custom, UpdateState::Start));
  EXPECT_EQ(Icon(200)->LB_Value->GetText(), "x2.3");
}

TEST_F(RuleSequenceTest, ABuffIconPulsesTheRowAndLastsFromStartToEnd) {
  const Handle<ExtraComponentIconController> row = view->extraComponentIconController;
  Ref<ExtraComponent> rule = Rule(ComponentType::IncreaseAttackRatio, 0.1);
  rule->Params.Set("IsDebuff", true);
  // The 0.3 s is only the pause that holds up the message loop. The row stays open beyond it,
  // which is why the checks below still find it open and closing needs a further step of the
  // clock.
  EXPECT_NEAR(PlayRule(At(rule, UpdateState::Start)), 0.3f, kTimeSlack);
  ASSERT_TRUE(Icon(900));
  EXPECT_TRUE(row->showAll) << "the row opens to show the new rule";
  EXPECT_TRUE(row->boxCollider->IsEnabled()) << "and still takes taps";
  EXPECT_EQ(Icon(900)->LB_Value->color, ViewColor::kWorse) << "a debuff's value is red";
  EXPECT_TRUE(Icon(900)->LB_Lifetime->IsActive());
  engine->StepFor(1);
  EXPECT_FALSE(row->showAll) << "a second later the row closes again";
  EXPECT_TRUE(row->boxCollider->IsEnabled());

  // The start message carried a clone, so changing the rule here does not reach the screen by
  // itself. The new life of 2 shows only once an update delivers another clone.
  rule->LifeTime = 2;
  EXPECT_NEAR(PlayRule(At(rule, UpdateState::Updated)), 0, kTimeSlack) << "an update takes no time";
  EXPECT_EQ(Icon(900)->LB_Lifetime->GetText(), "2");
  EXPECT_EQ(Icon(900)->LB_Value->GetText(), "10%") << "the value is set once, at the start";

  EXPECT_NEAR(PlayRule(At(rule, UpdateState::End)), 0.3f, kTimeSlack);
  EXPECT_FALSE(Icon(900));

  // Without an icon the start and end still take their pause; an eternal rule shows no turns.
  const Ref<ExtraComponent> bare = Rule(ComponentType::PoisonBoost, 0.2, 901);
  // Rule() gives each rule an icon name, so it has to be taken out again to get a rule without
  // one.
  bare->Params.Remove("BuffIcon");
  EXPECT_NEAR(PlayRule(At(bare, UpdateState::Start)), 0.3f, kTimeSlack);
  EXPECT_NEAR(PlayRule(At(bare, UpdateState::End)), 0.3f, kTimeSlack);
  EXPECT_FALSE(Icon(901));
  const Ref<ExtraComponent> eternal = Rule(ComponentType::GiveUserBuff, 0.2, 902);
  // The life is still the 4 that Rule() sets, so the turns are hidden because of this flag and not
  // because the count ran out. The update is played as well, since it is the step that rewrites
  // the turns of an ordinary rule.
  eternal->isEternal = true;
  PlayRule(At(eternal, UpdateState::Start));
  PlayRule(At(eternal, UpdateState::Updated));
  EXPECT_FALSE(Icon(902)->LB_Lifetime->IsActive());
}

// The view keeps one effect node per path together with a count of the rules using it. Here the
// count goes 1, 2 on the starts and 1, 0 on the ends, and only the step to 0 hides the node and
// lifts the dimming.
TEST_F(RuleSequenceTest, RulesSharingAFieldEffectShowOneUntilTheLastEnds) {
  const std::string path = "Fx/Sparkle";
  // Each call makes a new rule, so the end message for an id holds a different object from its
  // start message. The routines therefore have to pair the two through the path and the count, not
  // through the object.
  const auto raise = [&](int id) {
    const Ref<ExtraComponent> rule = Rule(ComponentType::RaiseDead, 0.5, id);
    rule->Params.Set("FieldEffect", path);
    return rule;
  };
  PlayRule(At(raise(1), UpdateState::Start));
  const Handle<Node> first = view->fieldEffs.GetOr(path);
  ASSERT_TRUE(first);
  PlayRule(At(raise(2), UpdateState::Start));
  EXPECT_EQ(view->fieldEffs.GetOr(path), first) << "the second rule shares the effect";
  EXPECT_EQ(view->fieldEffUsingCount.GetOr(path), 2);
  // The dimming fades on after the start routine has returned, so the clock must move before the
  // alpha is read. The same holds for the fade back to 0 further down.
  engine->StepFor(0.5f);
  EXPECT_NEAR(view->bgBlocker->GetAlpha(), 0.5f, 0.01f);

  PlayRule(At(raise(1), UpdateState::End));
  EXPECT_TRUE(first->IsActive()) << "one rule still uses it";
  PlayRule(At(raise(2), UpdateState::End));
  EXPECT_FALSE(first->IsActive());
  engine->StepFor(0.5f);
  EXPECT_NEAR(view->bgBlocker->GetAlpha(), 0, 0.01f) << "the dimming lifts with the last one";

  PlayRule(At(raise(3), UpdateState::Start));
  EXPECT_EQ(view->fieldEffUsingCount.GetOr(path), 1) << "a later rule starts the count afresh";
  EXPECT_TRUE(view->fieldEffs.GetOr(path)->IsActive()) << "with an effect of its own";

  // "none" in any case, or nothing, is no effect and no dimming; a missing resource only counts.
  for (const std::string none : {"NoNe", "", "Fx/NoSuchEffect"}) {
    // The same id can serve all three passes because each pass ends its rule before the next
    // begins. Playing both start and end also brings the count for the missing resource back from
    // 1 to 0, which is checked after the loop.
    const Ref<ExtraComponent> rule = Rule(ComponentType::ActivateMonDebuff, 1, 4);
    rule->Params.Set("FieldEffect", none);
    PlayRule(At(rule, UpdateState::Start));
    PlayRule(At(rule, UpdateState::End));
    EXPECT_FALSE(view->fieldEffs.GetOr(none)) << "'" << none << "'";
  }
  EXPECT_EQ(view->fieldEffUsingCount.GetOr("Fx/NoSuchEffect"), 0);
}

// The turn limit and the clear condition write to the same counter, so the order of these parts
// matters. Each step expects a number different from the one before (5, then 6, then 4), so that a
// text left over from an earlier step cannot pass for a new one, except where the count is meant
// to stand.
TEST_F(RuleSequenceTest, CountersShowWhatIsLeftAndTakeTheirTimes) {
  const Handle<TurnLimitUI> counter = view->TurnLimitUi;
  const Ref<ExtraComponent> limit = Rule(ComponentType::TurnLimitCounterNoDeadLose);
  limit->LifeTime = 5;
  EXPECT_NEAR(PlayRule(At(limit, UpdateState::Start)), 0, kTimeSlack);
  EXPECT_TRUE(counter->IsActive());
  EXPECT_EQ(counter->turnCnt->GetText(), "5");
  // The life is set to 0 so that an end routine which rewrote the counter would be caught: it
  // would show "0" in place of the "5" from the start.
  limit->LifeTime = 0;
  PlayRule(At(limit, UpdateState::End));
  EXPECT_TRUE(counter->IsActive()) << "the last count stays";
  EXPECT_EQ(counter->turnCnt->GetText(), "5");

  // This rule is not built by Rule(), so its type name has to be filled in by hand, and it has no
  // icon name. Its starting count comes from Value, not from a life in turns.
  const auto clear = New<ECClearStageCondition>();
  clear->Type = "ClearStageCondition";
  clear->Value = 6;
  clear->Condition = "KillMonsterCnt";
  EXPECT_NEAR(PlayRule(At(clear, UpdateState::Start)), 0, kTimeSlack);
  EXPECT_EQ(counter->turnCnt->GetText(), "6");
  // The remaining count travels on the message, beside the rule. The rule's own Value is still 6,
  // so a counter reading "4" can only have taken it from here.
  const Ref<GameMessage> fewer = At(clear, UpdateState::Updated)->Set("RemainMonCnt", 4);
  const float oneFrame = PlayRule(fewer);
  // Two bounds are used because a comparison near 0 would also accept a routine that does not wait
  // at all.
  EXPECT_GT(oneFrame, 0) << "an update waits one frame";
  EXPECT_LT(oneFrame, kTimeSlack);
  EXPECT_EQ(counter->turnCnt->GetText(), "4");
  // A card that lengthens the rule updates it without a count: no kill, so the count stands.
  const float lengthened = PlayRule(At(clear, UpdateState::Updated));
  EXPECT_GT(lengthened, 0);
  EXPECT_LT(lengthened, kTimeSlack);
  EXPECT_EQ(counter->turnCnt->GetText(), "4");
  PlayRule(At(clear, UpdateState::End));
  EXPECT_FALSE(counter->IsActive()) << "a cleared stage hides its counter";

  // The filter pauses on an update only when its message says 0.
  const Ref<ExtraComponent> filter = Rule(ComponentType::GasFilter);
  // The last argument of At becomes the message's first number. The rule is the same in both
  // calls, so that number alone decides between no pause and a full second.
  EXPECT_NEAR(PlayRule(At(filter, UpdateState::Updated, 1)), 0, kTimeSlack);
  EXPECT_NEAR(PlayRule(At(filter, UpdateState::Updated, 0)), 1, kTimeSlack);

  const Ref<ExtraComponent> score = Rule(ComponentType::Scorer);
  score->Params.Set("Background", "DungeonBar_11");
  EXPECT_NEAR(PlayRule(At(score, UpdateState::Start, 1234)), 0, kTimeSlack);
  EXPECT_TRUE(view->ScoreUi->IsActive());
}

// The three steps depend on one another: the gas must be showing before the filter can hide its
// damage and weak cloud, and the filter must have started before its end can bring them back. The
// filter borrows the turn counter for its own life of 3 and gives it up when it ends.
TEST_F(RuleSequenceTest, TheGasAndItsFilterTradePlaces) {
  const Ref<ExtraComponent> gas = Rule(ComponentType::Gas);
  EXPECT_NEAR(PlayRule(At(gas, UpdateState::Start)), 1.5f, kTimeSlack);
  EXPECT_TRUE(view->mineGas->IsActive());
  EXPECT_TRUE(view->mineGasWeak->IsActive());
  EXPECT_TRUE(view->gasDamageUi->IsActive());
  // The expected damage is read from the engine, because the rule made here carries no amount of
  // its own.
  EXPECT_EQ(view->gasDamageUi->turnCnt->GetText(), std::to_string(master->GetGasDamage()));

  const Ref<ExtraComponent> filter = Rule(ComponentType::GasFilter);
  filter->LifeTime = 3;
  EXPECT_NEAR(PlayRule(At(filter, UpdateState::Start)), 1.5f, kTimeSlack);
  EXPECT_FALSE(view->gasDamageUi->IsActive());
  EXPECT_FALSE(view->mineGasWeak->IsActive());
  EXPECT_TRUE(view->mineGasAborb->IsActive());
  EXPECT_EQ(view->TurnLimitUi->turnCnt->GetText(), "3");

  EXPECT_NEAR(PlayRule(At(filter, UpdateState::End)), 1.5f, kTimeSlack);
  EXPECT_TRUE(view->mineGasLeak->IsActive());
  EXPECT_TRUE(view->mineGasWeak->IsActive());
  EXPECT_FALSE(view->TurnLimitUi->IsActive());
  EXPECT_TRUE(view->gasDamageUi->IsActive()) << "the gas hurts again";
}

TEST_F(RuleSequenceTest, PoisonStopsOnlyWhenTheLastRuleEnds) {
  // The search includes inactive objects so that the particles are found before the first poison
  // rule has switched their parent on.
  const Handle<ParticleSystem> smoke = view->poisonLand->GetInChildren<ParticleSystem>(Search::WithInactive);
  ASSERT_TRUE(smoke);
  const Ref<ExtraComponent> one = Rule(ComponentType::PoisonLand, 3, 11);
  const Ref<ExtraComponent> two = Rule(ComponentType::PoisonLand, 5, 12);
  EXPECT_NEAR(PlayRule(At(one, UpdateState::Start)), 0.2f, kTimeSlack);
  PlayRule(At(two, UpdateState::Start));
  // The count goes 1, 2 with the two starts and 1, 0 with the two ends. Particles run while it is
  // above 0, so ending the first rule removes that rule's icon but must leave the smoke alone.
  EXPECT_EQ(view->poisonLandUseCount, 2);
  EXPECT_TRUE(view->poisonLand->IsActive());
  EXPECT_TRUE(smoke->IsEmitting());

  PlayRule(At(one, UpdateState::End));
  EXPECT_TRUE(smoke->IsEmitting()) << "one rule still poisons the land";
  EXPECT_FALSE(Icon(11));
  PlayRule(At(two, UpdateState::End));
  EXPECT_FALSE(smoke->IsEmitting());
  EXPECT_TRUE(view->poisonLand->IsActive()) << "the object stays, only its particles stop";
  EXPECT_EQ(view->poisonLandUseCount, 0);
}

TEST_F(RuleSequenceTest, TheStageRewardSitsAloneWhenThereAreNoCoinsForTheStage) {
  const Ref<BattleUser> player = master->User();
  // These lists belong to the engine's own player, and the fixture compares the battle with its
  // replay afterwards, so they must be put back at the end. The checks in between are EXPECTs,
  // which do not leave the function on failure and so cannot skip that step.
  const auto keptReserved = player->reservedRewards;
  const auto keptCoins = player->coinRewards;
  // Two stage rewards against one coin reward give three situations by zero-based stage: stage 0
  // has both, stage 1 has gold only, and stage 2 lies past the end of both lists. The bars' names
  // count from one, so stage 0 reads "Stage 1".
  player->reservedRewards = {New<GeneralReward>("Gold", 300, 0), New<GeneralReward>("Gold", 500, 0)};
  player->coinRewards = {New<GeneralReward>("ArenaCoin", 7, 0)};

  EXPECT_NEAR(PlayRule(At(Rule(ComponentType::StageRewardBox), UpdateState::Start, 0)), 0, kTimeSlack);
  EXPECT_TRUE(view->arenaStageReward->IsActive());
  {
    // Side by side, as far apart as a bar is wide, and neither over the other.
    const Handle<Node> stageBar = view->arenaStageReward->GetNode();
    const Handle<Node> coinBar = view->arenaCoinReward->GetNode();
    // Width() is the bar's size before scaling, while the positions are in the parent's units, so
    // the width is multiplied by the bar's scale before the two are compared.
    const float width = stageBar->Get<Widget>()->Width() * stageBar->LocalScale().x;
    EXPECT_FLOAT_EQ(stageBar->LocalPosition().x, -coinBar->LocalPosition().x);
    EXPECT_GE(coinBar->LocalPosition().x - stageBar->LocalPosition().x, width);
  }
  EXPECT_TRUE(view->arenaCoinReward->IsActive());
  EXPECT_EQ(view->arenaStageReward->GetName(), "Stage 1") << "the first stage, as the counter at the top counts it";
  EXPECT_EQ(view->arenaCoinReward->GetName(), "Stage 1");
  engine->StepFor(0.3f);
  Shot("stage-reward");

  // A list of coins shorter than the dungeon has none for its later stages.
  PlayRule(At(Rule(ComponentType::StageRewardBox), UpdateState::Start, 1));
  EXPECT_FLOAT_EQ(view->arenaStageReward->GetNode()->LocalPosition().x, 0);
  EXPECT_FALSE(view->arenaCoinReward->IsActive());
  EXPECT_EQ(view->arenaStageReward->GetName(), "Stage 2");

  // Nor a list of stage rewards for a stage past its end, when the board is laid out again.
  const Ref<ExtraComponent> late = Rule(ComponentType::StageRewardBox);
  // No message is involved on this path, so the stage is taken from the rule itself. Index 2 is
  // the first one past the two stage rewards.
  late->Param1 = 2;
  view->UpdateExtraComponent(late);
  EXPECT_TRUE(view->arenaStageReward->IsActive());
  EXPECT_FALSE(view->arenaCoinReward->IsActive());

  player->reservedRewards = keptReserved;
  player->coinRewards = keptCoins;
}

TEST_F(RuleSequenceTest, ARuleMessagePlaysItsRoutineAndThenItsChildren) {
  List<std::string> played;
  struct Recorder : Object, IGameMessageListener {
    List<std::string>* into = nullptr;
    void ListenMessage(const Ref<GameMessage>& message) override { into->Add(EnumName(message->Type)); }
  };
  const auto recorder = New<Recorder>();
  recorder->into = &played;
  view->messageListeners.Add(recorder);

  const Ref<GameMessage> start = At(Rule(ComponentType::RaiseDead, 0.3), UpdateState::Start);
  start->Add(Message(MessageType::Wait)->Set("Time", 0.2f));
  PlayDirectly(start);
  // The child comes first in this list: listeners hear of a message only after the children it
  // holds, so the order is not that in which the messages were entered.
  EXPECT_EQ(played, (List<std::string>{"Wait", "ExtraComponent"}));
  EXPECT_TRUE(Icon(900));
  // The recorder holds a plain pointer to the local list, while the view outlives this function.
  // It has to leave the listeners before the list goes out of scope, or a later message would
  // write through a dangling pointer.
  view->messageListeners.Remove(recorder);
}

// ---- Drops and gauges ----

TEST_F(RuleSequenceTest, ADropScattersOneObjectPerHeapOrUnit) {
  const Handle<MonsterViewer> monster = AnyMonster();
  ASSERT_TRUE(monster);
  MasterTable::Const()->NormalGoldPerDrop = 100;
  struct Case {
    std::string type;
    int value;
    int objects;
  };
  // Gold is split into whole heaps of 100, so 250 gives 2 and 99 gives none. Card pieces scatter
  // one object per unit, 3 for 3, while a rune drop of 7 shows a single object.
  const List<Case> cases{{"Gold", 250, 2}, {"Gold", 99, 0}, {"CardPiece", 3, 3}, {"Rune", 7, 1}};
  int id = 0;
  for (const Case& c : cases) {
    const auto item = New<DroppedItem>();
    item->ID = ++id;
    item->Reward = New<GeneralReward>(c.type, c.value, 0);
    EXPECT_NEAR(Play(Message(MessageType::ItemDrop)->Set("MonsterID", monster->Monster()->ID)->Set("Item", item)), 0,
                kTimeSlack);
    EXPECT_EQ(view->dropItemMap.GetOr(id).Count(), c.objects) << c.type << " " << c.value;
  }
  EXPECT_TRUE(view->bagBtn->IsActive()) << "even a drop too small to show fills the bag";

  // A heap of nothing shows nothing, and divides by nothing.
  MasterTable::Const()->NormalGoldPerDrop = 0;
  const auto gold = New<DroppedItem>();
  gold->ID = 50;
  gold->Reward = New<GeneralReward>("Gold", 500, 0);
  Play(Message(MessageType::ItemDrop)->Set("MonsterID", monster->Monster()->ID)->Set("Item", gold));
  // The drop is still entered in the map with an empty list, so a known drop that shows nothing
  // can be told apart from an id that was never dropped.
  EXPECT_TRUE(view->dropItemMap.Contains(50));
  EXPECT_TRUE(view->dropItemMap.GetOr(50).Empty());

  // The sweep sends the drops it knows to the bag and lets the others be.
  const Handle<DropItem> first = view->dropItemMap.GetOr(1).First();
  // Id 77 was never dropped, so the sweep must pass over it without failing. The 1.2 s do not
  // depend on how much is swept: the next test measures the same with an empty list.
  EXPECT_NEAR(Play(Message(MessageType::SweepItems)->Set("TakenIds", List<int>{1, 77})), 1.2f, kTimeSlack);
  EXPECT_TRUE(view->dropItemMap.Contains(1)) << "the lists stay after they are sent";
  // The swept object may already be gone when the sweep has ended, so an empty handle is accepted.
  // The target is checked only while the object still exists.
  EXPECT_TRUE(!first || first->missile->target == view->bagTarget);
}

TEST_F(RuleSequenceTest, TheBagShowsOnlyOnceSomethingIsTaken) {
  view->bagBtn->SetActive(false);
  EXPECT_NEAR(Play(Message(MessageType::SweepItems)->Set("TakenIds", List<int>{})), 1.2f, kTimeSlack);
  EXPECT_FALSE(view->bagBtn->IsActive());
  Play(Message(MessageType::TakenItemChange)->Set("TakenItems", List<Ref<DroppedItem>>{}));
  EXPECT_FALSE(view->bagBtn->IsActive());
  const auto taken = New<DroppedItem>();
  taken->Reward = New<GeneralReward>("Gold", 10, 0);
  EXPECT_NEAR(Play(Message(MessageType::TakenItemChange)->Set("TakenItems", List<Ref<DroppedItem>>{taken})), 0,
              kTimeSlack);
  EXPECT_TRUE(view->bagBtn->IsActive());
}

TEST_F(RuleSequenceTest, AMonstersExtraGaugeShowsAndFills) {
  const Handle<MonsterViewer> monster = AnyMonster();
  ASSERT_TRUE(monster && monster->damageGauge);
  const int id = monster->Monster()->ID;
  // Showing the gauge and filling it are separate messages, so each is checked for its own effect.
  // Neither holds up the loop.
  EXPECT_NEAR(Play(Message(MessageType::SetActiveExtraGauge)->Target(id)->Set("Active", true)), 0, kTimeSlack);
  EXPECT_TRUE(monster->damageGauge->IsActive());
  EXPECT_NEAR(
      Play(Message(MessageType::UpdateExtraGauge)->Target(id)->Set("Curr", int64_t{30})->Set("Max", int64_t{120})), 0,
      kTimeSlack);
  EXPECT_EQ(monster->currentDamageGaugeValue, 30);
  EXPECT_EQ(monster->Monster()->oriDamageGaugeValue, 120);
  EXPECT_NE(monster->Monster(), EngineMonster(id)) << "the view's copy changes, never the engine's";
  Play(Message(MessageType::SetActiveExtraGauge)->Target(id)->Set("Active", false));
  EXPECT_FALSE(monster->damageGauge->IsActive());

  // The mine's monsters grow stronger: a new copy, no pause when none changed.
  EXPECT_NEAR(Play(Message(MessageType::StatUpForMine)->Set("ChangeMonsters", List<Ref<MonsterInfo>>{})), 0,
              kTimeSlack);
  // The view's monster is cloned before its HP is raised, so the gauge cannot move until the
  // message delivers the stronger copy.
  const Ref<MonsterInfo> stronger = Clone(monster->Monster());
  stronger->CurrentHP += 50;
  EXPECT_NEAR(Play(Message(MessageType::StatUpForMine)
                       ->Set("ChangeMonsters", List<Ref<MonsterInfo>>{stronger})
                       ->Set("Particle", "Fx/Rise")),
              0.75f, kTimeSlack);
  EXPECT_EQ(monster->currentHP, stronger->CurrentHP);
  // The test has shown a monster the engine does not have; put the engine's back.
  monster->SetMonsterInfo(Clone(EngineMonster(id)));
  monster->UpdateInfo(true);
}

// With VORENDAL_SHOTS set: a strip of a stage under poison whose monster drops gold that the bag then sweeps up.
TEST_F(RuleSequenceTest, AStripOfPoisonAndDropsGoingIntoTheBag) {
  const Handle<MonsterViewer> monster = AnyMonster();
  ASSERT_TRUE(monster);
  MasterTable::Const()->NormalGoldPerDrop = 20;
  const Ref<ExtraComponent> poison = Rule(ComponentType::PoisonLand, 35, 31);
  const Ref<ExtraComponent> raise = Rule(ComponentType::RaiseDead, 0.5, 32);
  raise->Params.Set("FieldEffect", "Fx/Rays");
  poison->Params.Set("BuffIcon", "MasterSkillIcon51");
  raise->Params.Set("BuffIcon", "MasterSkillIcon54");
  // The poison is started without waiting for its end, because PlayRule would step the clock until
  // the routine was over. This way both rules come in together in the first picture.
  view->StartRoutine(((*view).*GameView::FindRoutine(ComponentType::PoisonLand))(At(poison, UpdateState::Start)));
  PlayRule(At(raise, UpdateState::Start));
  engine->StepFor(0.3f);
  Shot("rules-1-start");

  const auto item = New<DroppedItem>();
  item->ID = 1;
  item->Reward = New<GeneralReward>("Gold", 120, 0);
  Play(Message(MessageType::ItemDrop)->Set("MonsterID", monster->Monster()->ID)->Set("Item", item));
  engine->StepFor(0.35f);
  Shot("rules-2-drop");
  engine->StepFor(0.8f);
  Shot("rules-3-landed");
  const GameView::MessageRoutine sweep = GameView::FindRoutine(MessageType::SweepItems);
  // Calling through a null member pointer is undefined, so an empty routine is started if none is
  // found. The sweep runs unattended, letting 0.45 s catch it midway; the further 1.2 s carry the
  // clock past its full length of 1.2 s.
  view->StartRoutine(
      sweep == nullptr ? Routine() : ((*view).*sweep)(Message(MessageType::SweepItems)->Set("TakenIds", List<int>{1})));
  engine->StepFor(0.45f);
  Shot("rules-4-sweep");
  engine->StepFor(1.2f);
  Shot("rules-5-swept");
  // Gold of 120 in heaps of 20 makes 6 objects. The count can still be taken after the sweep
  // because the list outlasts the objects sent to the bag.
  EXPECT_EQ(view->dropItemMap.GetOr(1).Count(), 6);
}

// ---- A battle with rules of its own ----

// The first campaign battle, dealt with a turn limit, a stat boost and poison land, so that the engine itself makes
// the rule messages that the screen plays.
class RuleBattleTest : public GameViewTest {
 protected:
  RuleBattleTest()
      : GameViewTest(7, 5, [](const Ref<BattleSnapShot>& dealt) {
          // Adds one rule to the snapshot that the battle is dealt from and returns it, so that
          // the caller can still set flags such as isEternal. An empty icon name leaves BuffIcon
          // unset, which is why the turn limit gets no place in the icon row.
          const auto add = [&](ComponentType type, double param2, int lifeTime, const std::string& icon) {
            const auto rule = ExtraComponent::CreateExtraComponent(dealt, type, 0, param2, lifeTime);
            if (!icon.empty()) rule->Params.Set("BuffIcon", icon);
            dealt->DungeonInfo->ExtraComponents.Add(rule);
            return rule;
          };
          add(ComponentType::TurnLimitCounter, 0, 60, "");
          add(ComponentType::IncreaseAttackRatio, 0.2, 99999, "MasterSkillIcon59")->isEternal = true;
          add(ComponentType::PoisonLand, 5, 8, "MasterSkillIcon51");
        }) {}

  // Reads the rule from the engine's current state, not from a copy on the screen. First() is
  // unambiguous here because the constructor adds one rule of each type.
  Ref<ExtraComponent> Live(ComponentType type) {
    return ComponentsOfType(master->battleStatus->DungeonInfo->ExtraComponents, type).First();
  }
};

TEST_F(RuleBattleTest, TheRulesOfABattleShowAndCountDownAsItIsPlayed) {
  const Handle<ExtraComponentIconController> row = view->extraComponentIconController;
  const Ref<ExtraComponent> boost = Live(ComponentType::IncreaseAttackRatio);
  const Ref<ExtraComponent> poison = Live(ComponentType::PoisonLand);
  ASSERT_TRUE(boost && poison);
  EXPECT_TRUE(view->TurnLimitUi->IsActive());
  EXPECT_EQ(view->TurnLimitUi->turnCnt->GetText(), "60");
  EXPECT_EQ(row->GetIconCount(), 2);
  EXPECT_TRUE(view->poisonLand->IsActive());
  Shot("rule-battle-start");

  for (int turn = 0; turn < 3 && !master->battleStatus->IsOver; ++turn) {
    const Ref<UserAction> move = BestCombinationBot(*master->battleStatus);
    ASSERT_TRUE(move);
    Act(move->Action, move->Param1, move->Param2);
  }
  const Ref<ExtraComponent> limit = Live(ComponentType::TurnLimitCounter);
  EXPECT_LT(limit->LifeTime, 60) << "the engine has counted turns";
  // The text is compared with the engine's own count and not with a fixed number, so the check
  // does not depend on which moves the bot picks.
  EXPECT_EQ(view->TurnLimitUi->turnCnt->GetText(), std::to_string(limit->LifeTime));
  for (const Handle<ExtraComponentIcon>& icon : row->iconList) {
    if (icon->ID == poison->IDInBattle) EXPECT_EQ(icon->LB_Lifetime->GetText(), std::to_string(poison->LifeTime));
    if (icon->ID == boost->IDInBattle) EXPECT_FALSE(icon->LB_Lifetime->IsActive()) << "an eternal rule counts nothing";
  }

  // The cap stops a battle that would not finish from looping on, and the check after the loop
  // then reports it. Requiring an idle screen after each move makes sure that the messages of one
  // turn are played out before the next action.
  for (int turn = 0; turn < 60 && !master->battleStatus->IsOver; ++turn) {
    const Ref<UserAction> move = BestCombinationBot(*master->battleStatus);
    ASSERT_TRUE(move);
    Act(move->Action, move->Param1, move->Param2);
    ASSERT_TRUE(IsIdle()) << "turn " << turn;
  }
  EXPECT_TRUE(master->battleStatus->IsOver);
}

TEST_F(RuleSequenceTest, AMineStoneStandsInTheRowAndAChargeOrAWeightShowsAtOnce) {
  // A stone enters the row; it pauses only when something follows it.
  const Ref<MonsterInfo> stone = Clone(master->UntreatedMonsters().First());
  // The view keeps its monsters by ID, so the clone needs one that the stage does not use;
  // otherwise it would collide with the monster it was copied from.
  stone->ID = 7001;
  EXPECT_NEAR(Play(Message(MessageType::MineStoneStart)->Set("MonsterInfo", stone)), 0, kTimeSlack);
  const Handle<MonsterViewer> shown = view->monsterMap.GetOr(7001);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->GetNode()->Parent(), view->monsterPos);
  EXPECT_EQ(shown->GetNode()->LocalPosition(), (Vec3{0, 0, 0}));
  const Ref<MonsterInfo> second = Clone(stone);
  second->ID = 7002;
  const Ref<GameMessage> followed = Message(MessageType::MineStoneStart)->Set("MonsterInfo", second);
  followed->Add(Message(MessageType::General));
  EXPECT_NEAR(Play(followed), 1, kTimeSlack);

  // A boss's charge gauge fills at once, also when an earlier one was broken, and a hit counts down from it.
  const Handle<MonsterViewer> boss = AnyMonster();
  // A value of 0 stands for a gauge that has already been broken, so the 40 below must come from
  // the message and not from what was left before.
  boss->currentDamageGaugeValue = 0;
  EXPECT_NEAR(Play(Message(MessageType::StartDamageGauge)
                       ->Set(RuleValue::MonID, boss->Monster()->ID)
                       ->Set("CurValue", int64_t{40})
                       ->Set("MaxValue", int64_t{80})),
              0, kTimeSlack);
  EXPECT_TRUE(boss->damageGauge->IsActive());
  EXPECT_EQ(boss->currentDamageGaugeValue, 40);
  // The routine is started but the clock is not moved, so 40 - 10 = 30 must already hold when
  // StartRoutine returns. The gauge is thus lowered before the routine's first wait.
  boss->StartRoutine(boss->OnDamaged(10, -1, "damage", false, true));
  EXPECT_EQ(boss->currentDamageGaugeValue, 30);

  // A snowman's gain floats over it and its name takes the new weight.
  const Ref<CardInfoInBattle> snowman = master->User()->cardinfos[0];
  const Ref<CardInfoInBattle> heavier = Clone(snowman);
  EXPECT_NEAR(Play(Message(MessageType::GainSnowmanWeight, 0, 3)->Card(snowman->ID)->Set("CardInfoInBattle", heavier)),
              0.2f, kTimeSlack);
  // The stones are the test's own: the engine has none.
  for (const int id : {7001, 7002}) {
    // The node is reached through the map, so it must be destroyed before its entry is removed.
    // Dropping the entry alone would leave the stone standing in the row.
    Destroy(view->monsterMap.GetOr(id)->GetNode());
    view->monsterMap.Remove(id);
  }
}
