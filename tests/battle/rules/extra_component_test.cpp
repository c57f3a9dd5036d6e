/*
 * Checks the dungeon's and stage's extra components, the rules that run beside cards and monsters.
 * The fixture turns a quoted field list into a template, makes a live component from it, puts that
 * in the dungeon's list and starts it. A test then drives it through the engine by ending a turn
 * or reporting a monster's attack, or calls the component directly. Effects are read back from the
 * battle and from the message `out`, usually as path=value checks. Components assigned straight to
 * a stage skip Add and are therefore not started by the fixture.
 */
#include "battle/rules/components/component_family.h"
#include "battle/rules/rules_fixture.h"
#include "core/util.h"

namespace {

class ExtraComponentTest : public RulesTest {
 protected:
  // The text is pasted right after the 'Type' key, so it must begin with the type's value:
  // "'Gas','Param1':0.5" becomes "'Type':'Gas','Param1':0.5". CardID is set last and so is 1
  // whatever the fields say, which is why the counter rule below acts for card 1.
  static Ref<ExtraComponent> Template(const std::string& fields) {
    const auto origin = Fill(New<ExtraComponent>(), "'Type':" + fields);
    origin->Params.Set("CardID", 1);
    return origin;
  }

  // Adds and starts the component of that type and fields.
  Ref<ExtraComponent> Add(const std::string& fields) {
    const auto component = ExtraComponent::CreateExtraComponent(battle, Template(fields));
    battle->DungeonInfo->ExtraComponents.Add(component);
    // The start message is kept apart from `out`, so a check that `out` is empty concerns only
    // what happens after the start.
    started = component->OnStart(*engine);
    return component;
  }

  // Only the after-monster timing is passed on, so a rule whose ActTiming is BeforeMonsterTurn
  // stays idle here.
  void EndTurn() { engine->ExtraComponentProceedTurn(out, "AfterMonsterTurn"); }

  // `out` is both the event that the rules read and the message that the tests inspect afterwards.
  // The attacker is m2, and "Struck" must match a rule's EventTiming for the rule to answer.
  void MonsterAttacks() {
    out->Type = MessageType::MonsterAttack;
    engine->OnUserEvent(out->Set(RuleValue::MonID, m[2]->ID), "Struck");
  }

