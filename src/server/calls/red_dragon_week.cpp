#include "server/calls/red_dragon_week.h"

#include "server/calls/server_day.h"

namespace {

constexpr const char* kWeekNote = "RedDragonWeek";

// The Monday that begins the week of `now`, on the server's clock.
DateTime WeekStart(DateTime now) {
  const DateTime day = now.Date();
  return day.AddDays(-((static_cast<int>(day.DayOfWeek()) + 6) % 7));
}

}  // namespace

void OpenRedDragonWeek(CloudCall& call) {
  const DateTime week = WeekStart(call.now);
  const std::optional<DateTime> noted = NotedTime(call.notes().GetOr(kWeekNote));
  if (noted && *noted >= week) return;
  call.user()->TakenRedDragonWeekGold = 0;
  call.notes().Set(kWeekNote, week);
}
