/*
 * Checks a monster's life: building it from its master row, rescaling and levelling it, and taking
 * hits, healing and debuffs. Tests of building edit the shared row first and then generate,
 * because the new monster is computed from the row as it stands. Hits go through the engine, and
 * the order of the events they raise is heard through skills that play named clips. Several tests
 * also pin the number of random draws, since an extra or missing draw would shift every later
 * result.
 */
#include "battle/engine/gm_pvp.h"
#include "battle/rules/rules_fixture.h"

namespace {

class MonsterInfoTest : public RulesTest {
 protected:
  // Hands out the shared table row and not a copy, so edits made through it reach the next
  // Generate.
  static Ref<MasterMonster> Kind() { return Tables().MasterMonster[3]; }

  // Replaces m0 by a new monster of kind 3.
  void Generate(double healthDelta, double attackDelta) {
    m[0] = New<MonsterInfo>();
    m[0]->Generate(battle, 3, healthDelta, attackDelta);
  }

  // Makes the monster play a clip named after each of these events, for Heard.
  static void Listen(const Ref<MonsterInfo>& mi, std::initializer_list<const char*> events) {
    for (const char* event : events) {
      // The clip name joins the kind and the event, as in "1:Die", so Heard tells who reacted as
      // well as to what. Doubled braces are literal ones for Format.
      GiveSkill(mi, Format("{{'Cndt':{{'Type':'MSC_MonsterEvent','Event':'{0}'}},"
                           "'PreEff':{{'Type':'MonsterPlayAnimation','ClipName':'{1}:{0}'}}}}",
                           event, mi->MasterMonsterID));
    }
  }

