#pragma once

#include "base/base.h"

// Whether a name that players will see (a nickname, a guild's name) is made of letters that lists show as they are:
// none beyond the basic plane, no control or line-separating letter, and no bracket or "#", which would be read as
// colour tags. The name counts at most `longest` letters and at least one.
bool IsFitForName(std::string_view name, size_t longest);
