#include "base/culture_dates.h"

namespace {

struct CultureForm {
  std::string_view culture;
  std::string_view general;  // short date, one blank, long time
};

constexpr CultureForm kForms[] = {
    {"en-GB", "dd/MM/yyyy HH:mm:ss"},
    {"en-US", "M/d/yyyy h:mm:ss tt"},
};

constexpr std::string_view kInvariant = "MM/dd/yyyy HH:mm:ss";

}  // namespace

std::string GeneralDateText(DateTime date, std::string_view culture) {
  for (const CultureForm& form : kForms) {
    if (form.culture == culture) return date.ToString(form.general);
  }
  return date.ToString(kInvariant);
}
