/*
 * Checks what dungeons, monsters, story books and events derive from their rows: stars, names,
 * monster previews, skill texts, drops, purchases and buffs. The fixture fills the monster tables
 * first, and the tests add the tables, texts and user state they need. Getters look rows up in the
 * shared store and read progress from the user, so both have to be set before a call. Some tests
 * change a row or the user halfway and ask again, which makes the order of their lines matter.
 */
#include "battle/model/battle_snapshot.h"
#include "data/master/dungeon_name.h"
#include "record_test_helpers.h"

namespace {

// Gives the tests four monsters that differ in how they carry skills: none, an ID without a row, a
// retreat skill that is not shown to the scouter, and both the Skill and the Skills form together.
class DungeonRecordsTest : public MasterRecordTest {
 protected:
  DungeonRecordsTest() {
    InstallRows("MasterMonsterSkill", R"([{"ID": 0, "Type": "Retreat", "Condition": "Appear"},
      {"ID": 1, "Name": "Bind", "Type": "Binding", "Param1": 2, "Param2": 5, "DescLocalization": "D", "ShowOnScoutInfo": true}])");
    InstallRows("MasterMonster", R"([{"ID": 0}, {"ID": 1, "Skill": [99]}, {"ID": 2, "Skill": [0]},
      {"ID": 3, "Skill": [1, 0], "Skills": [{"Cndts": [{"Type": "MSC_MonsterEvent", "Event": "OnRetreat"}]}, {"Name": "Roar", "Desc": "Loud"}]}])");
  }
};

// The three stars are winning, finishing within TurnToStar and not continuing. Turn 10 of 10 still
// counts, and a lost battle can keep the other two. Earned texts move to the front, otherwise
// keeping the order win, no resurrection, turns. In the second case the continue costs the
// resurrection star, so the turn text moves up to second place.
TEST_F(DungeonRecordsTest, StarsAreIndependentAndEarnedTextsComeFirst) {
  const auto dungeon = ReadRow<MasterOutpostDungeon>(R"({"TurnToStar": 10})");
  const struct {
    bool won;
    int turn, continues, stars;
    std::string secondText;
  } cases[] = {{true, 10, 0, 3, "NO_RESURRECT"},
               {true, 8, 1, 2, "CODE_BELOWTURN"},
               {true, 12, 1, 1, "NO_RESURRECT"},
               {false, 5, 0, 2, "CODE_BELOWTURN"}};
  for (const auto& c : cases) {
    const auto battle = New<BattleSnapShot>();
    battle->Clear = c.won;
    battle->turn = c.turn;
    // Continues are counted on the user, who is shared by all the cases, so each case must set
    // them again.
    user->FreeContinueTime = c.continues;
    EXPECT_EQ(dungeon->GetStarCount(battle, user), c.stars);
    EXPECT_EQ(dungeon->GetTurnText(battle, user)[1], c.secondText);
  }
}

TEST_F(DungeonRecordsTest, UnnamedDungeonsGoByTheirNumber) {
  InstallRows("MasterOutpost", R"([{"Name": "Hollow", "Dungeons": [4, 5, 6]}])");
  // The number is the place of ID 6 in the outpost's Dungeons, counted from one.
  EXPECT_EQ(ReadRow<MasterOutpostDungeon>(R"({"ID": 6, "Name": "NONE"})")->GetDungeonName(), "Hollow - 3");

  InstallRows("MasterStoryDungeon", R"([{"Name": "Book"}])");
  // The middle row belongs to book 1 and is skipped in the count, so the last row is number 2 of
  // book 0. A name of "none" leaves the bare number, while an empty name puts the book's name
  // before it.
  InstallRows("MasterStoryDungeonDungeon", R"([{"Name": "none"}, {"DungeonID": 1}, {}])");
  EXPECT_EQ(store.MasterStoryDungeonDungeon[0]->GetDungeonName(), "1");
  EXPECT_EQ(store.MasterStoryDungeonDungeon[2]->GetDungeonName(), "Book - 2");
}

TEST_F(DungeonRecordsTest, HardBuffsComeFromTheFirstEntryOfTheLevel) {
  // The second entry for level 2 is ignored, and the text "4" is read as a number.
  const auto outpost = ReadRow<MasterOutpost>(
      R"({"HardLevelBuffs": [{"HardLevel": 2, "BuffList": [3, "4"]}, {"HardLevel": 2, "BuffList": [5]}]})");
  EXPECT_EQ(outpost->GetHardBuffIDs(2), (List<int>{3, 4}));
  EXPECT_TRUE(outpost->GetHardBuffIDs(1).Empty());
}

