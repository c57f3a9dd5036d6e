#include "fuzz/fuzz.h"

// A date that reads survives its round-trip form.
void Fuzz(std::string_view input) {
  const DateTime date = DateTime::ParseUtc(input);
  Require(DateTime::ParseUtc(date.ToString("o")) == date);
}
