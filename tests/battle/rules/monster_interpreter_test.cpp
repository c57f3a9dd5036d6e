/*
 * Checks how monsters' skill rows are interpreted: which rows an event fires and what each effect
 * changes. A case gives m1 a row, raises an event and compares the battle and the messages with
 * path=value checks. `out` works both ways, holding the hit, attack or death that an effect reads
 * and collecting what the skills answer. Tests that need such a cause therefore shape `out` before
 * the event is raised. Rows given earlier stay on the monster and fire on the same event, in the
 * order given.
 */
#include "battle/rules/components/extra_component.h"
#include "battle/rules/monsters/monster_vocabulary.h"
#include "battle/rules/rules_fixture.h"

namespace {

// `out.0` is the message that blocks input and `out.1` the first skill's.
class MonsterInterpreterTest : public RulesTest {
 protected:
  // Rows without a Condition answer to TurnPassed, so the default event sets them off.
  void Raise(MonsterEvent event = MonsterEvent::TurnPassed) { engine->HandleMonsterSkill(m[1], event, out); }

  // m1 fires the row whose type and fields the case gives.
  void Run(std::initializer_list<Case> cases, const std::function<void()>& prepare = {}) {
    // The row comes after prepare and the case's given state, so rows added by prepare are
    // interpreted ahead of it.
    const auto fire = [&](const Case& each) {
      GiveRow(m[1], "'Type':" + std::string(each.what));
      Raise();
    };
    RunCases(cases, fire, prepare);
  }

  // Makes `out` the message of a water hit of card 1 on m1.
  void AboutAHit() {
    out->Type = MessageType::ForceDamage;
    out->Card(1)->Target(m[1]->ID)->Set(RuleValue::Damage, int64_t{200})->Set(RuleValue::DamageType, 1);
  }

