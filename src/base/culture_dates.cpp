/*
 * Writes a date the way a named culture does, by finding the culture's pattern in a small table
 * and handing it to DateTime::ToString. Names are compared exactly, so "en-gb" falls through to
 * the invariant pattern.
 */
#include "base/culture_dates.h"

namespace {

struct CultureForm {
  std::string_view culture;
  std::string_view general;   // short date, one blank, long time
  std::string_view monthDay;  // the month's name and the day
};

constexpr CultureForm kForms[] = {
    {"en-GB", "dd/MM/yyyy HH:mm:ss", "d MMMM"},
    {"en-US", "M/d/yyyy h:mm:ss tt", "MMMM d"},
};

constexpr std::string_view kInvariant = "MM/dd/yyyy HH:mm:ss";
// Pads the day, "January 09", where "en-US" writes "January 9".
constexpr std::string_view kInvariantMonthDay = "MMMM dd";

}  // namespace

std::string GeneralDateText(DateTime date, std::string_view culture) {
  for (const CultureForm& form : kForms) {
    if (form.culture == culture) return date.ToString(form.general);
  }
  return date.ToString(kInvariant);
}

std::string MonthDayText(DateTime date, std::string_view culture) {
  for (const CultureForm& form : kForms) {
    if (form.culture == culture) return date.ToString(form.monthDay);
  }
  return date.ToString(kInvariantMonthDay);
}
