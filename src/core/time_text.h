#pragma once

#include "base/base.h"

namespace ClientUtil {

std::string GetRemainTimeStr(TimeSpan remaining, bool newLineAfterDay = false, bool shorten = false);

// A countdown as a gate's label shows it: a part-second left counts as a whole one, so that the label reads zero
// only once the gate has opened, never while it still refuses. Zero and less stay as they are.
TimeSpan WholeSecondsLeft(TimeSpan remaining);
// Real seconds until that label changes: to the next whole second of the span, so that it turns with the gate.
float UntilNextWholeSecond(TimeSpan remaining);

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