  // Missed is false either way, so Dodge alone decides whether the 90 damage counts as landed.
  void AboutAnAttack(bool dodged) {
    out->Type = MessageType::MonsterAttack;
    out->Set(RuleValue::RealDamage, int64_t{90})->Set(RuleValue::Missed, false)->Set(RuleValue::Dodge, dodged);
  }
};

TEST_F(MonsterInterpreterTest, EveryTypeButTheTraitsHasAnEffect) {
  // The count is pinned, so adding or removing an active type means changing this number on
  // purpose.
  EXPECT_EQ(MonsterVocabulary::ActiveSkillTypes().Count(), 85);
}

TEST_F(MonsterInterpreterTest, WhichRowsFire) {
  // The draw count shows how far a row got. A wrong event, a dead or treated monster and a spent
  // one-time row are turned away without a draw. A row with a failing ExtraCondition still uses
  // one, as does a chance of 0.
  Run({
      {"'Taunt'", "", "out=BlockUserAction,MonsterSkill out.1.UserHP=1000 out.1.MonsterInfo.ID=21 draws=1"},
      {"'Taunt','Condition':'Die'", "", "out= draws=0"},
      {"'Taunt'", "m1.CurrentHP=0", "out= draws=0"},
      {"'Taunt'", "m1.treated=true", "out= draws=0"},
      {"'Taunt','ActivateChance':0", "", "out= draws=1"},
      {"'Taunt','ActiveOnlyOnce':true", "m1.SkillActivateHistory=[1]", "out= draws=0"},
      {"'Taunt','ExtraCondition':'Water'", "", "out= draws=1"},
  });
  // Stun silences only the row that asks for it; the row that minds sleep still fires.
  Run({{"'Taunt','DisableAtStun':true", "", "out="}, {"'Taunt','DisableWhenSleep':true", "", "out.1.Param1=1"}},
      [&] { GiveDebuff(m[1], DebuffType::Stun, 1); });
}

TEST_F(MonsterInterpreterTest, ExtraConditions) {
  // The turn is 1 and the parameter is cut to a whole number, so TurnE matches 1.7 and TurnG
  // passes with 0.5. The element words read the water hit. An unknown word does not hold the row
  // back.
  const std::tuple<const char*, double, bool> cases[] = {
      {"TurnL", 1, false},
      {"TurnE", 1.7, true},
      {"TurnG", 0.5, true},
      {"Water", 0, true},
      {"Fire", 0, false},
      {"SameElement", 0, false},
      {"HPRatioLessEq", 0.3, false},  // 0.3f lies just above 0.3
      {"HPRatioLessEq", 0.31, true},
      {"DamageGaugeValueLE", 0, true},
      {"TotalMonsterCountE", 3, true},
      {"TotalMonsterCountLE", 2, false},
      {"FieldCardExist", 0, true},
      {"CurStageGE", 1, false},
      {"CurStageE", 0, true},
      {"CurStageNE", 5, false},
      {"Unheard", 0, true},
  };
  for (const auto& [word, param, fires] : cases) {
    Reset();
    AboutAHit();
    // 300 of 1000 puts the share right at the 0.3 boundary that the HPRatioLessEq cases probe.
    m[1]->CurrentHP = 300;
    GiveRow(m[1], Format("'Type':'Taunt','ExtraCondition':'{0}','ExtraConditionParam':{1}", word, param));
    Raise();
    EXPECT_EQ(!out->children.Empty(), fires) << word << " " << param;
  }
}

TEST_F(MonsterInterpreterTest, EffectsOnTheMonsterItself) {
  // Fury multiplies first and then adds: 100 x 1.255 + 1 = 126.5, which becomes 127, and its text
  // parameter can cap the result. Recover heals 1000 x 0.1 + 0.5 = 100.5 as 101, so 1 becomes 102.
  // DamageSelf also scales with HealthDelta: 100 x 2 = 200. The gauge is 1000 x 0.25 + 3 = 253.
  // Attack needs MaxMissChance 0 so that the hit can't miss by chance.
  Run({
      {"'Fury','Param1':0.255,'Param2':1", "", "m1.attack=127"},
      {"'Fury','Param1':9,'StringParam':'LimitAttack:500'", "", "m1.attack=500 out.1.MonsterInfo.attack=500"},
      {"'Fury','Param1':9,'StringParam':'LimitAttackRatio:1.5'", "", "m1.attack=150"},
      {"'FuryRepeat','Param1':1.5", "", "m1.attack=100"},
      {"'FuryRepeat','Param1':1.5", "m1.currentTurnToAtk=2", "m1.attack=150"},
      {"'IncreaseDef','Param1':0.25", "m1.defence=10", "m1.defence=13"},
      {"'IncreaseDefRepeat','Param2':9,'StringParam':'LimitDefence:4'", "m1.currentTurnToAtk=2", "m1.defence=4"},
      {"'Bide','Param1':1", "", "m1.attack=100"},
      {"'Haste','Param1':5,'Param2':2", "", "m1.TurnToAtk=2 m1.currentTurnToAtk=2 out.1=UpdateMonsterAction"},
      {"'HasteCur','Param1':5", "", "m1.TurnToAtk=3 m1.currentTurnToAtk=1"},
      {"'SlowlyCur','Param1':5", "m1.currentTurnToAtk=1", "m1.currentTurnToAtk=3"},
      {"'CycleAtb'", "m1.atb=Wild", "m1.atb=Water"},
      {"'ChangeAtbRandom'", "", "draws=2"},
      {"'HideAtb'", "", "m1.hideAtb=True"},
      {"'ShowAtb'", "m1.hideAtb=true", "m1.hideAtb=False"},
      {"'Recover','Param1':0.1,'Param2':0.5", "m1.CurrentHP=1", "m1.CurrentHP=102 out.1.0.SkillType=Recover"},
      {"'SelfDamage','Param1':0.1", "", "m1.CurrentHP=900 out.1.MonsterInfo= out.1.0.DamagedByMonster=True"},
      {"'DamageSelf','Param1':0.1", "m1.HealthDelta=2", "m1.CurrentHP=800"},
      {"'StartDamageGauge','Param1':0.25,'Param2':3", "", "m1.damageGaugeValue=253 out.1.0.MaxValue=253"},
      {"'Move','ActiveOnlyOnce':true", "", "m1.currentTurnToAtk=2"},
      {"'Attack'", "user.MaxMissChance=0", "user.currentHP=900"},
      {"'Die'", "", "m1.treated=True out.1.0.Suicide=True"},
      {"'Retreat'", "", "m1.treated=True out.1.0.Order=[20,22]"},
      {"'RetreatToNextStage'", "", "kinds=[0,2] dungeon.Stages.1.Monsters.0.ID=21"},
  });
  // Resetting the attack drops what was gained but not the debuff's cut of 30, so 900 goes to 70.
  // Only clearing the debuff brings back 100.
  Run({{"'ResetAtk'", "m1.attack=900", "m1.attack=70"},
       {"'ClearDebuffType','StringParam':'AtkDecreaseRatio'", "", "m1.debuffs.Count=0 m1.attack=100"}},
      [&] { GiveDebuff(m[1], DebuffType::AtkDecreaseRatio, 1, 30); });
}

TEST_F(MonsterInterpreterTest, EffectsThatReadTheHit) {
  // Bide stores half of the 200 damage, 100 + 100 = 200. The snowman effect wants a card of kind
  // 1: it gains 1000 x 0.1 = 100 in Extra1 and m1 loses half its hit points. If the gain would
  // pass the 32-bit limit, Extra1 stays as it is, yet m1 still pays.
  Run(
      {
          {"'Bide','Param1':0.5", "", "m1.attack=200"},
          {"'DamageToScore'", "battle.Score=5", "battle.Score=205"},
          {"'Revenge'", "", "c1.Destroyed=True"},
          {"'IncreaseSnowmanWeight','Param1':0.1,'Param2':0.5", "", "c1.Extra1=0 m1.CurrentHP=1000"},
          {"'IncreaseSnowmanWeight','Param1':0.1,'Param2':0.5", "c1.MasterCardID=1 m1.CurrentHP=800",
           "c1.Extra1=100 battle.cardInfoChanges.1:Extra1=100 m1.CurrentHP=400"},
          {"'IncreaseSnowmanWeight','Param1':0.1,'Param2':0.5", "c1.MasterCardID=1 c1.Extra1=2147483600",
           "c1.Extra1=2147483600 m1.CurrentHP=500"},
      },
      [&] { AboutAHit(); });
}

TEST_F(MonsterInterpreterTest, ALeechThatFindsNothingEndsTheEvent) {
  for (const bool dodged : {false, true}) {
    Reset();
    AboutAnAttack(dodged);
    m[1]->CurrentHP = 100;
    // Leech has to come before Fury. A landed attack heals 90 x 0.5 = 45 and lets Fury add its 1;
    // a dodged one leeches nothing and stops the rows after it.
    GiveRow(m[1], "'Type':'Leech','Param1':0.5");
    GiveRow(m[1], "'Type':'Fury','Param2':1");
    Raise();
    Expect(dodged ? "m1.CurrentHP=100 m1.attack=100 out.1.UserHP=" : "m1.CurrentHP=145 m1.attack=101");
  }
}

TEST_F(MonsterInterpreterTest, ARowThatSetsItselfOffIsAnError) {
  // The recovery would raise Healed again and so fire this same row without end; the interpreter
  // throws instead.
  GiveRow(m[1], "'Type':'Recover','Condition':'Healed'");
  EXPECT_THROW(Raise(MonsterEvent::Healed), Error);
}

TEST_F(MonsterInterpreterTest, EffectsOnTheStage) {
  // The effects on others spare m1 and skip treated monsters. KillLeft does nothing when the left
  // neighbour is already treated. SummonCopy puts its two copies of kind 3 on either side of m1,
  // giving [0,3,1,3,2].
  Run({
      {"'HealOthers','Param1':0.1", "m0.CurrentHP=1 m1.CurrentHP=1", "m0.CurrentHP=101 m1.CurrentHP=1"},
      {"'FuryOthers','Param1':0.5", "m2.treated=true", "m0.attack=150 m2.attack=100 out.1.Others.Count=1"},
      {"'IncreaseDefOthers','Param2':4", "", "m0.defence=4 m1.defence=0"},
      {"'KillOthers'", "", "m0.treated=True m1.treated=False m2.treated=True"},
      {"'KillLeft'", "", "m0.treated=True m0.pvpShadow=True m2.treated=False"},
      {"'KillLeft'", "m0.treated=true", "out.1="},
      {"'KillBothSides'", "", "out.1.0.TargetMonID=20 m2.treated=True m2.pvpShadow=False"},
      {"'BlackHoleExplosion'", "", "m1.pvpShadow=True m1.treated=False m2.pvpShadow=True m2.treated=True"},
      {"'BlackHoleExplosionAllNotMe'", "", "m1.pvpShadow=False m0.pvpShadow=True m2.treated=True"},
      {"'SummonCopy','Param1':3,'Param2':2", "", "kinds=[0,3,1,3,2] out.1.0.SummonType=Copy"},
      {"'RetreatAll'", "", "m0.treated=True battle.Clear=True out.1=RetreatAllMonster,BattleEnd"},
      {"'AddExtraComponent','StringParam':'PoisonBoost','Param1':4", "", "dungeon.ExtraComponents.0.LifeTime=4"},
      {"'UnsealMonster'", "", "out.1="},
  });
  // Two equal rows fire on the one event, yet the stage ends up with a single Gas component.
  Run({{"'AddExtraComponentToStage','StringParam':'Gas'", "", "stage.ExtraComponents.Count=1"}},
      [&] { GiveRow(m[1], "'Type':'AddExtraComponentToStage','StringParam':'Gas'"); });
  // m2 is moved out of the stage's monsters but can still be addressed as m2. It is freed because
  // its SealdBy is m1's ID, 21, and it comes back to the left of m1.
  Run({{"'UnsealMonster'", "m2.SealdBy=21", "kinds=[0,2,1] m2.SealdBy=-99 stage.SealedMonsters.Count=0"}},
      [&] { engine->CurrentStage()->SealedMonsters.Add(engine->CurrentStage()->Monsters.RemoveAt(2)); });
  // The dead monster is found through the target of `out`. Half of m0's 301 attack, 150.5 cut to
  // 150, makes 100 + 150 = 250. Half of its health raises m1's maximum and current hit points by
  // 500 each.
  Run({{"'AbsorbDeadBodyATK','Param1':0.5", "m0.attack=301", "m1.attack=250"},
       {"'AbsorbDeadBodyMHP','Param1':0.5", "m1.CurrentHP=10", "m1.health=1500 m1.CurrentHP=510"}},
      [&] { out->Target(m[0]->ID)->Type = MessageType::MonsterDead; });
}

TEST_F(MonsterInterpreterTest, EffectsOnThePlayer) {
  // CutLife lowers the maximum by 300 to 700, and the current 800 is clipped to it, so only 100
  // shows as damage. LostHPToScoreRenew keeps a best and not a sum: 400 lost hit points replace a
  // score of 300 but leave 500 alone.
  Run({
      {"'DisturbRecover','Param1':2", "", "user.userBuffList.0.buffType=RecoverDisturbed out.1=ApplyUserMagic"},
      {"'FixedPoison','Param1':2,'Param2':7", "", "user.userBuffList.0.value=7 out.2.Type=ApplyUserMagic"},
      {"'UserBuff','StringParam':'Dodge','Param1':2,'Icon':'i'", "", "user.userBuffList.0.iconNameOverride=i"},
      {"'Damage','Param1':0.5", "user.currentHP=1001", "user.currentHP=501 out.1.0.Immediately=True"},
      {"'DamageTogether','Param2':300", "", "user.currentHP=700 m1.CurrentHP=700"},
      {"'DamageTogether','Param1':1", "", "user.currentHP=0 m1.CurrentHP=1000"},
      {"'CutLife','Param1':1", "m1.atkOnHealth=300 user.currentHP=800",
       "user.maxHP=700 user.currentHP=700 user.cuttedHP=100 out.1.1.OldHP=800 out.1.1.Damage=100"},
      {"'ResetUserHP'", "user.maxHP=5", "user.maxHP=1000"},
      {"'LostHPToScoreRenew'", "battle.Score=300 m1.CurrentHP=600", "battle.Score=400"},
      {"'LostHPToScoreRenew'", "battle.Score=500 m1.CurrentHP=600", "battle.Score=500 out.1="},
      {"'AddScore','Param1':7", "battle.Score=3", "out.1.0.Score=10"},
  });
  // Kill goes through both the shield and Immortal. Thorn returns 100 x 0.8 = 80, of which the
  // shield of 50 takes its part, so the player loses 30. CutLifeOnly leaves a maximum of at least
  // 1. Permanent buffs outlast the removal.
  Run(
      {
          {"'Kill'", "", "user.currentHP=0"},
          {"'Thorn','Param1':0.8", "", "user.currentHP=970 out.1.0.RealDamage=80"},
          {"'CutLifeOnly','Param2':5000", "", "user.maxHP=1 user.currentHP=1"},
          {"'RemoveAllUserBuffs'", "user.userBuffList.1.permanent=true",
           "user.userBuffList.Count=1 user.userBuffList.0.buffType=Immortal"},
      },
      [&] { GiveBuff(BuffType::Shield, 50), GiveBuff(BuffType::Immortal, 0); });
  // Of three components only the first goes: the second is eternal and the third has been given no
  // SkillID.
  Run({{"'RemoveAllUserExtraComponents'",
        "dungeon.ExtraComponents.0.SkillID=3 dungeon.ExtraComponents.1.SkillID=3 "
        "dungeon.ExtraComponents.1.isEternal=true",
        "dungeon.ExtraComponents.Count=2 dungeon.ExtraComponents.0.isEternal=True out.1.0.ExtraComponent.State=End"}},
      [&] {
        for (int i = 0; i < 3; ++i)
          battle->DungeonInfo->ExtraComponents.Add(New<ExtraComponent>(ComponentType::Scorer));
      });
}

TEST_F(MonsterInterpreterTest, EffectsOnCards) {
  // A slot emptied without a replacement holds -99, and replacements come from the end of the
  // deck, 8 before 7. A positive Discard parameter counts slots through the field and on into the
  // hand, so 4 is the second hand card, card 5. A deck that runs out midway is refilled by a
  // shuffle before discarding goes on.
  Run({
      {"'DiscardField'", "battle.field=[1,-99,3]", "battle.field=[-99,-99,-99] battle.used=[9,10,1,3]"},
      {"'DiscardHand'", "", "battle.field=[1,2,3] battle.hand=[8,7]"},
      {"'DiscardAll'", "", "battle.field=[-99,-99,-99] battle.hand=[8,7]"},
      {"'DiscardAll'", "user.currentHP=0", "battle.hand=[4,5]"},
      {"'Discard','Param1':4", "", "battle.hand=[4,8]"},
      {"'Discard','Param1':-4", "", "battle.field=[8,7,6] battle.hand=[4,5]"},
      {"'Discard','Param1':-1", "battle.hand=[4,5,6] battle.deck=[7,8]", "battle.field=[1,2,3] battle.deck=[7]"},
      {"'DiscardDeck','Param1':3", "battle.deck=[6]", "out.1.0=DiscardDeck,General,DiscardDeck,DiscardDeck"},
      // With nothing to discard the empty deck is still shuffled once.
      {"'DiscardDeck','Param1':3", "battle.deck=[] battle.used=[]",
       "out.1=DiscardDeckReady out.1.0=General out.1.0.0=Shuffle draws=1"},
      {"'DeckToTrash','Param1':2", "", "battle.deck=[6]"},
      {"'AllDeckToTrash'", "", "battle.deck=[]"},
      {"'KillClones'", "", "out.1="},
      {"'SealCard','Param1':1,'Target':'AllHand'", "",
       "battle.hand=[-99,-99] battle.seal.1.SealedBy=21 out.1=SealCardReady,SealCard out.1.1.SealedCards=[4,5]"},
      {"'SealCard','Param1':1,'Target':'InUsed'", "battle.used=[]", "battle.seal.Count=0 draws=1"},
      {"'UnsealCard'", "", "out.1= out.1.UserHP=1000"},
      {"'IncreaseSnowmanWeight','Param2':1", "", "m1.CurrentHP=1000"},
      {"'Polymorph','Param1':1,'Param2':1", "c5.ClonedBy=3", "c5.MasterCardID=1 c5.ClonedBy=0 c4.MasterCardID=0"},
      {"'Polymorph','Param1':1,'Param2':2", "", "out.1="},
      {"'CreateCardSetSkills','Param1':2,'Param2':1,'ArrayParam':[1],'StringParam':'NameOverride:Imp'", "",
       "battle.used=[9,10,10000,10001] c10001.attribute=Fire c10001.nameOverride=Imp "
       "c10001.SkillMetaDatas.3.MasterSkillID=1"},
      {"'CreateCardOriginToDeck','Param1':1", "", "battle.deck.Count=4 c10000.attribute=Water"},
  });
  // The clone names skill 2, which is the one added here, so without this row its number would
  // point at nothing added by the test.
  Run({{"'KillClones'", "c2.ClonedBy=5 c2.AdditionalSkillWhenCloned=2", "battle.field=[1,8,3]"}},
      [] { AddMasterSkill("'CardMagic':'DestroyCard'"); });
  // Both rows fire on the same event: the first seals the hand and the second returns one sealed
  // card to the deck. The hand slots stay empty, and the unsealing is out.2 because the sealing is
  // out.1.
  Run({{"'UnsealCardToDeck'", "", "battle.hand=[-99,-99] battle.deck.Count=4 out.2.0.CardID=4"}},
      [&] { GiveRow(m[1], "'Type':'SealCard','Param1':1,'Target':'AllHand'"); });
}

TEST_F(MonsterInterpreterTest, AGivenSkillGetsDrawnParametersAndALifetime) {
  AddMasterSkill("'MaxLv':10,'CardMagic':'CurseUntilUsed'");
  // ArrayParam names the skill just added. Param1 is drawn between Param1Min and Param1Max for the
  // copy given to the card.
  GiveRow(m[1], "'Type':'GiveSkill','Target':'AllHand','ArrayParam':[2],'Param1Min':4,'Param1Max':5");
  Raise();
  const Ref<Skill> given = engine->GetBCB(4)->skills->First();
  EXPECT_EQ(given->Param1, 4);
  // The copy lasts until the card is used, which takes both flags together.
  EXPECT_TRUE(given->permanent && given->untilUsed);
  // The draw count covers the row and both hand cards, so a changed number of draws per card shows
  // here.
  Expect("c5.SkillMetaDatas.Count=1 draws=7");
}

}  // namespace