  Ref<GameMessage> started;
};

TEST_F(ExtraComponentTest, EveryTypeIsMadeUnderItsOwnName) {
  const std::string params =
      "'Params':{'EventTiming':'','CreateCardID':0,'SetStat':'','CreateParticle':'','CreateCardGoTo':'',"
      "'CardGoToAfterEnd':'','BuffType':'','ActiveTimingList':'','IncreaseStat':'','IncreaseType':'Ratio'}";
  // Walking the enum covers a new type without naming it here. One parameter set serves them all,
  // so a type that can't be made without some further key needs that key added above. The clone
  // shows that a copy keeps the kind.
  for (const ComponentType type : EnumValues<ComponentType>()) {
    const auto component = ExtraComponent::CreateExtraComponent(battle, Template("'" + EnumName(type) + "'," + params));
    EXPECT_EQ(Clone(component)->GetCompoType(), type);
  }
  // Without its parameters this type is an error, not a rule that quietly does nothing.
  EXPECT_THROW(Add("'RaiseDead'"), Error);
}

// The kind is kept from the last read: a name changed in place, in a copy or the same buffer, is read anew.
TEST_F(ExtraComponentTest, TheKindFollowsTheNameAsItChanges) {
  ExtraComponent component(ComponentType::IncreaseAttackRatio);
  EXPECT_EQ(component.GetCompoType(), ComponentType::IncreaseAttackRatio);
  // A cache keyed on address and length alone would still answer IncreaseAttackRatio after this
  // assignment.
  component.Type = "IncreaseAttackFixed";  // the same length, in the same buffer
  EXPECT_EQ(component.GetCompoType(), ComponentType::IncreaseAttackFixed);
  ExtraComponent copy = component;
  copy.Type = "Gas";
  EXPECT_EQ(copy.GetCompoType(), ComponentType::Gas);
  EXPECT_EQ(component.GetCompoType(), ComponentType::IncreaseAttackFixed);
  // An unknown name and an empty one both read as Null and don't throw.
  component.Type = "NoSuchRule";
  EXPECT_EQ(component.GetCompoType(), ComponentType::Null);
  component.Type.clear();
  EXPECT_EQ(component.GetCompoType(), ComponentType::Null);

  const List<Ref<ExtraComponent>> rules{New<ExtraComponent>(ComponentType::PoisonBoost),
                                        New<ExtraComponent>(ComponentType::Gas),
                                        New<ExtraComponent>(ComponentType::PoisonBoost)};
  // Quarters and halves are exact in binary, so the sums can be compared with EXPECT_EQ: 0.25 +
  // 0.5 = 0.75, and 4.75 once the middle rule joins.
  rules[0]->Param2 = 0.25;
  rules[1]->Param2 = 4;
  rules[2]->Param2 = 0.5;
  EXPECT_EQ(SumParam2(rules, ComponentType::PoisonBoost), 0.75);
  EXPECT_EQ(ComponentsOfType(rules, ComponentType::PoisonBoost), (List{rules[0], rules[2]}));
  EXPECT_TRUE(HasComponent(rules, ComponentType::Gas));
  // Renaming an element inside the list must move it from one kind to the other for the sum, the
  // filter and the presence test alike, with list order kept.
  rules[1]->Type = "PoisonBoost";
  EXPECT_EQ(SumParam2(rules, ComponentType::PoisonBoost), 4.75);
  EXPECT_EQ(SumParam2(rules, ComponentType::Gas), 0);
  EXPECT_EQ(ComponentsOfType(rules, ComponentType::PoisonBoost), (List{rules[0], rules[1], rules[2]}));
  EXPECT_FALSE(HasComponent(rules, ComponentType::Gas));
  EXPECT_TRUE(ComponentsOfType(rules, ComponentType::Gas).Empty());
}

TEST_F(ExtraComponentTest, ASkillSetsLifetimeAndAmount) {
  const auto skill = New<Skill>();
  skill->Param1 = 3.7;
  skill->Param2 = 0.5;
  skill->Param1Mod = skill->Param2Mod = "Done";
  skill->CasterCardID = 2;
  skill->masterSkillID = 8;
  // With empty Params the lifetime comes from the skill's Param1, 3.7 cut to 3, and the template's
  // Param1 of 1 stays. The second set swaps this: the lifetime stays 9 and Param1 becomes 3.7.
  for (const char* params : {"{}", "{'OverrideParam1':true,'LifeTimeUseParam1':false}"}) {
    skill->ExtraComponent = Template("'PoisonBoost','Param1':1,'LifeTime':9,'Params':" + std::string(params));
    battle->DungeonInfo->ExtraComponents.Add(ExtraComponent::CreateExtraComponent(battle, skill));
  }
  // Each prefix starts with a space because the checks are joined into one space-separated text.
  const std::string first = " dungeon.ExtraComponents.0.", second = " dungeon.ExtraComponents.1.";
  Expect(first + "LifeTime=3" + first + "Param1=1" + first + "Param2=0.5" + first + "SkillID=8");
  Expect(second + "LifeTime=9" + second + "Param1=3.7" + second + "Params.CardID=2");
  // The component got the caster's CardID 2 while the template keeps 1, so the parameters must be
  // copied and not shared.
  EXPECT_EQ(skill->ExtraComponent->Params["CardID"], Value(1));
}

TEST_F(ExtraComponentTest, WhatATurnDoes) {
  // Gas takes its share of initHP: 1001 x 0.5 = 500.5 counts as 501 and leaves 499 of 1000.
  // AllEnemyDamageOnTime waits for its last turn, whereas DamageAll strikes with two turns left. A
  // turn limit kills the player even when eternal, but not once every monster is treated.
  // RetreatAll stays in the list with no turns left.
  RunCases<Case>(
      {
          {"'Scorer','LifeTime':1", "",
           "out.0.ExtraComponent.State=Updated out.1.ExtraComponent.State=End dungeon.ExtraComponents.Count=0"},
          {"'Scorer','LifeTime':1,'isEternal':true", "", "out=ExtraComponent dungeon.ExtraComponents.0.LifeTime=1"},
          {"'Scorer','LifeTime':1,'ActTiming':'BeforeMonsterTurn'", "", "out="},
          {"'Gas','Param1':0.5", "user.initHP=1001", "user.currentHP=499 out=UserEventDamaged"},
          {"'TurnLimitCounter','LifeTime':2", "", "user.currentHP=1000"},
          {"'TurnLimitCounter','LifeTime':1,'isEternal':true", "", "user.currentHP=0"},
          {"'TurnLimitCounter','LifeTime':1", "m0.treated=true m1.treated=true m2.treated=true", "user.currentHP=1000"},
          {"'TurnLimitCounterNoDead','LifeTime':1", "", "battle.IsOver=True battle.Clear=True"},
          {"'TurnLimitCounterNoDead','LifeTime':1", "user.Dead=true", "battle.IsOver=False"},
          {"'TurnLimitCounterNoDeadLose','LifeTime':1", "", "battle.IsOver=True battle.Clear=False"},
          {"'RetreatAll','LifeTime':1", "", "dungeon.ExtraComponents.0.LifeTime=0"},
          {"'AllEnemyDamageOnTime','LifeTime':2,'Param2':50,'Params':{'AttackAtb':'Water'}", "", "m0.CurrentHP=1000"},
          {"'AllEnemyDamageOnTime','LifeTime':1,'Param2':50,'Params':{'AttackAtb':'Water'}", "m1.treated=true",
           "m0.CurrentHP=900 out.0.Targets=[20,22]"},
          {"'DamageAll','LifeTime':2,'Param2':50,'Params':{'AttackAtb':'Fire'}", "", "m2.CurrentHP=950"},
          {"'FullMoon','LifeTime':1", "", "out.1=ClearFieldSlotEffects"},
          {"'ClearStageCondition','LifeTime':1", "", "out="},
      },
      [&](const Case& each) {
        Add(each.what);
        EndTurn();
      });
}

TEST_F(ExtraComponentTest, AFilterHoldsTheGasOffWhileItLasts) {
  Add("'Gas','Param1':0.1");
  // The gas belongs to the dungeon and the filter to the stage, so the two lists have to be
  // weighed together. The filter lasts two of the three turns, and the one unfiltered turn costs
  // 1000 x 0.1 = 100.
  engine->CurrentStage()->ExtraComponents = {
      ExtraComponent::CreateExtraComponent(battle, ComponentType::GasFilter, 0, 0, 2)};
  for (int turn = 0; turn < 3; ++turn) EndTurn();
  Expect("user.currentHP=900");
}

TEST_F(ExtraComponentTest, OutsideTheStagesOnlyTheDungeonsGasCounts) {
  Add("'Gas','Param1':0.1");
  EXPECT_EQ(engine->GetGasDamage(), 100);
  // Neither -1 nor Count() is an index into Stages, so the gas must be worked out without touching
  // a stage.
  battle->DungeonInfo->currentStage = -1;
  EXPECT_EQ(engine->GetGasDamage(), 100) << "the dungeon's own gas, before any stage";
  battle->DungeonInfo->currentStage = battle->DungeonInfo->Stages.Count();
  EXPECT_EQ(engine->GetGasDamage(), 100) << "and past the last";
}

TEST_F(ExtraComponentTest, RetreatWinsAndRewardBoxesPay) {
  // OnEnd and OnStageClear are called directly and their messages added in this order, which is
  // what makes them out.0 and out.1 below.
  out->Add(Add("'RetreatAll'")->OnEnd(*engine, "AfterMonsterTurn"));
  out->Add(Add("'StageRewardBox','Params':{'RewardType':'Gold','RewardValue':30}")->OnStageClear(*engine));
  Expect("out.0=RetreatAllMonster,BattleEnd battle.Clear=True");
  Expect("battle.takenItems.0.Reward.RewardType=Gold out.1.TakenItems.0.Reward.RewardValue=30");
}

TEST_F(ExtraComponentTest, AKillCountClearsTheStage) {
  engine->CurrentStage()->ExtraComponents = {ExtraComponent::CreateExtraComponent(
      battle, Template("'ClearStageCondition','Params':{'Condition':'KillMonsterCnt','Value':1}"))};
  m[0]->treated = true;  // left without dying
  EXPECT_FALSE(engine->CurrentStage()->IsClear());
  // The hit equals m1's full 1000 hit points. That single death meets the count, and m2 is sent
  // away although nothing struck it; m0, treated earlier, did not count.
  Hit(m[1], 1000);
  EXPECT_TRUE(engine->CurrentStage()->IsClear());
  Expect("m2.treated=True out.0.0=ExtraComponent,RetreatAllMonster out.0.0.0.RemainMonCnt=0");
}

TEST_F(ExtraComponentTest, CandidatesTurnAPageWithEachRedraw) {
  const auto offer = Add("'CardCandidate','Param1':1,'Param2':1,'IntParams':[0,0,0,1,1]");
  offer->GetUpdateMessage(*engine);
  EXPECT_EQ(offer->OfferedCards().Select(&CardInfoInBattle::MasterCardID), (List{0, 0, 0}));
  // With Param1 at 1 the update kept the first page of three ids. At 0 the next update shows the
  // two left over, so the last page may be short.
  offer->Param1 = 0;
  offer->GetUpdateMessage(*engine);
  EXPECT_EQ(offer->OfferedCards().Select(&CardInfoInBattle::MasterCardID), (List{1, 1}));
}

TEST_F(ExtraComponentTest, TheDeadAreRaisedAsCards) {
  Add("'RaiseDead','Param1':2,'Param2':0.255,'Params':{'EventTiming':'OnMonsterDie','CreateCardID':1,"
      "'SetStat':'Atk','CreateParticle':'None','CreateCardGoTo':'ToDeck'}");
  // This rule must be in place before the death, since it raises the cards as they are made. The
  // attack is 100 x 0.255 = 25.5, cut to 25, plus 3 = 28.
  Add("'IncreaseStatCreateInBattle','Param2':3,'Params':{'IncreaseStat':'Atk','IncreaseType':'Fixed'}");
  Hit(m[0], 1000);
  Expect("battle.deck.Count=5 c10001.AtkOrigin=28 out.0.0=CreateCardReady out.0.0.0.1.Delay=0.5");
}

TEST_F(ExtraComponentTest, ACounteringCardLeavesPlayStrikesTheAttackerAndReturns) {
  for (const std::string effect : {"", "slash"}) {
    Reset();
    const auto counter =
        Add("'CounterAtk','Param2':70,'Params':{'EventTiming':'Struck','CardGoToAfterEnd':'ToDeck',"
            "'HidePivot':'a','UnhidePivot':'b','AtkEff':'" +
            effect + "'}");
    EXPECT_TRUE(started->Find(MessageType::HideCard));
    // The attacker m2 loses the 70, not the first monster, and no target is left selected. Card 1
    // has left its field slot, which shows as -99.
    MonsterAttacks();
    Expect("m2.CurrentHP=930 m0.CurrentHP=1000 battle.field=[-99,2,3] battle.firstTargetID=-1");
    EXPECT_EQ(counter->OnEnd(*engine, "")->Find(MessageType::UnhideCard)->children[0]->Type, MessageType::Recycle);
    // The card goes back once; a second end yields no message.
    EXPECT_FALSE(counter->OnEnd(*engine, ""));
  }
}

TEST_F(ExtraComponentTest, ADebuffRuleTakesBackOnlyItsOwnDebuffs) {
  // This poison of value 1 was there before the rule and must survive it. The rule's own poison of
  // 20 lands behind it, at index 1.
  GiveDebuff(m[0], DebuffType::Poison, 9, 1);
  const auto rule = Add("'ActivateMonDebuff','LifeTime':5,'Param2':20,'Params':{'DebuffType':'Poison'}");
  Expect("m0.debuffs.1.value=20 m2.debuffs.0.lifeTime=5");
  rule->OnEnd(*engine, "");
  Expect("m0.debuffs.Count=1 m0.debuffs.0.value=1 m2.debuffs.Count=0");
}

TEST_F(ExtraComponentTest, BuffsAreScaledByTheirModifier) {
  RunCases<Case>(
      {
          {"''", "", "user.userBuffList.0.value=10 user.userBuffList.0.lifeTime=2"},
          {"'REMAINING_HP_RATIO'", "user.currentHP=250", "user.userBuffList.0.value=2.5"},
          {"'REMAINING_HP_RATIO_INV','Param2Max':0.5", "user.currentHP=250", "user.userBuffList.0.value=5"},
          {"'TOTAL_POISON'", "", "user.userBuffList.0.value=70"},
          {"'POISON_DAMAGE'", "", "user.userBuffList.Count=0"},
      },
      [&](const Case& each) {
        GiveDebuff(m[0], DebuffType::Poison, 1, 7);
        // The case text follows 'Param2Mod' and may bring more keys, such as Param2Max. At 250 of
        // 1000 hit points the ratio gives 10 x 0.25 = 2.5; the inverse, 0.75, is capped at 0.5 and
        // gives 5. The poison of 7 gives 70.
        Add("'GiveUserBuff','Param1':2,'Param2':10,'Params':{'EventTiming':'Struck','BuffType':'IncreaseAttack',"
            "'Param2Mod':" +
            std::string(each.what) + "}");
        MonsterAttacks();
      });
}

TEST_F(ExtraComponentTest, StatRaises) {
  const auto byTier = Add("'IncreaseStat','Param2':0.25,'Params':{'IncreaseStat':'AtkRcv','IncreaseType':'Ratio',"
                          "'TierCondition':'3','TierConditionSign':'GE'}")
                          .As<ECIncreaseStat>();
  Arrange("c1.Tier=3 c2.Tier=2");
  // Tier 3 meets the condition, so 200 x 0.25 = 50; tier 2 gets nothing.
  EXPECT_EQ(byTier->GetIncreaseValue(engine->GetBCB(1), "Rcv", 200), 50);
  EXPECT_EQ(byTier->GetIncreaseValue(engine->GetBCB(2), "Atk", 200), 0);

  const auto growing = Add("'OnEventIncreaseStat','Param2':4,'Params':{'IncreaseStat':'Atk','IncreaseType':'Fixed',"
                           "'EventTiming':'Struck','ToastKey':'t'}")
                           .As<ECIncreaseStat>();
  MonsterAttacks();
  MonsterAttacks();
  // Each attack adds 4, and the clone must carry the sum gathered so far, not only the fields.
  EXPECT_EQ(Clone(growing)->GetIncreaseValue(engine->GetBCB(1), "Atk", 200), 8);
  EXPECT_EQ(growing->GetIncreaseValue(engine->GetBCB(1), "Rcv", 200), 0);
  Expect("out=ShowToast,ShowToast");
}

// A card's attack and recovery take the raises of the three raising kinds, the field's only on the field, and no other
// kind's, however near its name.
TEST_F(ExtraComponentTest, ACardTakesTheRaisesOfEveryRaisingKindAndTheFieldsOnlyThere) {
  const auto fixed = [](const char* kind, int amount) {
    return Format(
        "'{0}','Param2':{1},'Params':{{'IncreaseStat':'AtkRcv','IncreaseType':'Fixed','EventTiming':'Struck'}}", kind,
        amount);
  };
  // The amounts are powers of ten, so each digit of the total names the rule that counted: 111 on
  // the field, 101 in the hand.
  Add(fixed("IncreaseStat", 1));
  Add(fixed("IncreaseStatOnlyField", 10));
  Add(fixed("OnEventIncreaseStat", 100));
  Add(fixed("IncreaseStatCreateInBattle", 1000));
  // The name is changed after the component is made. Matching by prefix would take it for a
  // raising kind and add 10000.
  Add(fixed("IncreaseAttackFixed", 10000))->Type = "IncreaseStatX";
  // The event-driven raise is worth nothing until its event has come, so this must precede the
  // checks.
  MonsterAttacks();
  EXPECT_EQ(engine->GetBCB(1)->GetIncreaseStatFromEC(battle, "Atk", 200), 111);  // on the field
  EXPECT_EQ(engine->GetBCB(4)->GetIncreaseStatFromEC(battle, "Rcv", 200), 101);  // in the hand
}

}  // namespace
