/*
 * Checks how quests describe themselves, decide whether an event counts, choose where their
 * markers go and sort in a list. The fixture installs a small world of monsters, chapters and
 * dungeons, and the expected names and places come from those rows. Quests are built directly or
 * read from JSON. A monster quest's condition is kept as text and interpreted only when a
 * description, a match or a marker asks for it.
 */
#include "data/player/quest_records.h"
#include "data/player/quest_order.h"
#include "record_test_helpers.h"

namespace {

class QuestRecordsTest : public MasterRecordTest {
 protected:
  // A chapter's number is one above its ID, so a condition on chapter 2 means the row with ID 1.
  // Monster 1 appears in dungeon 2 alone, in its second stage, and the marker cases rely on that.
  QuestRecordsTest() {
    InstallRows("MasterMonster", R"([{"ID": 0, "Name": "Rat"}, {"ID": 1, "Name": "Bat"}])");
    InstallRows(
        "MasterOutpost",
        R"([{"ID": 0, "ChapterNumber": 1, "Name": "Mill", "Dungeons": [0]}, {"ID": 1, "ChapterNumber": 2, "Dungeons": [1, 2]}])");
    InstallRows("MasterOutpostDungeon",
                R"([{"ID": 0, "Stage": [[0]]}, {"ID": 1, "Stage": [[0]]}, {"ID": 2, "Stage": [[0], [1]]}])");
  }

  // A monster condition is written as the members of a JSON object without the outer braces. Other
  // check types use plain text or a number.
  static Ref<MasterQuest> Quest(const std::string& checkType, const std::string& condition) {
    auto quest = New<MasterQuest>();
    quest->Repeat = 5;
    quest->CheckType = checkType;
    quest->Condition = condition;
    return quest;
  }
};

TEST_F(QuestRecordsTest, TextsQuoteWhatTheCheckTypeNames) {
  // The bars keep the placeholders apart, so that a value landing in the wrong position shows up
  // in the comparison.
  SetTexts({{"Hunt", "{0}|{1}|{2}|{3}|{4}|{5}|{6}"}, {"Item", "{1}|{4}|{7}"}, {"Two", "{0}|{1}"}});
  // The chapter number leads to the name Mill, and the unnamed monster reads as All. Labels for
  // which no text was installed show up as their keys.
  EXPECT_EQ(Quest("KillMonster", R"("ChapterNumber": 1, "GameMod": "Mine", "CardAtb": "Fire")")->GetDesc("Hunt"),
            "5|All|1|Mill|LABEL_WEEKLY_DUNGEON|SCNDT_Fire|None");
  EXPECT_EQ(Quest("OutpostClear_DungeonID", "0")->GetDesc("Two"), "5|1");
  EXPECT_EQ(Quest("Anything", "as is")->GetDesc("Two"), "5|as is");
  EXPECT_EQ(Quest("Anything", "")->GetDesc("none"), "");

  // A drop quest takes its names from the drop rule and not from the condition. The monsters of
  // the list come before the single one, giving "Bat, Rat".
  const auto collect = Quest("TakeQuestItem", "");
  collect->DropInfo = ReadRow<MaterMonsterDropInfo>(
      R"({"MonsterIDs": [1], "MonsterID": 0, "GameMod": "Raid", "ModID": "3", "RewardType": "Tail"})");
  EXPECT_EQ(collect->GetDesc("Item"), "Bat, Rat|Raid 3|Tail");
}

// A day-progress quest quotes its count, then its chapter twice over or its condition; its key leaves out an unset one.
TEST_F(QuestRecordsTest, DayProgressQuestsQuoteTheirChapterOrCondition) {
  SetTexts({{"Three", "{0}|{1}|{2}"}, {"Two", "{0}|{1}"}, {"Coin", "coins"}});
  // The parts are pasted into the JSON unescaped, so they must not contain quotes or backslashes.
  const auto quest = [](const std::string& checkType, const std::string& condition, int repeat) {
    return ReadRow<MasterDayProgressQuest>(R"({"CheckType": ")" + checkType + R"(", "Condition": ")" + condition +
                                           R"(", "Repeat": )" + std::to_string(repeat) + "}");
  };
  // The chapter comes from the repeat count of 1, not from the condition "9".
  EXPECT_EQ(quest("ChapterCleared", "9", 1)->GetDesc("Three"), "1|1|Mill");
  // No chapter has number 7, so fixed words take the place of its name.
  EXPECT_EQ(quest("ChapterCleared", "", 7)->GetDesc("Three"), "7|7|아직 추가되지 않은 던전");
  // For this check type the condition is a text key and is looked up. The next one quotes the same
  // word as it stands.
  EXPECT_EQ(quest("Spend", "Coin", 3)->GetDesc("Two"), "3|coins");
  EXPECT_EQ(quest("Win", "Coin", 3)->GetDesc("Two"), "3|Coin");
  EXPECT_EQ(quest("Win", "Coin", 3)->GetDesc("NONE"), "");
  EXPECT_EQ(quest("Spend", "", 3)->Key(), "Spend");
  // The word "none" counts as unset, just as an empty condition does.
  EXPECT_EQ(quest("Spend", "none", 3)->Key(), "Spend");
  EXPECT_EQ(quest("Spend", "Cash", 3)->Key(), "Spend_Cash");
  SetTexts({{"Three", "{0}|{1}|{2}"}, {"아직 추가되지 않은 던전", "not yet added"}});
  EXPECT_EQ(quest("ChapterCleared", "", 7)->GetDesc("Three"), "7|7|아직 추가되지 않은 던전")
      << "the words as they stand, not looked up";
}

