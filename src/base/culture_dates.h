#pragma once

#include <string>
#include <string_view>

#include "base/date_time.h"

// A date in the general form ("G": short date, then long time) of a culture named as "en-GB" is named. A culture
// without a form of its own here is written in the invariant culture's.
std::string GeneralDateText(DateTime date, std::string_view culture);
// The day of a month in a culture's month-day form ("M"), as "January 9" in "en-US".
std::string MonthDayText(DateTime date, std::string_view culture);