TEST_F(DungeonRecordsTest, MonsterPreviews) {
  const auto dungeon = ReadRow<MasterOutpostDungeon>(R"({"Stage": [[2, 1], [1, 0]]})");
  EXPECT_EQ(IDs(dungeon->GetTotalMonsterList()), (Ints{2, 1, 1, 0}));
  EXPECT_EQ(IDs(dungeon->GetMonsterList()), (Ints{2, 1, 0}));

  // With Skill emptied, monster 3 can be known as a retreating one by the OnRetreat event in
  // Skills alone, and it is still left out. Monster 2 goes because of its Retreat skill.
  store.MasterMonster[3]->Skill.Clear();
  EXPECT_EQ(IDs(ReadRow<MasterGuildBattleTile>(R"({"MonsterCandidates": [3, 2, 1, 0]})")->GetMonsterList()),
            (Ints{0, 1}));

  const auto training = ReadRow<MasterTrainingDungeon>(
      R"({"Stages": [{"Monsters": [{"ID": 1}, {"ID": 1}, {"ID": 2, "HideInPreview": true}]}]})");
  // A single stage lists everything, with repeats and monsters marked as hidden; with a second
  // stage the list drops both.
  EXPECT_EQ(IDs(training->GetMonsterList()), (Ints{1, 1, 2}));
  training->Stages.Add(training->Stages[0]);
  EXPECT_EQ(IDs(training->GetMonsterList()), Ints{1});

  // The mine read below has no ID and so owns the first two stages, not the third. Its own
  // MonsterID comes first and is not repeated, and monster 3 is dropped because it retreats.
  InstallRows("MasterMineStage",
              R"([{"MonsterList": [3]}, {"MonsterList": [0, 1]}, {"MasterMineID": 1, "MonsterList": [2]}])");
  EXPECT_EQ(IDs(ReadRow<MasterMine>(R"({"MonsterID": 1})")->GetMonsterList()), (Ints{1, 0}));
}

TEST_F(DungeonRecordsTest, TheScouterListsBothFormsOfSkill) {
  SetTexts({{"D", "{0} turns on {1}"}, {"LABEL_HAND", "Hand "}});
  // The retreat skill lacks ShowOnScoutInfo, and the Skills entry without a name or text adds no
  // line. The bind target has no text here, so its key, ending in Param2, appears.
  EXPECT_EQ(store.MasterMonster[3]->GetAllSkillDesc(), "Bind : 2 turns on MON_SKILL_BIND_TARGET5\nRoar : Loud");
  EXPECT_EQ(store.MasterMonster[2]->GetAllSkillDesc(), "");
  EXPECT_EQ(store.MasterMonsterSkill[1]->GetName(nullptr), "Bind (Hand 2)");
  EXPECT_EQ(ReadRow<MasterMonsterSkill>(R"({"Type": "thorn"})")->getSkillType(), SkillType::None);
}

// A row is raised by an event exactly when its condition reads as that event: only the exact name counts.
TEST_F(DungeonRecordsTest, ARowIsRaisedByTheOneEventItsConditionNames) {
  // Near misses: wrong case, stray spaces, a number, a longer word and two names joined. The exact
  // names are added next.
  List<std::string> conditions{"", "None", "die", "Die ", " Die", "3", "Dies", "Appear|Die"};
  for (const MonsterEvent event : EnumValues<MonsterEvent>()) conditions.Add(EnumName(event));
  for (const std::string& condition : conditions) {
    const auto row = ReadRow<MasterMonsterSkill>(ToJson(Value(Dict{{"Condition", condition}})));
    for (const MonsterEvent event : EnumValues<MonsterEvent>()) {
      EXPECT_EQ(row->IsRaisedBy(event), row->getConditionType() == event) << condition << " " << EnumName(event);
    }
  }
  // The loop compares two methods with each other, so these two lines pin down what both must
  // answer. A condition that names no event reads as None.
  EXPECT_TRUE(ReadRow<MasterMonsterSkill>(R"({"Condition": "Die"})")->IsRaisedBy(MonsterEvent::Die));
  EXPECT_TRUE(ReadRow<MasterMonsterSkill>(R"({"Condition": "die"})")->IsRaisedBy(MonsterEvent::None));
}

