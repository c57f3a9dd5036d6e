#include "fuzz/fuzz.h"

// Whatever reads must write, and read back the same.
void Fuzz(std::string_view input) {
  const std::string written = ToJson(ParseJson(input));
  Require(ToJson(ParseJson(written)) == written);
}