  std::string Heard() const {
    const auto clips = out->FindAll(MessageType::MonsterPlayAnimation);
    return Text::Join(clips.Select([](const Ref<GameMessage>& clip) { return clip->GetString("ClipName"); }), " ");
  }
};

TEST_F(MonsterInfoTest, LookGoodValuesKeepTheLeadingDigits) {
  // A count of 2 zeroes the last two digits, 12345 -> 12300, but the leading digit survives in
  // short numbers: 57 -> 50. Negative values come back unchanged.
  const int64_t cases[][3] = {{-5, -1, -5},      {9, -1, 9},  {99, -1, 90},  {1000, -1, 1000},
                              {12345, 2, 12300}, {57, 2, 50}, {570, 2, 500}, {199999, 2, 199900}};
  for (const auto& [value, digits, expected] : cases) EXPECT_EQ(MonsterInfo::GetLookGoodValue(value, digits), expected);
}

TEST_F(MonsterInfoTest, GenerateScalesTheRowAndAddsSkillBonuses) {
  Kind()->Defence = 5;
  Kind()->DFPerLevel = 12;
  Kind()->MaxDmgRatio = 0.37;
  Kind()->ExtraDamageGaugeRatio = 0.5;
  // GiveRow serves here only to get the ids of new rows; the m0 it is given is replaced by
  // Generate.
  Kind()->Skill = {GiveRow(m[0], "'Type':'StatUpAttack','Param1':3,'Param2':1")->ID,
                   GiveRow(m[0], "'Type':'StatUpHealth','Param2Min':40,'Param2Max':90")->ID};
  battle->ComfortRatio = 4;
  Generate(1.5, 2.5);
  // Defence: 5 + 12 x 1.5 x 4 = 77 -> 70 -> 70 / 4. Attack: 250 + round(1 + 3 x 2.5).
  Expect("m0.originalHealth=1500 m0.health=1540 m0.CurrentHP=1540 m0.attack=259 m0.originalAttack=250 m0.defence=17");
  // The gauge is half of the 1500 before the skill bonus, not of 1540. The health bonus takes
  // Param2Min, 40, without a draw.
  Expect("m0.maxDamage=500 m0.damageGaugeValue=750 m0.currentTurnToAtk=3 draws=0");
}

TEST_F(MonsterInfoTest, DefenceSumsWrapAsThirtyTwoBitSums) {
  Kind()->Defence = 2000000000;
  Kind()->DFPerLevel = 200000000;
  Generate(1, 1);
  // 2000000000 + 200000000 = 2200000000 passes the 32-bit limit, and less 4294967296 it is
  // -2094967296.
  Expect("m0.defence=-2094967296");  // a negative sum keeps all its digits

  Kind()->DFPerLevel = 0;
  // The same wrap must happen when a skill's bonus overflows the sum, while originalDefence keeps
  // the row's value.
  Kind()->Skill = {GiveRow(m[0], "'Type':'StatUpDefense','Param2':200000000")->ID};
  Generate(1, 1);
  Expect("m0.originalDefence=2000000000 m0.defence=-2094967296");
}

TEST_F(MonsterInfoTest, GenerateDrawsTheCounterBeforeTheElement) {
  Kind()->Element = "Random";
  Kind()->RandomInitialTTA = true;
  Kind()->Turn = 900;
  // The twin must be cloned before Generate so that it repeats the same random sequence. Its draws
  // are then made in the expected order, and the wide counter range makes a swapped order show.
  const Ref<BattleSnapShot> twin = Clone(battle);
  Generate(1, 1);
  EXPECT_EQ(m[0]->currentTurnToAtk, twin->RandomRange(2, 901));
  EXPECT_EQ(static_cast<int>(m[0]->atb), twin->RandomRange(0, 3));
  Expect("draws=2");
}

TEST_F(MonsterInfoTest, RescalingKeepsTheShareOfHitPointsButNotAFixedMaximum) {
  // 333 of 1000 carried over to 1500 is 499.5, which rounds to 500.
  m[1]->CurrentHP = 333;
  EXPECT_TRUE(m[1]->AdjustDelta(1.5, 1));
  Expect("m1.health=1500 m1.CurrentHP=500");

  // A MaxHP row fixes the total at 7 whatever the factor, and AdjustDelta reports false to say
  // that nothing was rescaled.
  Kind()->Skill = {GiveRow(m[0], "'Type':'MaxHP','Param2':7")->ID};
  Generate(50, 1);
  EXPECT_FALSE(m[0]->AdjustDelta(99, 1));
  Expect("m0.health=7 m0.CurrentHP=7");
}

TEST_F(MonsterInfoTest, PvpLevelsMultiplyTheFactorsAndRenewalRevives) {
  const auto pvp = New<GMPvP>(battle);
  pvp->mobLevelUpIncDef = 2;
  pvp->mobLevelUpIncAtk = 1.5;
  Arrange("m0.CurrentHP=10 m1.treated=true m1.CurrentHP=0 m1.attack=400");
  GiveDebuff(m[1], DebuffType::Sleep, 2);
  // The merged monster reaches level 2 and takes each factor twice: 1000 x 2 x 2 = 4000 hit points
  // and 100 x 1.5 x 1.5 = 225 attack. It is also healed in full from 10.
  m[0]->PvpMerge(*pvp, m[2]);
  m[1]->PvPRenew(*pvp, out);
  Expect("m0.Level=2 m0.CurrentHP=4000 m0.attack=225");
  Expect("m1.treated=False m1.CurrentHP=2000 m1.attack=400 m1.debuffs.Count=0");
  // The renewed monster gets a new ID, so an ID remembered from before no longer finds it.
  EXPECT_NE(m[1]->ID, 21);
  // The fixture's own engine is passed here instead of pvp, and levelling up with it throws.
  EXPECT_THROW(m[2]->PvpLevelUp(*engine, 1), Error);
}

TEST_F(MonsterInfoTest, HitsPassThroughTheMonstersDefences) {
  struct HitCase {
    const char* what;
    std::function<void()> prepare;
    int64_t damage;
    int damageType;
    const char* given;
    const char* then;
  };
  // The helpers copy their arguments into the action, because it runs after the helper has
  // returned and a reference to them would dangle.
  const auto row = [&](const char* fields) { return [=, this] { GiveRow(m[1], fields); }; };
  const auto skill = [&](const char* json) { return [=, this] { GiveSkill(m[1], json); }; };
  const auto debuff = [&](DebuffType type, double value) { return [=, this] { GiveDebuff(m[1], type, 2, value); }; };
  // m0 both taunts and shields those who don't, so m1 can't be hurt until m0 is treated.
  const auto guard = [&] { GiveRow(m[0], "'Type':'Taunt'"), GiveRow(m[0], "'Type':'NonTauntInvincible'"); };
  // The limit is 1000 x 0.1 = 100 a turn. After 60, a further 60 is cut to 40; when 150 has
  // already been taken the remainder is negative and must count as zero, not as healing.
  const auto limit =
      "{'Do':{'Type':'MSLimitTotalDamageInTurn','Value':0.1,'ValueType':'MaxHP'},"
      "'Cndt':{'Type':'MSC_MonsterEvent','Event':'AllTurnPassed'}}";
  const auto absorb = "{'Do':{'Type':'MSAbsorbDamage','AbsorbType':'Poison'}}";
  const auto hidden = row("'Type':'IgnoreNonEffectiveAtb'");
  // Sleep doubles the waking hit, 100 to 200, and turns into an immunity. The mark adds 50 to the
  // damage and gives the player 50. A death leaves the hit points at -200 unclamped, so a
  // BeforeDie recovery of 300 ends at 100.
  RunCases<HitCase>(
      {
          {"plain", [] {}, 300, 0, "m1.damageGaugeValue=500",
           "m1.CurrentHP=700 m1.damageGaugeValue=200 m1.HitCount=1 battle.totalMonDamageInBattle=300"},
          {"negative", [] {}, -300, 0, "m1.CurrentHP=900", "m1.CurrentHP=1000"},
          {"dodge", debuff(DebuffType::ClownMark, 50), 300, 0, "m1.dodgeCount=2",
           "m1.CurrentHP=1000 m1.dodgeCount=1 m1.HitCount=1 out.0.IsDodge=True out.0=MonsterStatChanged"},
          {"invincible", row("'Type':'Invincibility'"), 300, 0, "", "m1.CurrentHP=1000"},
          {"guarded", guard, 300, 0, "", "m1.CurrentHP=1000"},
          {"fallen guard", guard, 300, 0, "m0.treated=true", "m1.CurrentHP=700"},
          {"hidden, wrong element", hidden, 300, 2, "m1.hideAtb=true", "m1.CurrentHP=1000"},
          {"hidden, right element", hidden, 300, 1, "m1.hideAtb=true", "m1.CurrentHP=700"},
          {"waking", debuff(DebuffType::Sleep, 0), 100, 0, "",
           "m1.CurrentHP=800 m1.debuffs.Count=1 m1.debuffs.0.debuffType=SleepImmune m1.debuffs.0.lifeTime=6"},
          {"poison does not wake", debuff(DebuffType::Sleep, 0), 100, 4, "",
           "m1.CurrentHP=900 m1.debuffs.0.debuffType=Sleep"},
          {"floor", debuff(DebuffType::FixHPAboveValue, 10), 5000, 0, "", "m1.CurrentHP=10 m1.treated=False"},
          {"limit", skill(limit), 60, 0, "m1.DamageInTurn=60", "m1.CurrentHP=960 m1.DamageInTurn=100"},
          {"limit overdrawn", skill(limit), 60, 0, "m1.DamageInTurn=150 m1.CurrentHP=500", "m1.CurrentHP=500"},
          {"absorbed", skill(absorb), 60, 4, "m1.CurrentHP=500", "m1.CurrentHP=560 out.0.Damage=0"},
          {"not absorbed", skill(absorb), 60, 0, "m1.CurrentHP=500", "m1.CurrentHP=440"},
          {"mark and heal", debuff(DebuffType::ExDmgHealOnDamage, 50), 100, 0, "user.currentHP=500",
           "m1.CurrentHP=850 user.currentHP=550"},
          {"death", [] {}, 1200, 0, "battle.firstTargetID=21",
           "m1.CurrentHP=-200 m1.treated=True out.0=MonsterDead,AddMana user.currentMP=1 battle.firstTargetID=-1"},
          {"saved", row("'Type':'Recover','Condition':'BeforeDie','Param2':300"), 1200, 0, "",
           "m1.CurrentHP=100 m1.treated=False"},
      },
      [&](const HitCase& each) {
        each.prepare();
        Hit(m[1], each.damage, each.damageType);
      });
}

// The same on a stage of a few monsters and on one with more untreated than a hit keeps in place.
TEST_F(MonsterInfoTest, AKillRaisesItsEventsInOrder) {
  for (const int more : {0, 9}) {
    SCOPED_TRACE(more);
    Reset();
    for (int i = 0; i < more; ++i) battle->DungeonInfo->GetCurrentStage()->AddMonster(battle, 0, 1, 1);
    // The rows are given in another order than the events come, so the clips heard show the order
    // of events and not of rows.
    Listen(m[1], {"Die", "OneHitDie", "BeforeDie", "DamagedRightAfter", "BeforeDamaged"});
    for (const int side : {0, 2}) {
      // Both sides listen for left and right alike, so a neighbour told the wrong direction would
      // be heard.
      Listen(m[side], {"DieOthers", "LeftMonDie", "RightMonDie", "LeftMonDamaged", "RightMonDamaged"});
    }
    Hit(m[1], 1000);
    EXPECT_EQ(Heard(),
              "1:BeforeDamaged 1:DamagedRightAfter 2:LeftMonDamaged 1:BeforeDie 1:OneHitDie 1:Die "
              "0:RightMonDie 0:DieOthers 2:LeftMonDie 2:DieOthers");
    EXPECT_EQ(battle->GetKillerCard(m[1]->ID), 1);
  }
}

TEST_F(MonsterInfoTest, TheGaugeEndsOnceAndThenStaysEnded) {
  Arrange("m0.damageGaugeValue=100 m0.oriDamageGaugeValue=100");
  Listen(m[0], {"DamageGaugeEnd", "OnDamagedDamageGaugeEnded"});
  // The first hit leaves 40 of the gauge. The second uses it up and raises both events; the third
  // raises only the one for damage after the end.
  for (int i = 0; i < 3; ++i) Hit(m[0], 60);
  EXPECT_EQ(Heard(), "0:DamageGaugeEnd 0:OnDamagedDamageGaugeEnded 0:OnDamagedDamageGaugeEnded");
}

TEST_F(MonsterInfoTest, OutpostKillsDropCardPieces) {
  const Ref<MasterMonster> kind = m[0]->GetMasterMonster();
  kind->DropCardPieceID = 1;
  // A chance below 1 and a minimum unlike the maximum keep both the drop and its size open, and
  // the kill takes two draws.
  kind->PieceDropChance = 0.5;
  kind->PieceDropMin = 2;
  kind->PieceDropMax = 3;
  Arrange("battle.Mod=Outpost battle.StaminaBooster=true");
  Hit(m[0], 1000);
  Expect("battle.droppedItems.0.Reward.RewardValue=2 battle.droppedItems.0.Reward.Extra=1 draws=2");
}

TEST_F(MonsterInfoTest, HealingIsCutByTheStrongestDecrease) {
  m[0]->CurrentHP = 100;
  GiveDebuff(m[0], DebuffType::RcvDecreaseRatio, 2, 0.2);
  GiveDebuff(m[0], DebuffType::RcvDecreaseRatio, 2, 0.5);
  // Only the stronger cut counts: 101 x 0.5 = 50.5, cut to 50. The message keeps the amount asked
  // for beside the amount healed.
  out->Add(m[0]->RecoverHP(*engine, 101));
  Expect("m0.CurrentHP=150 out.0.Recover=101 out.0.RealRecover=50");
}

TEST_F(MonsterInfoTest, DebuffsLandUnlessTheMonsterIsImmune) {
  GiveRow(m[0], "'Type':'StunImmune'");
  GiveSkill(m[0], "{'Do':{'Type':'MSDebuffImmune','Immunes':['Freeze']}}");
  EXPECT_FALSE(m[0]->ActivateDebuff(battle, 1, 1, DebuffType::Stun));
  EXPECT_FALSE(m[0]->ActivateDebuff(battle, 1, 1, DebuffType::Freeze));
  // Immunity refuses before any chance is drawn.
  Expect("draws=0");

  // Resistance, unlike immunity, is weighed against a draw, so this refusal and the success after
  // it use one each.
  m[1]->StunResist = 1;
  EXPECT_FALSE(m[1]->ActivateDebuff(battle, 1, 1, DebuffType::Stun));
  EXPECT_TRUE(m[2]->ActivateDebuff(battle, 4, 1, DebuffType::Stun, {{"HideInfo", true}}));
  // HasDebuff answers with the turns left, not just yes or no.
  EXPECT_EQ(m[2]->HasDebuff(DebuffType::Stun), 4);
  Expect("draws=2 m2.debuffs.0.hideInfo=True");
}

TEST_F(MonsterInfoTest, EndingDebuffsUndoesOrFollowsThemUp) {
  GiveRow(m[0], "'Type':'PoisonToAttack'");
  // The poison's 40 goes onto the attack of 100 and must be taken off again when the poison ends.
  m[0]->ActivateDebuff(battle, 2, 40, DebuffType::Poison);
  Expect("m0.attack=140");
  m[0]->EndDebuffs(*engine, DebuffType::Poison, out);
  Expect("m0.attack=100");

  // Each freeze that ends strengthens one FreezeResist entry; the second round raises its value to
  // 2 and adds no second entry.
  for (int i = 0; i < 2; ++i) {
    m[1]->ActivateDebuff(battle, 1, 0, DebuffType::Freeze);
    m[1]->EndDebuffs(*engine, DebuffType::Freeze, out);
  }
  Expect("m1.debuffs.Count=1 m1.debuffs.0.debuffType=FreezeResist m1.debuffs.0.value=2 m1.debuffs.0.lifeTime=99");
}

}  // namespace