TEST_F(DungeonRecordsTest, ADropRuleHasExceptionsByMonster) {
  const auto rule =
      ReadRow<MaterMonsterDropInfo>(R"({"DropItems": [{"MonIDs": [3, 4], "RewardValue": 5}, {"MonIDs": [4]}]})");
  // Monster 4 is in both entries and the first one wins. Monster 9 is in neither and gets a drop
  // with the default value and chance of 1.
  EXPECT_EQ(rule->GetDropInfo(4)->RewardValue, 5);
  EXPECT_EQ(rule->GetDropInfo(9)->RewardValue, 1);
  EXPECT_EQ(rule->GetDropInfo(9)->Chance, 1);
}

TEST_F(DungeonRecordsTest, AStoryBookOpensSellsAndPaysItsCollection) {
  InstallRows(
      "MasterStoryDungeonShop",
      R"([{"ID": 1, "ProductType": "Card", "ProductValue": 8}, {"ID": 2, "ProductType": "Gold"}, {"ID": 3, "DungeonID": 5}])");
  const auto book = ReadRow<MasterStoryDungeon>(R"({"Enabled": true, "ReqCardIDs": [7, 8], "PurchaseLimit": 2})");
  EXPECT_FALSE(book->IsOpen(user));
  EXPECT_FALSE(book->RemainAllCollectReward(user));

  GiveCard(8);
  // Products 1, 2 and 2 count against the limit of 2, while 3 belongs to book 5. The remainder
  // goes below zero, to -1, and is not cut off there.
  user->StoryShopPurchaseHistory = {1, 2, 2, 3};
  EXPECT_EQ(book->GetRemainPurchaseCnt(user), -1);
  EXPECT_TRUE(book->RemainAllCollectReward(user));
  EXPECT_FALSE(book->IsFinished(user));

  // The bit is that of book 0, the ID of a row that names none. Taking the reward is what finishes
  // the book.
  user->StoryCollectRewardTakeHistory = Util::MakeBitArray({0});
  EXPECT_TRUE(book->IsFinished(user));
  book->ReqChapterID = 4;
  EXPECT_FALSE(book->IsOpen(user));
}

TEST_F(DungeonRecordsTest, AbyssBuffsGrowWithEvolutionUpToACap) {
  const auto season = ReadRow<MasterAbyssCrack>(
      R"({"TargetCards": [1, 2], "BuffByEvolveRatio": [1, 2, 4], "BuffByPlusRatio": 0.5, "MaxBuffRatio": 5})");
  const auto card = GiveCard(1);
  card->IsTr = true;
  card->TrGrade = 0;
  EXPECT_EQ(season->GetBuffValue(card), 2);
  card->Grade = 5;
  // Ten pluses give 5 by themselves, so with the evolution share on top the cap of 5 applies.
  card->Plus = 10;
  EXPECT_EQ(season->GetBuffValue(card), 5);

  user->BattleSetting = {New<BattleSetting>()};
  // This is a second copy of card 1. The copy given earlier is the one that counts and it is not
  // in the deck, so the total is card 2's 1 alone. The maximum looks at owned cards instead: 5 +
  // 1.
  user->BattleSetting[0]->CardList = {GiveCard(1)->ID, GiveCard(2)->ID};
  EXPECT_EQ(season->GetTotalBuffValue(user, 0), 1) << "only the first copy of a card counts";
  EXPECT_EQ(season->GetMaxBuffValue(user), 6);
}

}  // namespace

TEST_F(DungeonRecordsTest, AnInvasionIsNamedAfterTheToughestMonsterOfTheDungeonItsNumberReadsAs) {
  SetTexts({{"TITLE_FORM_INVASION", "Invasion of {0}"}, {"Wisp", "Wisp"}, {"Golem", "Golem"}});
  // Replaces the fixture's monsters. Golem is named for its higher HPPerLevel, although Wisp
  // stands in the first stage.
  InstallRows("MasterMonster",
              R"([{"ID": 0, "Name": "Wisp", "HPPerLevel": 3}, {"ID": 1, "Name": "Golem", "HPPerLevel": 9}])");
  InstallRows("MasterOutpostDungeon", R"([{"ID": 0}, {"ID": 1, "Stage": [[0], [1, 0]]}, {"ID": 2, "Stage": []}])");
  const struct {
    std::string subID, name;
  } cases[] = {{"1", "Invasion of Golem"},
               {"01", "Invasion of "},  // a number written otherwise names no dungeon
               {"9", "Invasion of "},
               {"2", "Invasion of "}};  // a dungeon without monsters
  for (const auto& c : cases) EXPECT_EQ(GetDungeonName("InvasionNormalBattle", "0", c.subID, 0), c.name) << c.subID;
  EXPECT_EQ(GetDungeonName("NoSuchMode", "0", "", 0), "Unknown Mod");
}
