#pragma once

#include "base/base.h"

// The server's clock, which every time-limited rule compares with. Plain dates are universal wall times.
namespace Util {

// Universal minus local time in whole minutes, so negative east of Greenwich. Measured once, at start-up.
TimeSpan TimeZoneOffset();
void SetTimeZoneOffset();
bool IsEuropeTimeZone();

// The clock runs one second ahead of the time given. Until it is set, it shows the device's local time.
void SetServerTime(DateTime time);
DateTime GetServerTime();
bool TimeUpdated();
// Forgets the server's time and the zone.
void ResetServerClock();

DateTime ToLocalTime(DateTime time);
bool CheckOpenTime(DateTime openTime, DateTime closeTime);  // Both ends count as open.
bool IsToday(DateTime time);                                // By the server's calendar, without any zone conversion.
DateTime GetStartOfWeek(DateTime time);                     // That week's Monday, at the same time of day.
bool IsSameWeek(DateTime first, DateTime second);
double TotalMilliSeconds(DateTime dateTime);  // Whole milliseconds since 1970.

}  // namespace Util
