/*
 * Runs single attacks, heals and poison ticks through the engine and compares hit points, messages
 * and random draws with exact results. Table tests arrange what a case gives, run one shared
 * action and check what it names; the others build up skills, buffs and debuffs by hand, and a
 * second call goes on from what the first one left. The sums start from card 1 with 100 attack,
 * monsters m0 to m2 with 1000 hit points and a player with 1000.
 */
#include "battle/engine/engine_fixture.h"
#include "battle/rules/artifacts/passive_artifacts.h"

namespace {

using CombatTest = EngineTest;

// The order of steps shows in the numbers. Armour takes its share before defence: 100 * 0.75 - 5 =
// 70. The element comes after defence: (100 - 93) / 2 = 3.5, dropped to 3. The cap comes before
// the critical: 30 * 2 = 60. A dodged critical still leeches from the doubled damage, 200 * 0.5 =
// 100, though its message is not marked critical.
TEST_F(CombatTest, AHitGoesThroughCapCriticalArmourAndElement) {
  Cases(
      {
          {"plain", "", "m0.CurrentHP=900 draws=0"},
          {"strong", "c1.attribute=Water", "m0.CurrentHP=800"},
          {"weak, rounding down", "c1.attribute=Earth m0.defence=93", "m0.CurrentHP=997"},
          {"armour before defence", "m0.armor=0.25 m0.defence=5", "m0.CurrentHP=930"},
          {"never below one", "c1.attribute=Earth m0.defence=500", "m0.CurrentHP=999"},
          {"a critical exceeds the cap", "c1.BaseCriticalChance=1 m0.maxDamage=30",
           "m0.CurrentHP=940 out.0.Crit=True draws=1"},
          {"leech", "c1.BaseLeech=0.5 m0.LeechResist=0.5 user.currentHP=100", "user.currentHP=125"},
          {"a dodged hit leeches but is not critical",
           "c1.BaseLeech=0.5 c1.BaseCriticalChance=1 m0.dodgeCount=1 user.currentHP=100",
           "m0.CurrentHP=1000 user.currentHP=200 out.0.Crit=False"},
          {"the first target", "battle.firstTargetID=22", "m0.CurrentHP=1000 m2.CurrentHP=900"},
          {"single hits chain", "c1.AtkCntOrigin=2", "out=SingleAttack out.0=SingleAttack c1.AttackedCountInTurn=2"},
          {"a hit without a target gives mana", "m0.treated=true m1.treated=true m2.treated=true", "out=AddMana"},
          {"no attack, no hit", "c1.AtkCurrent=0", "out="},
      },
      [&](const Case&) { out = engine->CardAttack(1, true, false); });
}

// Param1 of the element and job rules is an enum value: 1 is Water, so a fire hit passes and a
// water hit does not. With a full leech of 100, Undead halves the gain, DirtyBlood turns it into a
// loss and Inanimate gives none.
TEST_F(CombatTest, TheMonstersOwnRulesChangeTheDamage) {
  Cases(
      {
          {"'Type':'AbsorbSameElement'", "m0.CurrentHP=500", "m0.CurrentHP=600"},
          {"'Type':'IgnoreElement'", "", "m0.CurrentHP=1000"},
          {"'Type':'IgnoreSameElement','Param1':1", "", "m0.CurrentHP=900"},
          {"'Type':'IgnoreSameElement','Param1':1", "c1.attribute=Water", "m0.CurrentHP=1000"},
          {"'Type':'DamageRatio_Job','Param1':0,'Param2':2.5", "", "m0.CurrentHP=750"},
          {"'Type':'DamageRatio_JobCategory','Param1':1,'Param2':2.5", "", "m0.CurrentHP=900"},
          {"'Type':'IgnoreCriticalDamage'", "c1.BaseCriticalChance=1", "m0.CurrentHP=1000"},
          {"'Type':'Undead'", "c1.BaseLeech=1 user.currentHP=100", "user.currentHP=150"},
          {"'Type':'DirtyBlood'", "c1.BaseLeech=1", "user.currentHP=900"},
          {"'Type':'Inanimate'", "c1.BaseLeech=1 user.currentHP=100", "user.currentHP=100"},
      },
      [&](const Case& rule) {
        GiveRow(m[0], rule.what);
        engine->CardAttack(1, true, false);
      });
}

// The 0.5 is the share that a splash passes on. A dead neighbour is skipped, so with m1 gone the
// splash reaches m2, and one critical draw counts for both. A mass attack makes no critical draw
// even at a chance of 1.
TEST_F(CombatTest, ActiveSkillsShapeTheHit) {
  Cases(
      {
          {"Splash", "battle.firstTargetID=21", "m0.CurrentHP=950 m1.CurrentHP=900 m2.CurrentHP=950"},
          {"Splash", "m1.treated=true c1.BaseCriticalChance=1", "m0.CurrentHP=800 m2.CurrentHP=900 draws=1"},
          {"SplashAll", "", "m0.CurrentHP=900 m1.CurrentHP=950 m2.CurrentHP=950"},
          {"MassAttack", "c1.BaseCriticalChance=1 c1.AtkCntOrigin=2",
           "out=MassAttack,MassAttack m2.CurrentHP=800 draws=0"},
          {"ArmorPierce", "m0.armor=0.9 m0.defence=50", "m0.CurrentHP=900"},
          {"ChangeAtbSuper", "m0.atb=Water", "m0.CurrentHP=800"},
          {"FixedDamageByTargetDef", "m0.defence=5", "m0.CurrentHP=902"},
          {"SkipAttack", "", "out="},
      },
      [&](const Case& magic) {
        Attach(1, magic.what, 0.5);
        out = engine->CardAttack(1, true, false);
      });
}

TEST_F(CombatTest, BoostsAddUpAndOnlyTheFirstWeakeningCounts) {
  Attach(1, "MassAttack");
  GiveArtifact<PropaneGas>(0.5);
  AddRule(ComponentType::WideAreaDamageBoost, 0, 0.5);
  // The first weakening counts and the stronger second one does not: 100 * (1 + 0.5 + 0.5) * 0.75
  // = 150.
  GiveBuff(BuffType::Weaken, 0.25);
  GiveBuff(BuffType::Weaken, 0.5);
  GiveRow(m[1], "'Type':'IgnoreExplosion'");
  // One blocker stops the attack for its neighbours too, so m0 is untouched.
  GiveRow(m[2], "'Type':'ExplosionBlock'");
  out = engine->CardAttack(1, true, false);
  Expect("out=MassAttackBlocked m0.CurrentHP=1000");

  // A stunned blocker no longer blocks. The boosted 150 then reaches m0, while m1, which ignores
  // explosions, still loses 1.
  GiveDebuff(m[2], DebuffType::Stun, 1);
  engine->CardAttack(1, true, false);
  Expect("m0.CurrentHP=850 m1.CurrentHP=999");
}

TEST_F(CombatTest, KillerSenseTakesTheKillWithTheLeastOverkill) {
  const auto sense = AddSkillRow("Never");
  sense->CardMagic = "KillerSense";
  engine->GetBCB(1)->GiveSKill(sense->ID, 1);
  // A critical hit does 200, which is 190 too much for m1 and 10 too much for m2, so m2 is chosen
  // although m1 is weaker.
  Arrange("m1.CurrentHP=10 m2.CurrentHP=190 c1.BaseCriticalChance=1");
  engine->CardAttack(1, true, false);
  // After the trials the engine must hold the very state it began with, charged with one critical
  // draw and not one for each trial.
  EXPECT_TRUE(engine->battleStatus == battle);
  Expect("m0.CurrentHP=1000 m1.CurrentHP=10 m2.treated=True draws=1");
  // The trials leave their targets in this list, although the real hit fell on m2.
  EXPECT_EQ(engine->curAttackedMonIDs, (List<int>{20, 21, 22}));
}

// Aimed at m0, the splash kills m1: that trial is a kill too, and m0 is left with the most hit points of the three
// trials, so the real hit goes to m0 and m2 is spared.
TEST_F(CombatTest, KillerSenseCountsASplashKillAsAKill) {
  const auto sense = AddSkillRow("Never");
  sense->CardMagic = "KillerSense";
  engine->GetBCB(1)->GiveSKill(sense->ID, 1);
  Attach(1, "Splash", 0.5);
  // A direct hit does 100 and a splash 50. Aiming at m0, m1 or m2 would bring that target to 400,
  // -60 or -5.
  Arrange("m0.CurrentHP=500 m1.CurrentHP=40 m2.CurrentHP=95");
  engine->CardAttack(1, true, false);
  Expect("m0.CurrentHP=400 m1.treated=True m2.CurrentHP=95");
}

TEST_F(CombatTest, ASkillHitsItsListRoundByRound) {
  // Three list entries in two rounds make six hits of 40. m0 is listed twice and takes four of
  // them, m1 takes two.
  out = engine->MonTargetAttack(nullptr, {m[0], m[0], m[1]}, 1, Attach(1, "Aimed", 40), 2, false);
  Expect("out.children.Count=6 out.UseMoveEffTurm=True m0.CurrentHP=840 m1.CurrentHP=920");
}

// Each poison loses its fraction before they are added: (30 + 20) * 1.5 = 75. Half of that is
// absorbed, 37.5 dropped to 37. The stun keeps the attack countdown at 3 but does not stop the
// poison.
TEST_F(CombatTest, PoisonIsBoostedAndAbsorbed) {
  GiveDebuff(m[0], DebuffType::Poison, 2, 30.9);
  GiveDebuff(m[0], DebuffType::Poison, 2, 20.9);
  GiveDebuff(m[0], DebuffType::Stun, 1);
  GiveBuff(BuffType::PoisonBoost, 0.5);
  GiveBuff(BuffType::AbsorbPoison, 0.5);
  Arrange("user.currentHP=100");
  engine->MonsterAction(m[0], out);
  Expect("m0.CurrentHP=925 m0.currentTurnToAtk=3 user.currentHP=137 out.0.AbsorbAmount=[37]");

  // A frozen monster takes no poison tick, so the hit points stay where the first action left
  // them.
  GiveDebuff(m[0], DebuffType::Freeze, 1);
  engine->MonsterAction(m[0], out);
  Expect("m0.CurrentHP=925");
}

TEST_F(CombatTest, AFallenPlayerNeitherAbsorbsNorHearsAPoisonTick) {
  GiveBuff(BuffType::AbsorbPoison, 0.5);
  GiveSkill(m[1],
            "{'Cndt':{'Type':'MSC_UserEvent','Event':'OnMonsterPoisonDamaged'},"
            "'Do':{'Type':'MSScore','ScoreType':'AddScore','Score':7}}");
  Arrange("user.currentHP=0 battle.Score=0");
  // The tick still hurts the monster, but with the player at 0 there is no healing, no message of
  // it and no score from the event.
  out = engine->OnMonsterPoisonDamaged(30, m[0]);
  Expect("m0.CurrentHP=970 user.currentHP=0 battle.Score=0");
  EXPECT_FALSE(out->Has("AbsorbAmount"));

  Arrange("user.currentHP=10");
  out = engine->OnMonsterPoisonDamaged(30, m[0]);
  Expect("m0.CurrentHP=940 battle.Score=7 user.currentHP=25");
}

// The order in which buffs were given does not matter between kinds: the ratio and fixed shields
// bring 100 down to 70, and the plain shield takes 10 more. Two plain shields are used up in turn,
// 30 and then 70 of the 500. A stack shield counts down to 0 while letting attacks through, and
// blocks once it is there.
TEST_F(CombatTest, BuffsStandBetweenAMonsterAndThePlayer) {
  struct Defence {
    const char* what;
    List<std::pair<BuffType, double>> buffs;
    const char* then;
    const char* given = "";
  };
  using enum BuffType;
  Cases<Defence>(
      {
          {"nothing", {}, "user.currentHP=900 m0.currentTurnToAtk=3 out.0.DamageOnHealth=100"},
          {"ratio, then fixed, then shield",
           {{Shield, 10}, {FixedShield, 5}, {FireRatioShield, 0.255}},
           "user.currentHP=940 out.0.RealDamage=70 user.userBuffList.0.lifeTime=1"},
          {"another element's shield", {{WaterRatioShield, 0.5}, {EarthFixedShield, 50}}, "user.currentHP=900"},
          {"shields in turn", {{Shield, 30}, {Shield, 500}}, "user.currentHP=1000 user.userBuffList.1.value=430"},
          {"divine shield", {{DivineShield, 1}}, "user.currentHP=1000 user.userBuffList.0.lifeTime=0"},
          {"stack shield charging", {{StackShield, 1}}, "user.currentHP=900 user.userBuffList.0.value=0"},
          {"stack shield ready", {{StackShield, 0}}, "user.currentHP=1000"},
          {"every dodge draws, and the attack is still reflected",
           {{Dodge, 1}, {Dodge, 1}, {ReflectFire, 0.5}},
           "user.currentHP=1000 m0.CurrentHP=950 out.1.Type=DodgeActivated out.2.RealDamage=100 draws=2"},
          {"another element's reflection", {{ReflectWater, 0.5}}, "m0.CurrentHP=1000"},
      },
      [&](const Defence& defence) {
        for (const auto& [type, value] : defence.buffs) GiveBuff(type, value);
        out = engine->MonsterAttackAction(m[0]);
      });
}

TEST_F(CombatTest, AMissedAttackIsNeitherDodgedNorReflected) {
  GiveArtifact<ReflexArmor>(1);
  GiveArtifact<ReflexArmor>(1);
  GiveBuff(BuffType::Dodge, 1);
  GiveBuff(BuffType::ReflectAll, 1);
  // The first ReflexArmor settles the miss, so neither the second one nor the dodge makes a draw.
  // A dodged attack, by contrast, is still reflected.
  out = engine->MonsterAttackAction(m[0]);
  Expect("out.0.Missed=True user.currentHP=1000 m0.CurrentHP=1000 draws=1");
}

// The earth stone doubles the fire attack to 200. With the fire stone added, the doubled amount
// heals instead of hurting.
TEST_F(CombatTest, SoulStonesDoubleAndThenHeal) {
  Arrange("user.currentHP=500");
  GiveArtifact<EarthSoulStoneOld>();
  engine->MonsterAttackAction(m[0]);
  Expect("user.currentHP=300");
  GiveArtifact<FireSoulStoneOld>();
  engine->MonsterAttackAction(m[0]);
  Expect("user.currentHP=500");
}

TEST_F(CombatTest, AHealIsMultipliedAndDisturbed) {
  Arrange("c1.RcvCurrent=100 user.currentHP=1");
  GiveBuff(BuffType::RecoverDisturbed, 0.25);
  // The heal is multiplied by the current combination, so that has to be worked out first. Here it
  // makes 100 into 300, and the disturbance takes a quarter off.
  engine->UpdateCombination();
  out = engine->Heal(engine->GetBCB(1), 0, false);
  Expect("out.Param1=300 out.Param2=225 user.currentHP=226");
  // Without a card the amount stands alone; one far beyond the range of an int must end at the
  // maximum.
  engine->Heal(nullptr, 1e12, false);
  Expect("user.currentHP=1000");
}

using KillRewardTest = EngineTest;

// Of two skills of one kind the stronger pays and they do not add up: a quarter of 1000 heals 250,
// not 350. The maximum grows by 1000 * 0.1 + 7 = 107.
TEST_F(KillRewardTest, TheKillersStrongestSkillOfEachKindPays) {
  Arrange("user.currentHP=100 user.initHP=1000");
  Attach(1, "Carnivalism", 0.1);
  Attach(1, "Carnivalism", 0.25);
  Attach(1, "MaxHPChangeOnKill", 0.1)->Param2 = 7;
  Attach(1, "AddManaOnKill", 2);
  // Leaves m0 with one hit point, to show that damage without a kill pays nothing.
  Hit(m[0], 999);
  Expect("user.currentHP=100 user.maxHP=1000");
  const auto kill = Hit(m[0], 1);
  Expect("user.currentHP=350 user.maxHP=1107");
  const auto mana = kill->FindAll(MessageType::AddMana);
  EXPECT_EQ(mana.Count(), 3) << "one from the monster, two from the skill";
}

}  // namespace