TEST_F(QuestRecordsTest, AChainNumbersItsLevels) {
  InstallRows(
      "MasterQuest",
      R"([{"Group": "a", "StartType": "QuestLevel"}, {"Group": "b", "Desc": "[QL]"}, {"Group": "a", "DescPrefix": "Lv ", "Desc": "[QL]"}])");
  // Rows 0 and 2 form group "a", whose first row starts the numbering, so this one is level 2 and
  // its tag is replaced. Group "b" has no such start and keeps the tag as written.
  EXPECT_EQ(store.MasterQuest[2]->GetDesc(), "Lv 2");
  EXPECT_EQ(store.MasterQuest[1]->GetDesc(), "[QL]");
}

TEST_F(QuestRecordsTest, ToastRules) {
  // The goal is 40. OnFinish shows when the count passes from below 40 to 40 or more, so 39 to 42
  // shows and 40 to 42 does not. A quarter is 10: 9 to 10 crosses a step, 10 to 19 stays within
  // one. "None" silences the toast, but the lower-case "none" does not.
  const struct {
    std::string toast;
    int from, to;
    bool shows;
  } cases[] = {{"None", 0, 40, false},    {"OnFinish", 39, 42, true},  {"OnFinish", 40, 42, false},
               {"Every25%", 9, 10, true}, {"Every25%", 10, 19, false}, {"none", 0, 1, true}};
  for (const auto& c : cases) EXPECT_EQ(MasterQuest::CheckShowToast(c.toast, 40, c.from, c.to), c.shows) << c.toast;
}

TEST_F(QuestRecordsTest, MonsterConditionsMatchOnlyWhatTheyName) {
  // This is the kill that happened. The conditions below are what the quests ask of it.
  const auto killed =
      ReadRow<MasterQuest::MonsterCondition>(R"({"MasterMonsterID": 1, "GameMod": "Outpost", "CardAtb": "Fire"})");
  const auto counts = [&](const std::string& condition) {
    return Quest("KillMonster", condition)->GetMonsterCondition()->CheckCondition(killed);
  };
  EXPECT_TRUE(counts(""));
  // "NONE" as a mode is the same as naming no mode.
  EXPECT_TRUE(counts(R"("MasterMonsterID": 1, "CardAtb": "Fire", "GameMod": "NONE")"));
  // Mode names are compared with regard to case.
  EXPECT_FALSE(counts(R"("GameMod": "outpost")"));
  // Monster 0 is a real ID and not a sign for any monster, so it does not match monster 1.
  EXPECT_FALSE(counts(R"("MasterMonsterID": 0)"));
}

