#pragma once

#include "base/base.h"

// Builds every scene and template of the current engine's assets without running them, and reads the theme and every
// clip set. Gives one "file:line: what is wrong" for each fault.
List<std::string> CheckSceneFiles();
