#include "data/master/master_mine.h"

#include "data/master/enchant_event.h"
#include "data/master/master_monster.h"
#include "data/master/record_helpers.h"
#include "data/master/rules_host.h"

bool MasterMine::Enterable() const {
  if (!Enabled) return false;
  const DateTime now = Util::GetServerTime();
  if (AlwaysOpen || DayOfWeekList.Contains(now.DayOfWeek())) return true;
  return RulesHost::Get().GetCurrEvent().Any([&](const Ref<EnchantEvent>& event) {
    return event->Atb == "Mine" && event->Action == "OpenAllDungeon" && event->EndDate > now;
  });
}

std::string MasterMine::GetEnterableDayStr() const {
  static const List<std::string> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};
  const auto labelOf = [](int day) { return GetLocalStr("LABEL_" + kWeekdays.GetOr(day, std::to_string(day))); };
  return Text::Join(DayOfWeekList.Select(labelOf), ", ");
}

List<Ref<MasterMonster>> MasterMine::GetMonsterList() const {
  const auto lastStage =
      Tables().MasterMineStage.FindLast([&](const auto& stage) { return stage->MasterMineID == ID; });
  return DistinctMonstersOfStages({{MonsterID}, lastStage ? lastStage->MonsterList : List<int>()});
}
