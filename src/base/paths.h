#pragma once

#include <string>

// Where the running program finds what was built with it. The programs run from their build folder.
namespace Paths {
const std::string& BuildDir();   // holds the programs, and the generated art and sound under assets/
const std::string& SourceDir();  // the checkout: assets/, content/, tests/
}  // namespace Paths
