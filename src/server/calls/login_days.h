#pragma once

#include "base/base.h"

struct UserInfo;

// A server day on which the player is in the game counts once towards their run of days in a row: at the game's
// start, and when a player who played on past midnight takes the new day's login gift. A day missed breaks the run.
void CountLoginDay(UserInfo& user, DateTime now);