TEST_F(QuestRecordsTest, GuideQuestsKeepTheirOwnHistory) {
  // Bit 3 is set, which marks quest 3 as finished. A guide quest with the same ID must not read
  // this history.
  user->FinishedQuestHistory = Util::MakeBitArray({3});
  EXPECT_TRUE(ReadRow<MasterQuest>(R"({"ID": 3})")->IsFinished(user));
  EXPECT_FALSE(ReadRow<MasterGuideQuest>(R"({"ID": 3})")->IsFinished(user));
  // Quest 4 is not finished, and all previous quests have to be.
  EXPECT_FALSE(ReadRow<MasterQuest>(R"({"PrevQuest": [3, 4]})")->IsFinishedPrevQuests(user));
}

TEST_F(QuestRecordsTest, MarkersGoWhereAQuestCanBeAdvanced) {
  // Affects the cases in mode "Outpost": with level 1 chosen, a Hard1 quest suits there. A Hard2
  // quest suits only where the mode itself names level 2.
  host.hardLevel = 1;
  // An entry or dungeon of -1 leaves that place unspecified. In mode "Outpost" the entry is a
  // chapter ID, so entry 1 is chapter number 2 with dungeons 1 and 2. Monster 1 therefore suits
  // that chapter as a whole but not its dungeon 1, and it gives no marker while no chapter is
  // named.
  const struct {
    std::string checkType, condition, mode;
    int entry, dungeon;
    bool suits;
  } cases[] = {
      {"OutpostClear", "", "Outpost", -1, -1, true},
      {"OutpostClear", "", "Outpost", 1, -1, false},
      {"LegendArenaEnd", "", "Arena", 2, -1, true},
      {"RaidEnd", "", "Arena", -1, -1, false},
      {"Unknown", "", "Outpost", -1, -1, false},
      {"ChapterCleared", "2", "Outpost", 1, -1, true},
      {"ChapterCleared", "2", "Outpost", 1, 2, false},
      {"OutpostClear_ChapterID", "2", "Outpost", 1, 2, true},
      {"OutpostClear_DungeonID", "2", "Outpost", 1, -1, true},
      {"OutpostClear_DungeonID", "2", "Outpost", 1, 1, false},
      {"Hard1_OutpostClear_DungeonID", "2", "Outpost", 1, 2, true},
      {"Hard2_OutpostClear_DungeonID", "2", "Outpost", 1, 2, false},
      {"Hard2_OutpostClear_DungeonID", "2", "HardOutpost2", 0, -1, true},
      {"KillMonster", R"("MasterMonsterID": 441, "ChapterNumber": 1)", "RedDragon", -1, -1, true},
      {"KillMonster", R"("ChapterNumber": 2)", "Outpost", 1, 1, true},
      {"KillMonster", R"("ChapterNumber": 2)", "Outpost", 0, -1, false},
      {"KillMonster", R"("MasterMonsterID": 1)", "Outpost", 1, -1, true},
      {"KillMonster", R"("MasterMonsterID": 1)", "Outpost", 1, 1, false},
      {"KillMonster", R"("MasterMonsterID": 1)", "Outpost", -1, -1, false},
      {"KillMonster", R"("MasterMonsterID": 0, "GameMod": "Outpost", "ModID": "2")", "Outpost", 0, -1, false},
      {"KillMonster", R"("MonsterDungeonID": 4)", "MonsterDungeon", 4, -1, true},
      {"TakeQuestItem", "", "Outpost", -1, -1, false},  // without a drop rule
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Quest(c.checkType, c.condition)->IsSuitable(c.mode, c.entry, c.dungeon), c.suits)
        << c.checkType << " " << c.condition << " at " << c.mode << " " << c.entry << " " << c.dungeon;
  }
}

