#pragma once

#include "base/base.h"

// Equal but for rounding.
inline bool SameColor(Color a, Color b) {
  const auto squared = [](float value) { return value * value; };
  return squared(a.r - b.r) + squared(a.g - b.g) + squared(a.b - b.b) + squared(a.a - b.a) < 1e-10f;
}

// Hexadecimal digits without "#", as the master data writes colours. Anything else is white, which tints nothing.
inline Color HexColor(const std::string& digits) { return Color::TryParse("#" + digits).value_or(Color{}); }
