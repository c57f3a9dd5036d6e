/*
 * Checks artifacts at the moment they are picked up, when their event fires, and around an attack,
 * along with the conditions and extensions that scale damage and stats. Gain builds an artifact
 * from a row text and puts it on the user, and Go then raises the one event these rows listen to.
 * The tables give each case a setup and the state expected afterwards, including the number of
 * random draws, so an extra or missing draw fails as well. Effects at the event need Gain first
 * and Go second, and both write their messages to the shared `out`.
 */
#include "battle/rules/artifacts/artifact_family.h"
#include "battle/rules/rules_fixture.h"

namespace {

class ArtifactTest : public RulesTest {
 protected:
  // Picks up the artifact of that class and fields; its event is "Go". Its start message goes to `out`.
  Ref<Artifact> Gain(const std::string& fields) {
    // The text is appended right after 'Type':, so `fields` has to start with the quoted type
    // name, and further fields follow after commas.
    const auto row = Fill(New<MasterLabArtifact>(), "'ActivateCondition':'Go','Type':" + fields);
    out->Add(engine->AddArtifact(row)->children[0]);
    // A new artifact is appended to the user's list, so the last one is the one just gained.
    return battle->User->Artifacts.Last();
  }

  // Wraps one extension in a plain 'Artifact' row and returns it as T. As with Gain, `fields`
  // starts with the type name, here the extension's.
  template <class T>
  Ref<T> GainExtension(const std::string& fields) {
    return Gain("'Artifact','Extension':[{'Type':" + fields + "}]")->Extensions[0].Cast<T>();
  }

