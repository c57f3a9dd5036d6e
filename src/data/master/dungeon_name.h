#pragma once

#include "base/base.h"

// The display name of one dungeon of any mode. Only invasions and the corridor need the last two.
std::string GetDungeonName(const std::string& mod, const std::string& modID, const std::string& subID = {},
                           int eventID = -1);
