#include "battle/engine/engine_fixture.h"

namespace {

class SkillActivationTest : public EngineTest {
 protected:
  Ref<MasterSkill> Teach(int cardID, const std::string& timing = "OnHit") {
    const auto row = AddSkillRow(timing);
    engine->GetBCB(cardID)->GiveSKill(row->ID, 1);
    return row;
  }

  List<int> Casters() const { return out->FindAll(MessageType::CardSkill).Select(&GameMessage::CardID); }
};

TEST_F(SkillActivationTest, SkillsOfManyCardsFireByTheirOrder) {
  Teach(1)->ActivateOrder = 5;
  Teach(2)->ActivateOrder = 1;
  Teach(3)->ActivateOrder = 5;
  Teach(4)->ActivateOrder = 1;
  Teach(5, "OnKill");
  engine->CardsSkillActivate({1, 2, EMPTY_ID, 3, 4, 5}, "OnHit", out);
  EXPECT_EQ(Casters(), (List<int>{2, 4, 1, 3}));
}

TEST_F(SkillActivationTest, AMasterSkillFiresOnceAnActionWhoeverCastsIt) {
  const auto row = Teach(1);
  engine->GetBCB(2)->GiveSKill(row->ID, 1);
  const auto fireTwice = [&] {
    for (int i = 0; i < 2; ++i) engine->CardsSkillActivate({1, 2}, "OnHit", out);
  };
  fireTwice();
  EXPECT_EQ(Casters(), List<int>{1});
  row->ReActivateInTurnWithoutCaster = true;
  fireTwice();
  EXPECT_EQ(Casters(), (List<int>{1, 2}));
  row->ReactivateInTurn = true;
  battle->AddLimitSkillGroups({{row->ID}}, {2});
  fireTwice();
  EXPECT_EQ(Casters(), (List<int>{1, 2, 1, 2}));
}

TEST_F(SkillActivationTest, ASkillWithoutEffectLeavesNoTrace) {
  Teach(1)->DungeonMagic = "None";
  engine->CardSkillActivate(1, "OnHit", out);
  Expect("out=");
  EXPECT_TRUE(engine->GetActivatedSkills().Empty());
}

TEST_F(SkillActivationTest, RandomSubSkillsAreThinnedOutByOneDrawEach) {
  const auto row = Teach(1, "Never");
  row->CardMagic = "RandomSubSkill";
  row->Param1 = {1};
  for (int i = 0; i < 3; ++i) row->SubSkillIDs.Add(AddSkillRow("OnHit")->ID);
  engine->CardSkillActivate(1, "OnHit", out);
  Expect("out=CardSkill draws=2");
}

TEST_F(SkillActivationTest, AnAttackRaisesItsTimingsInOrder) {
  List<int> expected;
  for (const char* timing : {"BeforeSkillCheck",    "BeforeAttackReady", "BeforeHeal",        "BeforeAttackStart",
                             "BeforeCardAttack",    "BeforeTargeting",   "BeforeHit",         "OnHit",
                             "OnNoCriticalHit",     "WithHit",           "NoKillHit",         "AfterHit",
                             "AfterLastHit",        "AfterCardAttack",   "RightCardAfterHit", "AfterOtherCardAttack",
                             "AfterAttackFinished", "BeforeGoTrash",     "AfterGoTrash",      "AfterTurnPassed"}) {
    expected.Add(Teach(1, timing)->ID);
  }
  Teach(1, "GoTrashWithoutAttack");
  Teach(1, "LeftCardAfterHit");
  ASSERT_TRUE(Act("Attack"));
  EXPECT_EQ(engine->GetActivatedSkills(), expected);
}

TEST_F(SkillActivationTest, ASecondCastLengthensItsRuleAndAClearEndsIt) {
  const auto row = Teach(1);
  row->ReactivateInTurn = row->ReActivateInTurnWithoutCaster = true;
  row->DungeonMagic = "AddExtraComponentToDungeon";
  row->ExtraComponent = New<ExtraComponent>(ComponentType::PoisonBoost);
  row->ExtraComponent->WhenExist = "AddLifeTime";
  row->Param1 = {2};
  engine->CardSkillActivate(1, "OnHit", out);
  const auto rule = battle->DungeonInfo->ExtraComponents.First();
  const int lifeTime = rule->LifeTime;
  engine->CardSkillActivate(1, "OnHit", out);
  EXPECT_EQ(rule->LifeTime, 2 * lifeTime);

  row->DungeonMagic = "ClearExtraComponentInDungeon:Poison";
  engine->CardSkillActivate(1, "OnHit", out);
  Expect("dungeon.ExtraComponents.Count=1 dungeon.ExtraComponents.0.State=End");

  AddRule(ComponentType::Gas, 0, 0);
  row->DungeonMagic = "RemoveExtraComponentInDungeon";
  row->ExtraParams.Set("RemoveSkillType", "Gas");
  engine->CardSkillActivate(1, "OnHit", out);
  Expect("dungeon.ExtraComponents.Count=1");
}

TEST_F(SkillActivationTest, ARuleRepeatsTheSkillsOfItsTimings) {
  for (const char* timing : {"OnHit", "OnKill"}) {
    const auto row = Teach(1, timing);
    row->ReactivateInTurn = row->ReActivateInTurnWithoutCaster = true;
  }
  const auto echo = Fill(New<ExtraComponent>(), "'Type':'RepeatSkillActive','Param2':1.5");
  echo->Params.Set("ActiveTimingList", "Wait,OnHit");
  battle->DungeonInfo->ExtraComponents.Add(ExtraComponent::CreateExtraComponent(battle, echo));
  engine->CardSkillActivateWithEC(1, "OnHit", out);
  EXPECT_EQ(Casters().Count(), 3);
  engine->CardSkillActivateWithEC(1, "OnKill", out);
  EXPECT_EQ(Casters().Count(), 4);
}

}  // namespace
