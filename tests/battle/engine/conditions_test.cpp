/*
 * Checks when a skill's activation condition lets it fire. Holds writes a condition into a fresh
 * master skill row and asks CheckActivateCondition about a card, by default card 1 at the left end
 * of the field, so a test steers the answer by rearranging the battle between calls. Besides the
 * words themselves, the tests cover how words combine, where the card has to lie, and what holds a
 * skill back although its condition is met.
 */
#include "battle/engine/engine_fixture.h"

namespace {

class ConditionsTest : public EngineTest {
 protected:
  // Adds a new row at each call, so no condition or parameter carries over from an earlier one.
  // ConditionParams is a list of lists, and params becomes its only entry.
  bool Holds(const std::string& condition, List<double> params = {}, int cardID = 1) {
    const auto row = AddSkillRow("OnHit", condition);
    row->ConditionParams = {params};
    return engine->CheckActivateCondition(row, engine->GetBCB(cardID), false);
  }
};

TEST_F(ConditionsTest, EachWordHoldsUntilTheBattleChanges) {
  struct Word {
    const char* what;
    List<double> params;
    const char* given;   // the word holds after this
    const char* change;  // and no longer after this
    const char* then = "";
  };
  // Several rows sit on a boundary. TargetTurn reads 1.9 as turn 1. MonCntMore holds with 3
  // monsters for 3 and MonCntLess with 2 for 2, so both include their bound. Half of 1001 is
  // 500.5, so 500 is less and 501 is not. HighestAtk holds for card 1's 100 beside 99 but not
  // beside another 100. AttackedCountIsDivisibleBy with 3 and 1 wants a remainder of 1: 4 holds, 3
  // does not.
  Cases<Word>(
      {
          {"Left", {}, "", "battle.field=[2,1,3]"},
          {"Right", {}, "battle.field=[3,2,1]", "battle.field=[2,1,3]"},
          {"SubPos", {1}, "battle.field=[5,2,3] battle.hand=[4,1]", "battle.hand=[1,4]"},
          {"Myth", {}, "battle.myth=1", "battle.myth=2"},
          {"OddTurn", {}, "", "battle.turn=2"},
          {"MultipleTurn", {3}, "battle.turn=6", "battle.turn=7"},
          {"TargetTurn", {4, 1.9}, "", "battle.turn=2"},
          {"DeckCount", {3}, "", "battle.deck=[6]"},
          {"SwapChanceCntGE", {2}, "", "user.CurrentSwapChance=1"},
          {"UserHPRatioLess", {0.5}, "user.maxHP=1001 user.currentHP=500", "user.currentHP=501"},
          {"UserHPRatioGreaterEq", {0.5}, "user.currentHP=500", "user.currentHP=499"},
          {"MonCntMore", {3}, "", "m1.treated=true"},
          {"MonCntLess", {2}, "m1.treated=true", "m1.treated=false"},
          {"TargetIDContained", {0, 1}, "", "battle.firstTargetID=22"},
          {"CardAtb", {1}, "c1.attribute=Water", "c1.attribute=Earth"},
          {"SameJobRight", {}, "", "c2.job=Thief"},
          {"SameJobLeft", {}, "battle.field=[2,1,3]", "battle.field=[1,2,3]"},
          {"HighestAtk", {}, "c2.AtkCurrent=99 battle.field=[1,2,-99]", "c2.AtkCurrent=100"},
          {"FieldAllSword", {}, "c2.job=Thief", "battle.field=[1,2,-99]"},
          {"AllDiffClass", {}, "c2.job=Shaman c3.job=Monk", "c3.job=Summoner"},
          {"ExistCardsInFieldHand", {1, 1, 0}, "c2.MasterCardID=1 c4.MasterCardID=1", "c4.MasterCardID=0"},
          {"AnyCardInHand", {7, 1}, "c4.MasterCardID=1", "battle.hand=[-99,5]"},
          {"ExistCardInUsed", {1}, "c9.MasterCardID=1", "battle.used=[10]"},
          {"NotExistAtbInHand", {1}, "", "c5.attribute=Water"},
          {"ExistCardInFieldClonedBy", {7}, "c3.ClonedBy=7", "c3.ClonedBy=8"},
          {"CardTypeCountFieldHand:Snowman", {2}, "c2.MasterCardID=1 c4.MasterCardID=1", "battle.hand=[5]"},
          {"UsedCardCnt_GE", {2}, "", "battle.used=[9]"},
          {"AttackCnt_L", {2}, "", "c1.AtkCntOrigin=2"},
          {"AttackedCountIsDivisibleBy", {3, 1}, "c1.AttackedCountInTurn=4", "c1.AttackedCountInTurn=3"},
          {"RedMoonDay", {}, "battle.isRedMoonDay=true", "battle.isRedMoonDay=false"},
      },
      [&](const Word& word) {
        EXPECT_TRUE(Holds(word.what, word.params));
        Arrange(word.change);
        // Asked again on the same battle, so an answer remembered from the first call would fail
        // here.
        EXPECT_FALSE(Holds(word.what, word.params));
      });
}

TEST_F(ConditionsTest, WordsWithAnArgumentReadSkillsMonstersAndCounters) {
  Attach(1, "Stay");
  GiveDebuff(m[0], DebuffType::Poison, 0);
  GiveDebuff(m[1], DebuffType::Poison, 1);
  AddRule(ComponentType::FullMoon, 0, 0);
  battle->leaderCardTypeInGameCount.Set("Hero", 2);
  engine->attackedCardId = {2};
  // Words such as Fire and SameElement look at the combinations, which are worked out here.
  engine->UpdateCombination();
  for (const char* word : {"Magic:Stay", "NoMagic:Heavy", "SKILL_COUNT_E:Stay", "DebuffedMonCnt_E:Poison", "OnBlueMoon",
                           "ExistExtraComponent:FullMoon", "LEADER_CARDTYPE_INGAME_COUNT:Hero_G", "AttackCardType:Hero",
                           "AttackedCount_L", "Fire", "SameElement"}) {
    EXPECT_TRUE(Holds(word, {1})) << word;
  }
  // A word that cannot be understood is false and does not throw: an unknown debuff name, a number
  // in its place, a space after the colon, a missing or unknown suffix.
  for (const char* word :
       {"NoMagic:Stay", "TargetPoisoned", "DebuffedMonCnt:Poison", "DebuffedMonCnt_E:Sneeze", "DebuffedMonCnt_E:6",
        "DebuffedMonCnt_E: Poison", "LEADER_CARDTYPE_PASSEDTURN_COUNT:Hero_G", "PassedTurnLeaderType:Hero",
        "UsedCardCnt_X", "AttackedCount_L_X", "DebuffedMonCnt_E_X:Poison", "Water", "NoCombination", "Unheard", ""}) {
    EXPECT_FALSE(Holds(word, {1})) << word;
  }
  // Bad parameters do throw: a multiple of zero has no meaning, and a count cannot be compared
  // with a number that was not given.
  EXPECT_THROW(Holds("MultipleTurn", {0}), Error);
  EXPECT_THROW(Holds("DeckCount"), Error);
}

TEST_F(ConditionsTest, WordsCombineStrictlyFromTheLeft) {
  // Card 1 stands at the left, so this is (false and false) or true.
  EXPECT_TRUE(Holds("Right&Center|Left"));
  // Read from the left this is (true or false) and false. If & bound tighter than |, as in C++, it
  // would come out true.
  EXPECT_FALSE(Holds("Left|Center&Right"));
  EXPECT_TRUE(Holds("!Right&Left"));
}

TEST_F(ConditionsTest, AwayFromTheFieldASkillMustNameItsZone) {
  // The turn is odd, but card 4 is in the hand and the condition does not say so.
  EXPECT_FALSE(Holds("OddTurn", {}, 4));
  EXPECT_TRUE(Holds("OddTurn&Sub", {}, 4));
  // The words alone come to true for card 6 in the deck, yet denying a zone does not count as
  // naming it.
  EXPECT_FALSE(Holds("OddTurn|!InDeck", {}, 6));
  EXPECT_TRUE(Holds("InUsed", {}, 9));
  // Always needs no zone, though the silences below still stop it.
  EXPECT_TRUE(Holds("Always", {}, 6));

  GiveBuff(BuffType::HandSilence, 0);
  EXPECT_FALSE(Holds("Always", {}, 4));
  // An OnApplied skill passes from the hand without naming its zone and in spite of the hand's
  // silence.
  EXPECT_TRUE(engine->CheckActivateCondition(AddSkillRow("OnApplied", "OddTurn"), engine->GetBCB(4), false));
  GiveBuff(BuffType::Silence, 0);
  EXPECT_FALSE(Holds("Always"));
}

TEST_F(ConditionsTest, LeaderSkillsAndSpentGroupsAreHeldBack) {
  const auto row = AddSkillRow("OnHit");
  const auto mayFire = [&](int cardID) { return engine->CheckActivateCondition(row, engine->GetBCB(cardID), false); };
  row->LeaderSkill = true;
  engine->currentLeaderCardID = 2;
  Attach(3, "SecondLeader");
  // Card 2 is the current leader and card 3 counts as one through SecondLeader; card 1 is neither.
  EXPECT_EQ((List<bool>{mayFire(1), mayFire(2), mayFire(3)}), (List<bool>{false, true, true}));

  row->SubSkillIDs = {77};
  // The group holding sub-skill 77 is entered as already spent, so even card 2, which passed
  // above, is refused.
  battle->AddLimitSkillGroups({{77}}, {0});
  EXPECT_FALSE(mayFire(2));
}

TEST_F(ConditionsTest, LookingAtASkillTakesNoId) {
  const int skillID = AddSkillRow("OnHit")->ID;
  engine->GetBCB(1)->GiveSKill(skillID, 1);
  const uint64_t before = battle->Digest();
  EXPECT_EQ(engine->GetDummySkill(1, skillID)->CasterCardID, 1);
  // Card 2 was not given the skill, so there is nothing to look at.
  EXPECT_FALSE(engine->GetDummySkill(2, skillID));
  EXPECT_EQ(battle->Digest(), before);
}

}  // namespace
