#pragma once

#include <cstdio>
#include <cstdlib>

#include "base/base.h"

// Each target defines this. A FormatError is a sound answer to bad input; anything else is a finding.
void Fuzz(std::string_view input);

inline void Require(bool holds) {
  if (!holds) std::abort();
}

// An exception that the reader should not have let out: a finding, named on standard error.
[[noreturn]] inline void Unexpected(const std::exception& error) {
  std::fprintf(stderr, "unexpected exception: %s\n", error.what());
  std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  try {
    Fuzz({reinterpret_cast<const char*>(bytes), size});
  } catch (const FormatError&) {
    // Refused cleanly.
  }
  return 0;
}
