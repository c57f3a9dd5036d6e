#pragma once

#include "base/base.h"

// Master data has made rules call or repeat each other without end.
struct EndlessRuleError : Error {
  using Error::Error;
};
