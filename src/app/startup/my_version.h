#pragma once

#include "base/base.h"

// Two to four numbers with dots between them. An absent number is lower than any other, so 1.2 comes before 1.2.0.
struct Version {  // [no-reflect]
  std::array<int, 4> parts{-1, -1, -1, -1};

  static Version Parse(std::string_view text);  // throws FormatError
  int Minor() const { return parts[1]; }
  auto operator<=>(const Version&) const = default;
};

// This build's.
namespace MyVersion {
std::string version();
Version GetVersion();
}  // namespace MyVersion
