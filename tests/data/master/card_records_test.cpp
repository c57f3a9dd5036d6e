/*
 * Checks the values that card, skill, character and mastery rows work out from their JSON fields.
 * A test reads a lone row with ReadRow, or puts rows in the shared store with InstallRows when the
 * getter has to look others up by ID. Tables, texts and owned cards must be in place before the
 * getter runs. The expected numbers follow from the JSON beside them, so both change together.
 */
#include "battle/model/battle_snapshot.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/model/skill.h"
#include "data/master/illustration_info.h"
#include "data/master/tier_color.h"
#include "record_test_helpers.h"

namespace {

using CardRecordsTest = MasterRecordTest;

TEST_F(CardRecordsTest, StatsFollowTheirCurves) {
  const auto card =
      ReadRow<MasterCard>(R"({"MaxLv": 3, "MinSTR": 100, "STR": [201, 300], "TrMinSTR": 400, "TrSTR": [500],
    "AtkRatio": 1, "RcvRatio": 0.5, "HthRatioMin": 2, "HthRatioMax": 4})");
  EXPECT_EQ(card->GetAttack(2, 0), 151);  // 150.5 rounds away from zero
  // Grade 9 is past the end of STR and takes its last entry.
  EXPECT_EQ(card->GetAttack(3, 9), 300);
  // Level 5 lies beyond MaxLv 3, and 500 fits the same line carried on: 100 + (300 - 100) * 4 / 2.
  EXPECT_EQ(card->GetAttack(5, 1), 500);
  // The flag switches to the Tr values: halfway from 400 to 500 is 450, times RcvRatio 0.5 is 225.
  EXPECT_EQ(card->GetRecover(2, 4, true), 225);
  // The health ratio climbs with the level too: attack 200 times 3, halfway from 2 to 4.
  EXPECT_EQ(card->GetHealth(2, 1), 600);
  // With the flag, level 1 already has the full ratio: 400 * 4.
  EXPECT_EQ(card->GetHealth(1, 0, true), 1600);
  // A single level leaves no span to divide by, so level 1 gives the top value instead of MinSTR.
  card->MaxLv = 1;
  EXPECT_EQ(card->GetAttack(1, 0), 201);
}

// Both rows carry the same parts; IsMonster alone adds the prefix and exposes entry 12 of
// PartsInfo, counted from zero, as the skin.
TEST_F(CardRecordsTest, AMonsterCharacterNamesItsPartSetAndSkin) {
  const std::string parts = R"("Type": "slime", "PartsInfo": "0,1,2,3,4,5,6,7,8,9,10,11,green,13")";
  const auto monster = ReadRow<CharacterData>("{\"IsMonster\": true, " + parts + "}");
  const auto hero = ReadRow<CharacterData>("{" + parts + "}");
  EXPECT_EQ(monster->CharType(), "mon_slime");
  EXPECT_EQ(monster->MonsterSkin(), "green");
  EXPECT_EQ(hero->CharType(), "slime");
  EXPECT_EQ(hero->MonsterSkin(), "");
}

TEST_F(CardRecordsTest, PlusAndBreakthroughStatsAreLogarithmic) {
  InstallRows("ConstValue", R"([{"PSLogBase": [9], "PSAddValue": [10], "PSMultiplier": 10}])");
  const auto card = ReadRow<MasterCard>(
      R"({"PlusStat": [1, 2.5], "BTStat": [3], "BTAddValue": 1, "BTLogBase": 2, "BTMultiplier": 10})");
  EXPECT_EQ(card->GetPlusStat(StatType::Rcv, 0), 0);
  EXPECT_EQ(card->GetPlusStat(StatType::Rcv, 10), 50);
  card->Tier = 4;
  EXPECT_EQ(card->GetPlusStat(StatType::Atk, 10), 13);
  EXPECT_EQ(card->GetBTStat(StatType::Atk, 0), 0);
  EXPECT_EQ(card->GetBTStat(StatType::Atk, 2), 20);
}

TEST_F(CardRecordsTest, SkillsUnlockByGrade) {
  InstallRows("MasterSkill", R"([{"ID": 0}, {"ID": 1}])");
  // -1 stands for no skill, while 0 is a real ID and must not be dropped as empty.
  const auto card = ReadRow<MasterCard>(R"({"Skill1": 1, "Skill2": -1, "Skill3": 0, "Skill3ReqGrade": 2})");
  EXPECT_EQ(IDs(card->GetSkills(1)), Ints{1});
  EXPECT_EQ(IDs(card->GetSkills()), (Ints{1, 0}));
  EXPECT_EQ(card->GetSkillUnlockGrade(0), 2);
}

TEST_F(CardRecordsTest, HeroPiecesNameTheSharingCardOnceItIsOwned) {
  InstallRows("MasterCard", R"([{"ID": 0, "Name": "Ann", "HeroPieceShareCardID": 1}, {"ID": 1, "Name": "Bo"}])");
  EXPECT_EQ(store.MasterCard[0]->GetHeroPieceName(), "HeroPiece(Ann)");
  GiveCard(1);
  EXPECT_EQ(store.MasterCard[0]->GetHeroPieceName(), "HeroPiece(Ann,Bo)");
}

TEST_F(CardRecordsTest, SkillParametersByLevel) {
  const auto skill =
      ReadRow<MasterSkill>(R"({"MaxLv": 3, "Param1": [10, 20, 30, 40], "Param2": [1], "BTIncParam1": 0.5})");
  EXPECT_EQ(skill->GetParam1(-2), 10);
  // The level is capped by MaxLv, so the fourth entry, 40, is out of reach.
  EXPECT_EQ(skill->GetParam1(9), 30);
  // 20 at level 2, plus 3 * 0.5.
  EXPECT_EQ(skill->GetParam1(2, 3), 21.5);
  // A list too short for the level gives 0, not its last entry.
  EXPECT_EQ(skill->GetParam2(2), 0);
}