  void Go() { engine->OnUserEvent(out, "Go"); }
};

// An unknown type, extension, field or element has to fail while the artifact is being gained, not
// later when its event comes.
TEST_F(ArtifactTest, BadRowsAreErrors) {
  for (const char* row : {"'Nothing'", "'MSSummon'", "'Artifact','Extension':[{'Type':'Flask'}]",
                          "'Artifact','Extension':[{'Type':'ChangeUserHP','Typo':1}]",
                          "'Artifact','Extension':[{'Type':'ElementalShield','Element':'Wind'}]"}) {
    EXPECT_THROW(Gain(row), Error) << row;
  }
}

// No event is raised here, so each change comes from the pickup alone. YellowPotion divides its
// 300 by the ComfortRatio of 10 and adds 30, while YellowDustPotion raises the maximum by a
// quarter and leaves current health at 1000. CopyMachine skips the destroyed card and makes 9
// copies, with one draw for each, so the deck grows from 3 to 12.
TEST_F(ArtifactTest, WhenPickedUp) {
  RunCases<Case>(
      {
          {"'RobotHand','Value':2", "", "battle.hand=[4,5,-99,-99] out=General"},
          {"'TricksterGloves','Value':2", "", "user.MaxSwapChance=5 user.CurrentSwapChance=2"},
          {"'BluePotion','Value':2", "", "user.CurrentSwapChance=4"},
          {"'YellowDustPotion','Value':0.25", "", "user.maxHP=1250 user.currentHP=1000"},
          {"'YellowPotion','Value':300", "battle.ComfortRatio=10", "user.maxHP=1030"},
          {"'Neuralyzer','Value':3", "c1.Tier=3", "c2.Tier=3 out.0.children.Count=9"},
          {"'Frypan','Value':2", "", "user.userBuffList.0.buffType=StackShield user.userBuffList.0.value=2"},
          {"'PopularSword'", "c1.job=Thief c2.job=Priest", "c1.job=Knight c2.job=Priest"},
          {"'PopularStaff'", "c1.job=Summoner", "c1.job=Shaman out.0=ChangeJob"},
          {"'PopularBook'", "c2.job=Priest", "c2.job=Monk"},
          {"'LegendCardCollection'", "", "battle.reservedPopupBoxes.0.data.PickCnt=3"},
          {"'CopyMachine'", "c9.Destroyed=true", "battle.deck.Count=12 out.0.8.Depth=8 out.0.8.Param1=9 draws=9"},
      },
      [&](const Case& each) { Gain(each.what); });
}

// Several cases pin down a limit: swap chances stop at 3, TricksterTurret fires with 3 of them but
// not by default, and a flip of 9 stops at the three deck cards. For ChangeUserHP, half of the 400
// lost health is 200, the fixed 40 is halved by ComfortRatio to 20, and 600 + 200 + 20 = 820.
TEST_F(ArtifactTest, AtTheirEvent) {
  RunCases<Case>(
      {
          {"'ManaGenerator','Value':3", "", "user.currentMP=3"},
          {"'RecycleShunt'", "user.CurrentSwapChance=1", "user.CurrentSwapChance=2"},
          {"'RecycleShunt'", "user.CurrentSwapChance=3", "user.CurrentSwapChance=3"},
          {"'TricksterHat'", "user.CurrentSwapChance=0", "user.CurrentSwapChance=3"},
          {"'GiantHeart','Value':0.1", "", "user.maxHP=1100"},
          {"'GiantFist'", "", "user.Artifacts.0.passedTurn=2"},
          {"'MagicTechRevolver','Value':0.25", "m0.treated=true m2.treated=true", "m1.CurrentHP=750 draws=1"},
          {"'TricksterRevolver','Value':0.25", "m0.treated=true m1.treated=true m2.treated=true", "draws=0"},
          {"'TricksterTurret','Value':0.25", "", "battle.totalMonDamageInBattle=0 draws=0"},
          {"'TricksterTurret','Value':0.25", "user.CurrentSwapChance=3", "battle.totalMonDamageInBattle=250"},
          {"'MagicTechTurret','Value':0.1", "user.maxHP=2000", "m0.CurrentHP=800 m2.CurrentHP=800"},
          {"'TricksterFluoroscope','Value':2", "", "battle.deckFlipped=[7,8] out.1.FlippedCardInfos.1.ID=8"},
          {"'TricksterFluoroscope','Value':9", "", "battle.deckFlipped=[6,7,8]"},
          {"'TricksterFluoroscope','Value':1", "battle.deckFlipped=[8]", "out=ArtifactStart"},
          {"'Artifact','Extension':[{'Type':'MonsterDamage','Timing':'Go','Target':'All','Damage':5,'Ratio':0.1,"
           "'DamageBase':'MaxHP'}]",
           "", "m0.CurrentHP=895 m2.CurrentHP=895"},
          {"'Artifact','Extension':[{'Type':'MonsterDamage','Timing':'Go','Target':'Random','Damage':5}]", "",
           "battle.totalMonDamageInBattle=5 draws=1"},
          {"'Artifact','Extension':[{'Type':'ChangeUserHP','Timing':'Go','LostHPRatio':0.5,'Fixed':40}]",
           "user.currentHP=600 battle.ComfortRatio=2", "user.currentHP=820"},
          {"'Artifact','Extension':[{'Type':'ChangeUserHP','Timing':'Go','Ratio':-0.1}]", "",
           "user.currentHP=900 out.1.Immediately=True"},
      },
      [&](const Case& each) {
        // The artifact has to be on the user before the event is raised, or nothing would answer
        // it.
        Gain(each.what);
        Go();
      });
}

TEST_F(ArtifactTest, AroundAnAttack) {
  const auto mirror = Gain("'ReflectArtifact','Value':0.5").As<ReflectArtifact>();
  const auto mask = Gain("'PlagueDoctorMask','Value':0.5").As<PlagueDoctorMask>();
  Gain("'ShieldGenerator','Value':0.5");
  GiveDebuff(m[1], DebuffType::Poison, 2, 30);
  // This second poison, given with 0, must add nothing: half of 30 is 15, which leaves 985, while
  // half of 500 would show at once.
  GiveDebuff(m[1], DebuffType::Poison, 0, 500);

  mirror->Do(*engine, m[0]);
  mask->Do(*engine, m[1], out);
  // ShieldGenerator takes the damage from this message, so it has to be in `out` before Go. Half
  // of 81 is 40.5, and the shield gets 40.
  out->Add(*engine, MessageType::MonsterAttack)->Set(RuleValue::DamageOnHealth, int64_t{81});
  Go();
  Expect("m0.CurrentHP=950 m1.CurrentHP=985");
  EXPECT_EQ(battle->User->GetShieldValue(), 40);
}

// For the soul stones the three cards passed in must all have the element: one Water card among
// them is enough to break FireSoulStone.
TEST_F(ArtifactTest, MultiplierConditions) {
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"'FireSoulStone'", "", true},
      {"'FireSoulStone'", "c2.attribute=Water", false},
      {"'WaterSoulStone'", "c1.attribute=Water c2.attribute=Water c3.attribute=Water", true},
      {"'EarthSoulStone'", "", false},
      {"'RPGRuleBook'", "c1.job=Monk c2.job=Shaman", true},
      {"'RPGRuleBook'", "c1.job=Monk c2.job=Wolf", false},
      {"'WhiteBelt'", "c1.Tier=1", true},
      {"'WhiteBelt'", "c1.Tier=2", false},
      {"'VioletDustPotion'", "", true},
  };
  for (const auto& [row, given, holds] : cases) {
    // Cases change the cards and add an artifact, so each starts from a fresh battle.
    Reset();
    Arrange(given);
    EXPECT_EQ(Gain(row).As<BaseMultiplierArtifact>()->CheckCondition(*engine, battle->User->cardinfos.Take(3)), holds)
        << row << " " << given;
  }
}