TEST_F(QuestRecordsTest, GuildQuestTitlesCountTheGoalsReached) {
  SetTexts({{"GUILD_QUEST_TITLE_WITH_STEP", "{1}"}});
  // The goals are 100, 1.5 x 100 = 150 and 2 x 100 = 200. The step is one more than the number of
  // goals reached: exactly 150 gives 3, and 300 stays at 4 because no goal follows.
  InstallRows("ConstValue", R"([{"GuildQuestOverachieving": [1.5, 2]}])");
  const auto quest = ReadRow<MasterGuildQuest>(R"({"Repeat": 100})");
  for (const auto& [progress, step] : Map<int64_t, std::string>{{90, "1"}, {100, "2"}, {150, "3"}, {300, "4"}}) {
    EXPECT_EQ(quest->GetName(progress), step);
  }
}

// Claimable quests lead, then the kind (or the quest's own score), the memberships it asks, its progress and its
// first reward; a reward card missing from the card table weighs as nothing rather than breaking the list.
TEST_F(QuestRecordsTest, QuestsListClaimableFirstThenByKindProgressAndReward) {
  // Quests 0 and 7 differ only in ID, which leaves the ID to decide between them. A
  // CustomTypeScore of 0 is a score in its own right and not a missing one, so quest 5 falls below
  // a daily although it is an event.
  InstallRows("MasterQuest", R"([
    {"ID": 0, "Type": "Daily", "Repeat": 10, "Rewards": [{"RewardType": "Gold", "RewardValue": 100}]},
    {"ID": 1, "Type": "Event", "Repeat": 10, "Rewards": [{"RewardType": "Gold", "RewardValue": 100}]},
    {"ID": 2, "Type": "Daily", "Repeat": 10, "Rewards": [{"RewardType": "Cash", "RewardValue": 50}]},
    {"ID": 3, "Type": "Daily", "Repeat": 10, "Rewards": [{"RewardType": "Gold", "RewardValue": 5000}]},
    {"ID": 4, "Type": "Main", "Repeat": 10, "CustomTypeScore": 2000},
    {"ID": 5, "Type": "Event", "Repeat": 10, "CustomTypeScore": 0},
    {"ID": 6, "Type": "Daily", "Repeat": 10, "Rewards": [{"RewardType": "Card", "RewardValue": 99999}]},
    {"ID": 7, "Type": "Daily", "Repeat": 10, "Rewards": [{"RewardType": "Gold", "RewardValue": 100}]}])");
  // Each row used here asks for 10, so a count of 10 makes a quest claimable and 9 leaves it
  // running. ID 99 has no row at all.
  const auto quest = [](int id, int64_t count, int memberships = 0) {
    auto info = New<UserQuestInfo>();
    info->MasterQuestID = id;
    info->Count = count;
    info->MembershipCount = memberships;
    return info;
  };
  const struct {
    const char* why;
    Ref<UserQuestInfo> first, second;
  } cases[] = {
      {"complete daily before a running event", quest(0, 10), quest(1, 9)},
      {"running event before a running daily", quest(1, 5), quest(0, 5)},
      {"a daily the player can claim before one asking more memberships", quest(0, 5), quest(0, 5, 2)},
      {"cash before gold", quest(2, 5), quest(3, 5)},
      {"more gold before less", quest(3, 5), quest(0, 5)},
      {"further on before less far", quest(0, 6), quest(0, 5)},
      {"its own score of 2000 above an event", quest(4, 0), quest(1, 0)},
      {"its own score of 0 below a daily", quest(0, 0), quest(5, 0)},
      {"an unknown reward card above gold", quest(6, 5), quest(0, 5)},
      {"the lower ID when all else is equal", quest(0, 5), quest(7, 5)},
      {"a quest without a master row first", quest(99, 0), quest(0, 10)},
  };
  for (const auto& c : cases) {
    // Sorting each pair from both starting orders shows that the result comes from the comparison
    // and not from the input order.
    for (const bool swapped : {false, true}) {
      List<Ref<UserQuestInfo>> quests = swapped ? List{c.second, c.first} : List{c.first, c.second};
      SortQuestList(quests, 1);
      // Compares the objects themselves, since some pairs share the same quest ID.
      EXPECT_EQ(quests[0].Get(), c.first.Get()) << c.why;
    }
  }
}

}  // namespace