TEST_F(CardRecordsTest, OtherSkillsRaiseAConditionMultiplyingFirst) {
  const auto skill = ReadRow<MasterSkill>(R"({"ID": 4, "ConditionParams": [[1], [5, 10]]})");
  const auto card = New<CardInfoInBattle>();
  const auto addRaiser = [&](const std::string& magic, double amount, int targetID) {
    auto raiser = New<Skill>();
    raiser->CardMagic = magic;
    raiser->Param1 = amount;
    raiser->Param1Mod = "Done";
    raiser->ExtraParams.Set("IncreaseCndtSkillIDs", List<Value>{targetID});
    card->skills->Add(raiser);
  };
  // Added first but applied last: 10 * 2 + 3 = 23, where going by list order would give 26.
  addRaiser("IncreaseCndtFixed:1,1", 3, 4);
  addRaiser("IncreaseCndtRatio:1,1", 2, 4);
  // Aimed at skill 5, so the 5 at place 1,0 of skill 4 stays as it is.
  addRaiser("IncreaseCndtRatio:1,0", 2, 5);
  // Place 0,7 does not exist in the row, and the raiser is passed over.
  addRaiser("IncreaseCndtRatio:0,7", 2, 4);

  const auto battle = New<BattleSnapShot>();
  EXPECT_EQ(skill->GetCndts(battle, card), (List<List<double>>{{1}, {5, 23}}));
  EXPECT_EQ(skill->GetCndt(battle, nullptr, 1), (List<double>{5, 10}));
  EXPECT_FALSE(skill->GetCndt(battle, card, 2));
}

TEST_F(CardRecordsTest, SkillDescriptionsQuoteParametersCapsAndConditions) {
  SetTexts({{"D", "{0} x {2}{5}, {1}{3}, {12} {13} {4} at [%ConditionParam_0_0_[0:0.#]%]"},
            {"MAX_COMBO_POINT", " (max {0})"},
            {"CARD_ATTACK", "attack"}});
  InstallRows("MasterSkill", R"([
    {"Desc": "D", "MaxLv": 2, "Param1": [1, 2], "Param1Mod": "CARD_ATTACK", "Param1ModMax": 100, "Param2": [0, 80],
     "Param2Mod": "None", "Param2ModMax": 999, "FixedStat": true, "ConditionParams": [[2.5]],
     "ExtraParams": {"DescParam": {"SkillID": 1, "ParamType": "Param2"}}},
    {"Desc": "none", "MaxLv": 2, "Param2": [6, 7], "Param2Mod": "COMBO"}])");
  // The cap of 100 shows as 50 and Param2's 80 as 20, divided by the last argument, 4. The 7 and
  // COMBO come from skill 1 through DescParam, at the same level 2; COMBO has no text, so its key
  // is shown.
  EXPECT_EQ(store.MasterSkill[0]->GetDesc(2, "!", 4), "2 x attack (max 50), 20, 7 COMBO ! at 2.5");
  EXPECT_EQ(store.MasterSkill[1]->GetDesc(1), "");
}

TEST_F(CardRecordsTest, TranscendenceConstraintsTestTheCardsRow) {
  InstallRows("MasterCard", R"([{"Tier": 3, "Job": "Wolf", "Element": "Fire"}])");
  const auto card = GiveCard(0);
  // Keys must all hold, a list holds if one entry matches, and "!" negates. The number 3.0 does
  // not equal the whole tier 3. An unknown key fails, which makes its negation pass.
  const Map<std::string, bool> cases = {
      {"{}", true},
      {R"({"Tier": [3, 4], "Class": "Wild"})", true},
      {R"({"!Tier": [3, 4]})", false},
      {R"({"Tier": 3.0})", false},
      {R"({"Element": "Fire", "Job": "Monk"})", false},
      {R"({"Wings": 2})", false},
      {R"({"!Wings": 2})", true},
  };
  for (const auto& [constraint, holds] : cases) {
    EXPECT_EQ(ReadRow<MasterTR>("{\"Constraint\":" + constraint + "}")->ShowAble(card), holds) << constraint;
  }
  EXPECT_FALSE(ReadRow<MasterTR>("{}")->ShowAble(card, 1));
}

TEST_F(CardRecordsTest, MasterySprites) {
  const auto spriteOf = [](std::string_view json) { return ReadRow<MasterCardCombination>(json)->GetSpriteName(); };
  EXPECT_EQ(spriteOf(R"({"Type": "Attack", "Level": 5})"), "Attack_02");
  EXPECT_EQ(spriteOf(R"({"Type": "Trick", "Value": 2.5})"), "Trick_06");
  EXPECT_EQ(spriteOf(R"({"Type": "Double", "Level": 12})"), "Double_12");
}

}  // namespace

// A tier's colour as the texts' colour markup writes it, eight digits with the alpha; white past the last tier.
TEST(TierColorTest, HtmlTextHasEightDigitsAndWhitePastTheLastTier) {
  EXPECT_EQ(GetTierColorHTML(0), "A9A6B8FF");
  EXPECT_EQ(GetTierColorHTML(5), "FFFFFFFF");
  EXPECT_EQ(GetTierColor(5), Color::Rgb(0xFFFFFF));
}
