#include "data/master/const_value.h"
#include "data/master/master_monster.h"
#include "data/master/master_pvp.h"
#include "data/master/master_table.h"
#include "features/online/pvp/pvp_popups.h"
#include "testing.h"
#include "ui/screen_fixture.h"

namespace {

using PvPGuardians = ScreenTest;

TEST_F(PvPGuardians, ARatingIsTheWordOfTheFirstThresholdThatHoldsTheValueOrElseOfTheLast) {
  const Ref<ConstValue> values = MasterTable::Const();
  const List<std::string> words = values->PvPMonsterRatingStr;
  values->PvPMonsterRatingStr = {"A", "B", "C"};
  struct Case {
    List<int> thresholds;
    int64_t value;
    std::string word;
  };
  for (const Case& each : List<Case>{{{100, 300, -1}, 100, "A"},
                                     {{100, 300, -1}, 101, "B"},
                                     {{100, 300, -1}, 5000, "C"},
                                     {{100, 300}, 5000, "B"}}) {
    EXPECT_EQ(PvPMonsterInfoEntity::GetMonStatRatingStr(each.thresholds, each.value), each.word)
        << "a value of " << each.value;
  }
  values->PvPMonsterRatingStr = words;
}

TEST_F(PvPGuardians, EachMonsterOfTheInhibitorsComesOnceByTierAndThenById) {
  MasterTable& tables = MasterTable::Instance();
  const List<Ref<MasterInhibitor>> sets = tables.MasterInhibitor;
  List<std::pair<Ref<MasterMonster>, int>> tiers;
  const auto tier = [&](int id, int value) {
    const Ref<MasterMonster> monster = tables.MasterMonster.GetOr(id);
    ASSERT_TRUE(monster) << id;
    tiers.Add({monster, monster->Tier});
    monster->Tier = value;
  };
  tier(7, 2);
  tier(30, 1);
  tier(12, 1);
  const auto first = New<MasterInhibitor>();
  first->Monsters = {7, 30};
  const auto second = New<MasterInhibitor>();
  second->Monsters = {12, 7};
  tables.MasterInhibitor = {first, second};
  EXPECT_EQ(PvPMonsterInfoPopup::MonsterIds(), (List<int>{12, 30, 7}));
  tables.MasterInhibitor = sets;
  for (const auto& [monster, value] : tiers) monster->Tier = value;
}

}  // namespace
