/*
 * Checks how the cards on the field turn into named combinations and one multiplier, and how the
 * stats sent to the screen follow from them. Most of the work is done by calling UpdateCombination
 * or AttachStatMap on the engine directly and then reading battle->combos and currentMultiplier.
 * The stat map test goes further and compares a battle whose stats were watched with an unwatched
 * copy, and the history test plays whole attacks.
 */
#include "battle/engine/engine_fixture.h"

namespace {

using CombinationsTest = EngineTest;

// The factors from Prepare are multiplied and expected at two decimals: Fire 1.5 times Straight
// 1.75 is 2.625 and must read 2.63, Fire with Double is 1.875 and must read 1.88. In the first row
// an attack of 100 times 3 is shown as 300.
TEST_F(CombinationsTest, TheFieldFormsAnElementAndAJobPattern) {
  struct Field {
    const char* what;
    const char* given;
    double multiplier;
    const char* then = "";
  };
  Cases<Field>(
      {
          {"Fire,Triple", "", 3, "out.StatMap.1.Atk=300"},
          {"Fire,Straight", "c2.job=Warrior c3.job=Thief", 2.63},
          {"AllElement,Flush", "c2.attribute=Water c3.attribute=Earth c3.job=Thief", 1.82},
          {"Double", "c2.attribute=Wild c3.job=Shaman", 1.25, "battle.combos.0.job=Knight"},
          {"Fire,Double", "c1.job=Wolf c3.job=Wolf", 1.88, "battle.combos.1.jobCategory=Wild"},
          {"Fire", "c1.job=Wild c3.job=Wild", 1.5},
          {"Fire,Straight", "battle.field=[-99,2,-99]", 2.63},
          {"", "c2.attribute=Water c2.job=Monk c3.job=Shaman", 1},
      },
      [&](const Field& field) {
        // The answer is kept in out because the first row's last column reads the StatMap from it.
        out = engine->UpdateCombination();
        EXPECT_EQ(Text::Join(battle->combos.Select([](const auto& c) { return EnumName(c->Type); }), ","), field.what);
        EXPECT_EQ(battle->currentMultiplier(), field.multiplier);
      });
}

TEST_F(CombinationsTest, BuffsAndRulesMultiplyBeforeTheyAdd) {
  const auto give = [&](BuffType type, double value, const char* name) {
    GiveBuff(type, value);
    LastBuff()->extraParam = name;
    LastBuff()->ownerCardID = 1;
  };
  // extraParam names the combination a buff waits for. The field is Fire and Triple, so the buffs
  // for Water and Sword must add nothing.
  give(BuffType::ExtraMultiplier, 0.25, "Fire");
  give(BuffType::ExtraMultiplier, 100, "Water");
  give(BuffType::IncreaseMultiplier, 0.5, "Triple");
  give(BuffType::IncreaseMultiplier, 0.5, "Sword");
  give(BuffType::BaseMultiplier, 1, "");
  AddRule(ComponentType::BaseMultiplier, 0, 0.5);
  engine->UpdateCombination();
  // The base buff gives 1 + 1 = 2, the rule 1 + 0.5 = 1.5, Fire 1.5, and the Triple's 2 is raised
  // by half to 3. That makes 13.5, and the extra 0.25 is added last for 13.75; added any earlier
  // it would be multiplied too.
  EXPECT_EQ(battle->currentMultiplier(), 2 * 1.5 * 1.5 * 3 + 0.25);
  EXPECT_EQ(battle->combos.Select(&CardCombinationInfo::ValueToMul), (List<double>{2, 1.5, 1, 1.5, 3, 1}));
  // Nothing changed since the last update, so this one sends no stats.
  EXPECT_FALSE(engine->UpdateCombination()->Has("StatMap"));
}

TEST_F(CombinationsTest, AStatMapNoScreenReadsLeavesTheSkillsInTheOrderAReadOneDoes) {
  // The first card's skill asks the hand for its attack, and so sorts the hand's skills, or it reads only itself.
  struct Reach {
    const char* what;
    const char* magic;
    const char* word;            // of its first number
    bool raisedByAWord = false;  // by a skill of its caster, card 2, whose number reads the hand
    bool sortsTheHand = true;
    const char* given = "";
    const char* then = "";
  };
  Cases<Reach>(
      {
          {"asks the hand", "ChangeAtkToTopAtkInHand", "Done"},
          {"a raise by a number that reads the hand", "IncreaseAtkBuff", "HAND_CARDS_ATK"},
          {"an element by a number that reads the hand", "ChangeAtbToWater", "HAND_CARDS_ATK"},
          {"a raise raised by its caster's number", "IncreaseAtkBuff", "", true},
          {"a plain raise", "IncreaseAtkBuff", "Done", false, false},
          {"a plain ratio", "ChangeAtkRatioPersist", "", false, false},
      },
      [&](const Reach& reach) {
        for (const int id : {1, 2, 3, 4, 5, 6}) {
          // Attached as 3, then 1, so that a sort by ActivateOrder shows up as 1, 3.
          Attach(id, "Plain")->ActivateOrder = 3;
          Attach(id, "Plain")->ActivateOrder = 1;
        }
        const auto skill = Attach(1, reach.magic, 0.5);
        skill->ActivateOrder = 2;
        skill->Param1Mod = reach.word;
        if (reach.raisedByAWord) {
          // The id 9001 ties the two skills together: the raiser on card 2 lists it as the skill
          // whose parameter it raises.
          skill->masterSkillID = 9001;
          skill->CasterCardID = 2;
          const auto raiser = Attach(2, "IncreaseParamRatio", 1);
          raiser->Param1Mod = "HAND_CARDS_ATK";
          raiser->ExtraParams.Set("IncreaseParamSkillIDs", List{9001});
        }
        // Copied before the stats are worked out, since that call may sort skills in place.
        const auto before = battle->PreviewCopy();
        engine->AttachStatMap(engine->NewMessage(), battle->field);
        const List<int> sorted{1, 3};
        EXPECT_EQ(battle->GetBCB(4)->skills->Select(&Skill::ActivateOrder) == sorted, reach.sortsTheHand);
        // Card 6 lies in the deck, so its skills must keep the order they were attached in.
        EXPECT_EQ(battle->GetBCB(6)->skills->Select(&Skill::ActivateOrder), (List<int>{3, 1}));

        // The same work is repeated on the copy with the engine unwatched, and the two battles
        // must not differ, skill order included. The watched battle is put back afterwards.
        const auto read = std::exchange(engine->battleStatus, before);
        const auto quiet = engine->Unwatch();
        engine->AttachStatMap(engine->NewMessage(), before->field);
        EXPECT_EQ(before->FirstDifference(read), "");
        engine->battleStatus = read;
      });
}

TEST_F(CombinationsTest, AnAttackShowsTheCombinationsOfEveryAttackSoFar) {
  ASSERT_TRUE(Act("Attack"));
  ASSERT_TRUE(Act("Attack"));
  const auto shown = out->Find(MessageType::AttackReady)->Get<List<List<Ref<CardCombinationInfo>>>>("ComboHistory");
  ASSERT_EQ(shown.Count(), 2);
  EXPECT_FALSE(shown[1].Empty());
  EXPECT_EQ(shown, battle->comboHistory) << "the battle's own records, attack by attack";
}

TEST_F(CombinationsTest, WildJobsTakeTheFirstBestTriple) {
  using enum Job;
  // 220 is the number of unordered triples, repeats allowed, that ten jobs can form: 12 * 11 * 10
  // / 6.
  EXPECT_EQ(GameMaster::CombinationList().Count(), 220);
  EXPECT_EQ(engine->GetBestJobCombination({Monk, Wild, Wild}), (List<Job>{Monk, Monk, Monk}));
  // The straight at 1.75 beats the double at 1.25 that a second Thief or Knight would make.
  EXPECT_EQ(engine->GetBestJobCombination({Thief, Wild, Knight}), (List<Job>{Knight, Warrior, Thief}));
  // Doubling the Knight or the Monk is worth the same 1.25, so the triple that comes first in the
  // list wins.
  EXPECT_EQ(engine->GetBestJobCombination({Monk, Wild, Knight}), (List<Job>{Knight, Knight, Monk}));
  // With level multipliers no triple gains anything, and the jobs come back as given.
  Arrange("user.BaseMultiplier=[1,1,1,1]");
  EXPECT_EQ(engine->GetBestJobCombination({Monk, Wild, Wild}), (List<Job>{Monk, Wild, Wild}));
}

}  // namespace
