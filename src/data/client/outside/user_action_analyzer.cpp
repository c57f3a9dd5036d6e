/*
 * Passes game events to the analytics and attribution services. Analytics starts up
 * asynchronously, so its events are held in analyticsLogsToSend until OnServiceAnswer sends them
 * in order or, after a failure, drops them. Attribution has no such queue: its events go out at
 * once, or are lost where the service is absent.
 */
#include "data/client/outside/user_action_analyzer.h"

#include "battle/model/battle_snapshot.h"
#include "data/master/const_value.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "platform/scene/main_queue.h"

void UserActionAnalyzer::Initialize() {
  const auto& service = OutsideServices::Get().analytics;
  if (!service) {
    noAnalytics = true;
    // Events may have been held before this call; with no service they would never be sent.
    analyticsLogsToSend.clear();
    return;
  }
  service->Start([](std::string problem) { MainQueue::Post([problem] { Instance().OnServiceAnswer(problem); }); });
}

void UserActionAnalyzer::OnServiceAnswer(const std::string& problem) {
  // Emptied first, so that neither outcome leaves events behind.
  const auto held = std::exchange(analyticsLogsToSend, {});
  if (!problem.empty()) {
    Log::Error("The analytics service's dependencies are unresolved: {0}", problem);
    noAnalytics = true;
    return;
  }
  analyticsInitialized = true;
  for (const auto& [name, parameters] : held) OutsideServices::Get().analytics->LogEvent(name, parameters);
}

void UserActionAnalyzer::OnCustomEvent(const std::string& name, const List<Value>& parameters) {
  Dict pairs;
  // Names and values alternate, and a last name without a value is left out: "A", 1, "B" gives
  // only A = 1.
  for (int i = 0; i + 1 < parameters.Count(); i += 2) pairs.Set(parameters[i].ToString(), parameters[i + 1]);
  AnalyticsLogEvent(name, pairs);
  AttributionTrackRichEvent(name, parameters);
}

void UserActionAnalyzer::AnalyticsLogEvent(const std::string& name, const Dict& parameters) {
  EventParameters texts;
  for (const auto& [key, value] : parameters) texts.Set(key, value.ToString());
  if (analyticsInitialized) {
    OutsideServices::Get().analytics->LogEvent(name, texts);
  } else if (!noAnalytics) {
    analyticsLogsToSend.emplace_back(name, std::move(texts));
  }
}

void UserActionAnalyzer::AttributionTrackRichEvent(const std::string& name,
                                                   const std::optional<List<Value>>& parameters) {
  const auto& service = OutsideServices::Get().attribution;
  if (!service) return;
  std::optional<EventParameters> values;
  if (parameters) {
    const List<Value>& list = *parameters;
    // One empty value anywhere drops the whole event for attribution. A missing list is different:
    // the event is then tracked without values.
    if (list.Any([](const Value& element) { return element.IsNone(); })) return;
    values.emplace();
    for (int i = 0; i + 1 < list.Count(); i += 2) values->Set(list[i].ToString(), list[i + 1].ToString());
  }
  service->Track(name, values);
}

void UserActionAnalyzer::OnDungeonEvent(const Ref<BattleSnapShot>& battle, const std::string& state,
                                        const Ref<UserInfo>& user) {
  const int modID = battle->GetIntModID();
  // A record below zero counts as not yet cleared, so a dungeon that was lost before is still a
  // first play.
  const bool firstPlay = user->GetModClearRecord(battle->Mod, modID) < 0;
  const bool hard = battle->HardLevel >= 1;
  // At HardLevel 2 the state "Start" is logged as "Hard2_Dungeon_Start".
  const std::string prefix = hard ? Format("Hard{0}_Dungeon_", battle->HardLevel) : "Dungeon_";
  AnalyticsLogEvent(prefix + state, {{"Mod", battle->Mod}, {"ModID", modID}, {"FirstPlay", firstPlay}});
  if (!hard && firstPlay) AttributionDungeonEvent(battle->Mod, modID, state);
}

void UserActionAnalyzer::AttributionDungeonEvent(const std::string& mod, int modID, const std::string& state) {
  if (state == "Start" || mod != "Outpost") return;
  const MasterTable& table = MasterTable::Instance();
  const auto dungeon = FindByID(table.MasterOutpostDungeon, modID);
  if (!dungeon) return;
  const int chapter = dungeon->OutpostID;
  const auto settings = MasterTable::Const();
  // A chapter counts if it is listed or lies below the maximum: with a maximum of 5 and 8 listed,
  // 4 and 8 pass, while 5 and 6 do not.
  if (!settings->AttributionOutpostEventRecordChapters.Contains(chapter) &&
      chapter >= settings->AttributionOutpostEventMaxChapter) {
    return;
  }
  // Positions count from 1: the third dungeon of chapter 4 gives "Outpost_4_3", or
  // "FailOutpost_4_3" after a defeat.
  const int position = FindByID(table.MasterOutpost, chapter)->Dungeons.IndexOf(modID) + 1;
  AttributionEvent(Format("{0}Outpost_{1}_{2}", state == "Fail" ? "Fail" : "", chapter, position), {});
}
