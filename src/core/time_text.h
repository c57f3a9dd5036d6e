#pragma once

#include "base/base.h"

namespace ClientUtil {

std::string GetRemainTimeStr(TimeSpan remaining, bool newLineAfterDay = false, bool shorten = false);

// Moves a window that has closed on by whole periods until it ends after now. A period of -1 or 0 never repeats.
void AdvanceToCurrentPeriod(DateTime& openTime, DateTime& closeTime, int repeatPeriodDay);

// The current or next window of `condition`, a Ref to an OpenCondition.
template <class Condition>
void GetRealOpenCloseTime(const Condition& condition, DateTime& openTime, DateTime& closeTime) {
  openTime = condition->OpenTime;
  closeTime = condition->CloseTime;
  AdvanceToCurrentPeriod(openTime, closeTime, condition->RepeatPeriodDay);
}

// Named stopwatches that report to the log.
void ElapsedTimerStart(const std::string& name);
void ElapsedTimerEnd(const std::string& name);

}  // namespace ClientUtil
