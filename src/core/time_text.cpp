/*
 * Words the time that remains, moves repeating windows forward by the server's clock, and times
 * named stretches of work for the log. The stopwatches share one map, so an end reports only if a
 * start was made under the same name.
 */
#include "core/time_text.h"

#include "core/local_text.h"
#include "core/server_clock.h"

namespace {

Map<std::string, double>& StopwatchStarts() {
  static Map<std::string, double> starts;
  return starts;
}

}  // namespace

namespace ClientUtil {

std::string GetRemainTimeStr(TimeSpan remaining, bool newLineAfterDay, bool shorten) {
  // A time that has already run out is shown as zero.
  const TimeSpan left = std::max(remaining, TimeSpan{});
  if (left.Days() < 1) return GetLocalStr("REMAINING_TIME_HOUR", false, left.Hours(), left.Minutes(), left.Seconds());
  if (shorten) return GetLocalStr("LABEL_D_DAY", false, left.Days());
  return GetLocalStr(newLineAfterDay ? "REMAINIG_TIME_DAY_HOUR" : "REMAINIG_TIME_DAY_HOUR2", false, left.Days(),
                     left.Hours(), left.Minutes(), left.Seconds());
}

void AdvanceToCurrentPeriod(DateTime& openTime, DateTime& closeTime, int repeatPeriodDay) {
  const DateTime now = Util::GetServerTime();
  if (closeTime >= now || repeatPeriodDay == -1 || repeatPeriodDay == 0) return;
  const auto overdueSeconds = static_cast<float>((now - closeTime).TotalSeconds());
  // Closed 10 days ago with a period of 7 days, the window moves on by 2 periods, or 14 days, and
  // closes 4 days from now.
  const int periods = CeilToInt(overdueSeconds / static_cast<float>(repeatPeriodDay * 86400));
  const TimeSpan shift = TimeSpan::FromDays(repeatPeriodDay * periods);
  openTime += shift;
  closeTime += shift;
}

void ElapsedTimerStart(const std::string& name) {
  StopwatchStarts().Set(name, Clock::MonotonicSeconds());
  Log::Info("[ElapsedTimer] {0} Start", name);
}

void ElapsedTimerEnd(const std::string& name) {
  // The start stays in the map, so a second end measures from the same start again.
  if (const double* start = StopwatchStarts().Find(name)) {
    Log::Info("[ElapsedTimer] {0}: {1}", name, static_cast<float>(Clock::MonotonicSeconds() - *start));
  }
}

}  // namespace ClientUtil
