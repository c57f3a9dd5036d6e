/*
 * Checks what a dungeon costs, what it multiplies and when a player may enter it. The fixture
 * installs a few rows and tunables, which the rules look up in the shared table store. The tests
 * of progress also fill the player's clear and star records, whose entries are indexed by dungeon
 * ID.
 */
#include "data/master/outpost_rules.h"
#include "data/master/const_value.h"
#include "data/master/master_outpost.h"
#include "data/player/mode_records.h"
#include "record_test_helpers.h"

namespace {

class OutpostRulesTest : public MasterRecordTest {
 protected:
  OutpostRulesTest() {
    // Two chapters of two dungeons each. Dungeon 2 opens the second chapter, so reaching it means
    // crossing a chapter boundary.
    InstallRows("MasterOutpost", R"([{"ID": 0, "Enabled": true, "Dungeons": [0, 1]},
        {"ID": 1, "Enabled": true, "Dungeons": [2, 3]}])");
    InstallRows("MasterOutpostDungeon", R"([{"ID": 0, "Enabled": true, "Stamina": 5},
        {"ID": 1, "Enabled": true, "OutpostID": 0, "Stamina": 50}, {"ID": 2, "Enabled": true, "OutpostID": 1, "Stamina": 5},
        {"ID": 3, "Enabled": true, "OutpostID": 1, "Stamina": 5}])");
    // Both rows are for level 1, but the first is not enabled. Dungeon 0 therefore costs 5 + 2 = 7
    // at that level, not 5 + 5 = 10.
    InstallRows("MasterHardOutpost", R"([{"HardLevel": 1, "AddStamina": 5},
        {"HardLevel": 1, "Enabled": true, "AddStamina": 2, "ReqOutpostID": 0}])");
    InstallRows("ConstValue", R"([{"DungeonResultMulliganPrice": 5, "DungeonResultMulliganPriceRatio": 1.1}])");
  }
};

TEST_F(OutpostRulesTest, PricesFollowTheLevelRowThatIsEnabled) {
  EXPECT_EQ(OutpostRules::DungeonStamina(0, 0), 5);
  EXPECT_EQ(OutpostRules::DungeonStamina(0, 1), 7);
  EXPECT_EQ(OutpostRules::DungeonStamina(0, 2), 5) << "a level without a row costs what the normal level does";
  // 1.4 is the ratio of the two prices above, 7 to 5.
  EXPECT_EQ(OutpostRules::RewardMultiplier(*MasterTable::Instance().MasterOutpostDungeon[0], 1), 1.4);
  EXPECT_EQ(OutpostRules::RecordKey(0), "Outpost");
  EXPECT_EQ(OutpostRules::RecordKey(3), "HardOutpost3");

  // The product is a float before its ceiling: 1.1 x 50 is 55, which a double would make 56.
  EXPECT_EQ(OutpostRules::CardPickFriendPoint(1, 0), 60);
}

TEST_F(OutpostRulesTest, APaymentIsTheCeilingOfWhatTheShownRatesMake) {
  // The level rate is a double and the pick rate a float, so a plain product can land a hair above
  // the true value. 1.2f is slightly more than 1.2, and 100 times it would round up to 121 instead
  // of 120.
  struct Case {
    int amount;
    double level;
    float pick;
    int paid;
  };
  // Real fractions still round up: 5 x 1.25 = 6.25 is paid as 7, and 7 x 1.5 = 10.5 as 11. An
  // amount of 0 stays 0 at whatever rates are listed here.
  for (const Case& c : {Case{100, 1, 1.2f, 120},
                        {60, 1, 1.2f, 72},
                        {100, 1.1, 1, 110},
                        {100, 1.4, 1.2f, 168},
                        {60, 1, 1.79f, 108},
                        {5, 1, 1.25f, 7},
                        {7, 1.5, 1, 11},
                        {0, 1.4, 2.25f, 0}}) {
    EXPECT_EQ(OutpostRules::PaidAmount(c.amount, c.level, c.pick), c.paid)
        << c.amount << " at " << c.level << " and " << c.pick;
  }
}

TEST_F(OutpostRulesTest, ADungeonIsReachedOnceTheOneBeforeIsCleared) {
  user->ModClearRecord = New<ModClearRecordList>();
  user->ModStarRecord = New<ModStarRecordList>();
  const auto& dungeons = MasterTable::Instance().MasterOutpostDungeon;
  // Lists the IDs of the dungeons that are open at the given level, in table order.
  const auto reachable = [&](int hardLevel) {
    return dungeons
        .Where([&](const Ref<MasterOutpostDungeon>& row) { return OutpostRules::IsReachable(*user, *row, hardLevel); })
        .Select([](const Ref<MasterOutpostDungeon>& row) { return row->ID; });
  };
  // With empty records only the very first dungeon is open.
  EXPECT_EQ(reachable(0), (List<int>{0}));
  user->ModClearRecord->Outpost = {4, 6};
  user->ModStarRecord->Outpost = {3, 1};
  // Dungeons 0 and 1 are cleared, which opens 2 in the next chapter, while 3 still waits for 2.
  EXPECT_EQ(reachable(0), (List<int>{0, 1, 2}));
  // A hard level has a record of its own. It is empty here, so progress starts again at dungeon 0.
  EXPECT_EQ(reachable(1), (List<int>{0}));
  // The stars of dungeons 0 and 1 add up: 3 + 1 = 4.
  EXPECT_EQ(OutpostRules::ChapterStars(*user, *MasterTable::Instance().MasterOutpost[0], 0), 4);
}

TEST_F(OutpostRulesTest, ALessonOnTheRoadMustBePassedBeforeTheDungeonAfterIt) {
  // The first lesson stands before the dungeon at index 1 of chapter 0, which is dungeon 1. The
  // second, switched off, stands before dungeon 2.
  InstallRows("MasterTrainingDungeon", R"([{"ID": 0, "Enabled": true, "OutpostID": 0, "DungeonOrder": 1},
      {"ID": 1, "Enabled": false, "OutpostID": 1, "DungeonOrder": 0}])");
  user->ModClearRecord = New<ModClearRecordList>();
  user->ModStarRecord = New<ModStarRecordList>();
  const auto& dungeons = MasterTable::Instance().MasterOutpostDungeon;
  // Dungeon 0 is cleared, so nothing but the lesson can hold dungeon 1 back.
  user->ModClearRecord->Outpost = {4};
  user->ModStarRecord->Outpost = {3};
  EXPECT_FALSE(OutpostRules::IsReachable(*user, *dungeons[1], 0)) << "the lesson before it is not passed";
  user->ModClearRecord->TrainingDungeon = {9};
  EXPECT_TRUE(OutpostRules::IsReachable(*user, *dungeons[1], 0));

  // A dungeon once cleared stays open, hard levels know no lessons, and a lesson that is switched off gates nothing.
  user->ModClearRecord->TrainingDungeon = {};
  user->ModClearRecord->Outpost = {4, 6};
  EXPECT_TRUE(OutpostRules::IsReachable(*user, *dungeons[1], 0));
  EXPECT_TRUE(OutpostRules::IsReachable(*user, *dungeons[2], 0));
  // The lesson is unpassed again at this point, so level 1 opens dungeon 1 on its own record of
  // dungeon 0 alone.
  user->ModClearRecord->HardOutpost1 = {4};
  EXPECT_TRUE(OutpostRules::IsReachable(*user, *dungeons[1], 1));
}

}  // namespace