TEST_F(ArtifactTest, AShieldHoldsWithinItsBounds) {
  const auto shield =
      GainExtension<ElementalShield>("'ElementalShield','Element':'Water','Ratio':0.5,'UserHPRatioLTE':0.3");
  // At full health the condition fails, and a ratio of 1 leaves the damage as it is.
  EXPECT_EQ(shield->GetRatio(battle, CardAttribute::Water), 1);
  Arrange("user.currentHP=300");
  // 300 of 1000 is exactly the bound of 0.3, which is included.
  EXPECT_EQ(shield->GetRatio(battle, CardAttribute::Water), 0.5);
  EXPECT_EQ(shield->GetRatio(battle, CardAttribute::Fire), 1);
}

TEST_F(ArtifactTest, StatChangesFilterAndGrow) {
  Arrange("battle.ComfortRatio=10");
  // The first case passes all its filters and gives 100 * 1.5 + 20 / 10 = 152, as ComfortRatio
  // divides the fixed part. A filter that fails leaves the stat at 100. The last case has no
  // starting bonus and grows at the event: 100 * 1.5 + 3 = 153.
  const std::pair<const char*, double> cases[] = {
      {"'Ratio':1.5,'Fixed':20,'Element':'Fire','JobCategory':'Sword','Job':'Knight','Tier':0", 152},
      {"'Ratio':1.5,'Element':'Water'", 100},
      {"'Ratio':1.5,'CurrentSwapChance':2", 150},
      {"'Ratio':1.5,'CurrentSwapChance':999", 100},
      {"'StatType':'AtkCnt','IncFixed':3,'IncRatio':0.5,'Timing':'Go'", 153},
  };
  // There is no reset between cases, so earlier artifacts stay on the user. That does no harm,
  // because each check asks its own extension directly instead of reading the card's final stat.
  for (const auto& [fields, expected] : cases) {
    const auto change = GainExtension<ChangeCardStat>("'ChangeCardStat'," + std::string(fields));
    Go();
    EXPECT_EQ(change->GetStat(100, engine->GetBCB(1), battle), expected) << fields;
  }
}

}  // namespace
