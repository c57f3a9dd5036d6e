#pragma once

#include <cstdlib>

#include "base/base.h"

// Each target defines this. A FormatError is a sound answer to bad input; anything else is a finding.
void Fuzz(std::string_view input);

inline void Require(bool holds) {
  if (!holds) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  try {
    Fuzz({reinterpret_cast<const char*>(bytes), size});
  } catch (const FormatError&) {
    // Refused cleanly.
  }
  return 0;
}
