/*
 * Tells whether a mine is open at the server's time, lists its weekdays as localized text and
 * gathers its monsters without repeats.
 */
#include "data/master/master_mine.h"

#include "core/server_clock.h"
#include "data/master/master_monster.h"
#include "data/master/mine_rules.h"
#include "data/master/record_helpers.h"

bool MasterMine::Enterable() const { return MineRules::OpenOn(*this, Util::GetServerTime()); }

std::string MasterMine::GetEnterableDayStr() const {
  static const List<std::string> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};
  // A day outside 0 to 6 falls back to its number, so 7 would look up LABEL_7.
  const auto labelOf = [](int day) { return GetLocalStr("LABEL_" + kWeekdays.GetOr(day, std::to_string(day))); };
  return Text::Join(DayOfWeekList.Select(labelOf), ", ");
}

List<Ref<MasterMonster>> MasterMine::GetMonsterList() const {
  // The last matching stage row supplies the summons; without one, only the mine's own monster is
  // listed.
  const auto lastStage =
      Tables().MasterMineStage.FindLast([&](const auto& stage) { return stage->MasterMineID == ID; });
  return DistinctMonstersOfStages({{MonsterID}, lastStage ? lastStage->MonsterList : List<int>()});
}
