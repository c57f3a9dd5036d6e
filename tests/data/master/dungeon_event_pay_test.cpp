#include "data/master/dungeon_event_rules.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "record_test_helpers.h"

namespace {

using DungeonEventPayTest = MasterRecordTest;

// An event's dungeon pays what the furthest outpost cleared pays for each point of stamina, for the points it takes,
// and rounds down what that share makes: one point of experience spread over 49 points of stamina is short of one.
TEST_F(DungeonEventPayTest, TheBasicRewardIsTheOutpostsPayForEachPointOfStaminaRoundedDown) {
  InstallRows("MasterDungeonEvent", R"([{"ID": 0, "Enabled": true}])");
  const struct {
    int cardExp, gold, outpostStamina, dungeonStamina;
    DungeonEventRules::BasicReward paid;
  } cases[] = {
      {1, 1, 49, 49, {0, 0}},
      {100, 30, 6, 9, {150, 45}},
      {7, 5, 0, 9, {0, 0}},  // an outpost that takes no stamina pays nothing
  };
  for (const auto& [cardExp, gold, outpostStamina, dungeonStamina, paid] : cases) {
    InstallRows("MasterOutpostDungeon",
                Format(R"([{{"ID": 0, "Enabled": true, "CardExp": {0}, "Gold": {1}, "Stamina": {2}}}])", cardExp, gold,
                       outpostStamina));
    InstallRows("MasterDungeonEventDungeon",
                Format(R"([{{"ID": 0, "Enabled": true, "EventID": 0, "Stamina": {0}}}])", dungeonStamina));
    const DungeonEventRules::BasicReward reward =
        DungeonEventRules::BasicRewardOf(*user, *MasterTable::Instance().MasterDungeonEventDungeon[0]);
    EXPECT_EQ(reward.cardExp, paid.cardExp) << cardExp << " over " << outpostStamina;
    EXPECT_EQ(reward.gold, paid.gold) << gold << " over " << outpostStamina;
  }
}

}  // namespace
