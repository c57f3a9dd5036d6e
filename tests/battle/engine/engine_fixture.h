#pragma once

#include "battle/rules/components/extra_component.h"
#include "battle/rules/rules_fixture.h"
#include "data/master/const_value.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"

// The hand-laid battle of RulesTest, made ready to take actions. Three fire knights on the field multiply by 3: 1.5
// for the element and 2 for the triple.
class EngineTest : public RulesTest {
 protected:
  void SetUp() override {
    Reset();
    Prepare();
  }

  void Prepare() { Arrange("user.BaseMultiplier=[1.25,1.3,2,1.75,1.4,1.5,1.5,1.5]"); }

  template <class Row = Case, class Play>
  void Cases(std::initializer_list<Row> cases, Play play) {
    RunCases(cases, play, [this] { Prepare(); });
  }

  // Goes on with the same battle under another kind of engine.
  template <class Engine>
  Ref<Engine> Become() {
    const auto other = New<Engine>();
    other->battleOrigin = Clone(battle);
    other->battleStatus = battle;
    engine = other;
    return other;
  }

  // Plays one action and makes its answer `out`. False when it was refused.
  bool Act(const std::string& verb, int param1 = 0, int param2 = 0, int param3 = 0) {
    const auto action = New<UserAction>(verb, param1, param2);
    action->Param3 = param3;
    const auto answer = engine->Action(action);
    battle = engine->battleStatus;
    if (answer) out = answer;
    return static_cast<bool>(answer);
  }

  void ExpectRefused(const std::string& verb, int param1 = 0, int param2 = 0, int param3 = 0) {
    const auto before = battle->PreviewCopy();
    EXPECT_FALSE(Act(verb, param1, param2, param3)) << verb << " " << param1 << " " << param2 << " " << param3;
    EXPECT_EQ(battle->FirstDifference(before), "") << verb;
  }

  // Puts a skill's effect on a card, as if it had fired.
  Ref<Skill> Attach(int cardID, const std::string& magic, double param1 = 0) {
    const auto skill = New<Skill>();
    skill->CardMagic = magic;
    skill->Param1 = param1;
    skill->Param1Mod = skill->Param2Mod = "Done";
    skill->OwnerCardID = skill->CasterCardID = cardID;
    skill->permanent = true;
    battle->User->GiveSkillInEffect(*engine->GetBCB(cardID), skill);
    return skill;
  }

  // A master skill that does nothing but count as fired.
  static Ref<MasterSkill> AddSkillRow(const std::string& timing, const std::string& condition = "Always") {
    const auto row = AddMasterSkill("'DungeonMagic': 'Show'");
    row->ActivateTiming = timing;
    row->ActivateCondition = condition;
    return row;
  }

  template <class Kind>
  Ref<Kind> GiveArtifact(double value = 0) {
    const auto artifact = New<Kind>();
    artifact->Value = value;
    battle->User->Artifacts.Add(artifact);
    return artifact;
  }

  Ref<ExtraComponent> AddRule(ComponentType type, double param1, double param2, int lifeTime = 99) {
    const auto rule = ExtraComponent::CreateExtraComponent(battle, type, param1, param2, lifeTime);
    battle->DungeonInfo->ExtraComponents.Add(rule);
    return rule;
  }

  Ref<UserBuff> LastBuff() const { return battle->User->userBuffList.Last(); }
};
