/*
 * Casts single magic words on monster m1 and checks what they do to the stage and which messages
 * they send. Most tests are tables: a row arranges state from its given text, casts the word
 * through OnSkill, compares the returned flag with acts, and then checks its then text. Messages
 * gather in out, and draws counts the random draws taken.
 */
#include "battle/rules/components/extra_component.h"
#include "battle/rules/rules_fixture.h"

namespace {

class MonsterMagicTest : public RulesTest {
 protected:
  struct MagicCase {
    const char* what;
    double param1;
    double param2;
    const char* given;
    const char* then;
    // False means the word must report that it did nothing, which differs from a word that acts
    // but sends no message.
    bool acts = true;
  };

  // Card 1 casts the word on m1.
  bool Cast(const std::string& word, double param1, double param2, const std::string& target = "Target") {
    const auto skill = New<Skill>();
    skill->MonMagic = word;
    skill->MonTarget = target;
    skill->Param1 = param1;
    skill->Param2 = param2;
    skill->Param1Mod = skill->Param2Mod = "Done";
    skill->CasterCardID = skill->OwnerCardID = 1;
    return m[1]->OnSkill(skill, *engine, out);
  }

  // The optional prepare step sets the stage up again for each row, so one row's damage does not
  // leak into the next.
  void Run(std::initializer_list<MagicCase> cases, const std::function<void()>& prepare = {}) {
    RunCases(
        cases, [&](const MagicCase& each) { EXPECT_EQ(Cast(each.what, each.param1, each.param2), each.acts); },
        prepare);
  }
};

TEST_F(MonsterMagicTest, DamageWords) {
  // Fractions are cut, so 250.9 takes 250 and 0.9 does nothing. In FixedDamageByMaxHP the second
  // parameter is a ceiling: 0.1 of 1000 is 100, but with 30 given only 30 is lost. Damage with 2.5
  // lands three hits of 80, hence 760.
  Run({
      {"FixedDamage", 250.9, 0, "m1.defence=90", "m1.CurrentHP=750 out.0.DamageType=-1"},
      {"FixedDamage", 0.9, 0, "", "out=", false},
      {"FixedDamage", 10, 0, "m1.treated=true", "out=", false},
      {"FixedDamageByDef", 3, 0, "m1.defence=90", "m1.CurrentHP=730"},
      {"FixedDamageByMaxHP", 0.1, 500, "m1.CurrentHP=400", "m1.CurrentHP=300"},
      {"FixedDamageByMaxHP", 0.1, 30, "", "m1.CurrentHP=970"},
      {"FixedDamageByCurrentHP", 0.1, 500, "m1.CurrentHP=400", "m1.CurrentHP=360"},
      {"Extra1Gift", 40, 0, "m1.dodgeCount=1", "m1.CurrentHP=1000"},
      {"Damage", 50, 2.5, "m1.defence=10 m1.atb=Earth",
       "m1.CurrentHP=760 out=ForceDamage,ForceDamage,ForceDamage out.1.WaitTime=0.055 out.2.WaitTime="},
      {"SplashDamage", 100, 30, "", "m0.CurrentHP=970 m1.CurrentHP=900 m2.CurrentHP=970 out.0=ForceDamage,ForceDamage"},
      {"SplashDamage", 100, 30, "m0.treated=true", "m0.CurrentHP=1000 m2.CurrentHP=970"},
      {"SealMonster", 3, 0, "m1.CurrentHP=0", "out=", false},
      {"6", 1, 1, "", "m1.debuffs.Count=0", false},
  });
  Run({{"Extra1Gift", 40, 0, "m1.dodgeCount=1", "m1.CurrentHP=960 out.0.DmgMotion=eat"}},
      [&] { GiveRow(m[1], "'Type':'GiftTaker','Motion':'eat'"); });
}

TEST_F(MonsterMagicTest, WideAreaBoostsAddUp) {
  // The boosts are summed before they apply: 100 x (1 + 0.25 + 0.25) is 150, where multiplying in
  // turn would give 156. The second cast has a single target and stays at 100.
  for (const double boost : {0.25, 0.25}) {
    battle->DungeonInfo->ExtraComponents.Add(
        ExtraComponent::CreateExtraComponent(battle, ComponentType::WideAreaDamageBoost, 0, boost, 5));
  }
  Cast("Damage", 100, 1, "All");
  Cast("Damage", 100, 1);
  Expect("out.0.Damage=150 out.1.Damage=100");
}

TEST_F(MonsterMagicTest, WordsThatFeedOnDebuffs) {
  Run(
      {
          {"PoisonBurst", 0, 2, "", "m1.CurrentHP=940 m1.debuffs.0.lifeTime=3"},
          {"PoisonBurstCure", 0, 2, "", "m1.CurrentHP=940 m1.debuffs.0.lifeTime=0"},
          {"PoisonBurstAndInit", 0, 2, "", "m1.CurrentHP=940 m1.debuffs.1.lifeTime=0"},
          {"TotalPoisonBurst", 0, 2, "", "m1.CurrentHP=900 m1.debuffs.0.lifeTime=3"},
          {"TotalPoisonBurstAndInit", 0, 2, "", "m1.CurrentHP=900 m1.debuffs.0.lifeTime=0"},
          {"CurePoison", 0, 0, "", "m1.debuffs.Count=3 out=UpdateMonsterDebuffs"},
          // Two kinds count: the poisons and the attack decreases.
          {"DamageIncreaseByDebuffTypeCnt", 10, 3, "", "m1.CurrentHP=930"},
      },
      [&] {
        // Differing lengths tell the formulas apart: TotalPoisonBurst counts the turns left, (10 x
        // 3 + 20 x 1) x 2 = 100, while PoisonBurst takes 60.
        GiveDebuff(m[1], DebuffType::Poison, 3, 10);
        GiveDebuff(m[1], DebuffType::Poison, 1, 20);
        // Both attack decreases count as one kind and SleepImmune as none, so the counting word
        // deals 10 x (1 + 2 x 3) = 70.
        for (const auto type : {DebuffType::AtkDecreaseFixed, DebuffType::AtkDecreaseRatio, DebuffType::SleepImmune}) {
          GiveDebuff(m[1], type, 1);
        }
      });
  Run({{"PoisonBurst", 0, 2, "", "out=", false}, {"CurePoison", 0, 0, "", "out="}});
}

TEST_F(MonsterMagicTest, DebuffWords) {
  // A resisted stun still costs its random draw. The stored value is what was really taken: 500
  // against 100 attack records 100.
  Run({
      {"Stun", 2, 1, "", "m1.debuffs.0.lifeTime=2 draws=1 out=MonsterDebuffed"},
      {"Stun", 2, 1, "m1.StunResist=1", "m1.debuffs.Count=0 draws=1 out="},
      {"AtkDecreaseFixed", 2, 500, "", "m1.attack=0 m1.debuffs.0.value=100 out.0.DecAtk=100"},
      {"AtkDecreaseRatio", 2, 0.255, "", "m1.attack=75 m1.debuffs.0.value=25"},
      {"DefDecreaseFixed", 2, 7, "m1.defence=20", "m1.defence=13 out.0.DecDef=7"},
      {"DefDecreaseRatio", 2, 0.5, "m1.defence=21", "m1.defence=11"},
      {"Poison", 2, 7.9, "", "m1.debuffs.0.value=7"},
      {"ClownMark", 2, 7.9, "", "m1.debuffs.0.value=7"},
      {"RcvDecreaseRatio", 2, 0.5, "", "m1.debuffs.0.value=0.5"},
      {"Untaunt", 2, 0, "", "m1.debuffs.Count=0", false},
  });
  Run(
      {
          {"Freeze", 2, 0.5, "", "m1.debuffs.Count=3 out="},
          {"Freeze", 3, 0.5, "", "m1.debuffs.3.lifeTime=1 m1.debuffs.3.value=0.5"},
          {"Sleep", 3, 0, "", "m1.debuffs.Count=3 out="},
          {"ForceTaunt", 3, 0, "", "m1.debuffs.2.debuffType=ForceTaunt out.0.ForceTaunt=True"},
      },
      [&] {
        // The value 2 is cut from a freeze's length: 2 turns are absorbed, 3 turns land as 1.
        GiveDebuff(m[1], DebuffType::FreezeResist, 99, 2);
        GiveDebuff(m[1], DebuffType::SleepImmune, 1);
        GiveDebuff(m[1], DebuffType::Untaunt, 1);
      });
}

// A debuff attempt takes one message id whether it lands, is absorbed or names nothing; the other words take none
// when they do nothing.
TEST_F(MonsterMagicTest, EveryDebuffAttemptTakesOneMessageID) {
  GiveSkill(m[1], "{'Do':{'Type':'MSDebuffImmune','Immunes':['Freeze']}}");
  for (const auto& [word, ids] : List<std::pair<std::string, int>>{
           {"Stun", 1}, {"Freeze", 1}, {"Untaunt", 1}, {"NoSuchWord", 1}, {"FixedDamage", 0}}) {
    SCOPED_TRACE(word);
    // Making a message takes the next id. The second reading takes one too, hence the extra 1
    // subtracted.
    const int before = GameMessage().ID;
    Cast(word, 0.5, 1);
    EXPECT_EQ(GameMessage().ID - before - 1, ids);
  }
  Expect("m1.debuffs.Count=1");
}

TEST_F(MonsterMagicTest, ALongerDecreaseTakesOverWhatShorterOnesHold) {
  // Attack falls to 30, then to 10. The last cast takes those 10 and 40 more from the one-turn
  // decrease, whose value drops from 70 to 30; the three-turn one keeps its 20.
  Cast("AtkDecreaseFixed", 1, 70);
  Cast("AtkDecreaseFixed", 3, 20);
  Cast("AtkDecreaseFixed", 2, 50);  // only 10 attack is left to take
  Expect("m1.attack=0 m1.debuffs.0.value=30 m1.debuffs.1.value=20 m1.debuffs.2.value=50");
}

}  // namespace
