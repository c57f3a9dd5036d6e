#pragma once

#include "base/date_time.h"

class CloudCall;
struct UserInfo;

// The day's free skips of a dungeon's battles, which adverts add to; the skips beyond them take skip tickets.

// On a new day of the server's calendar, as the call at `now` finds it, the day's counts of free skips used and added
// start again.
void KeepFreeSkipDay(UserInfo& user, DateTime now);

// Pays `count` skips: `freeSkips` of them from the day's free skips, which are noted as used, and the rest with skip
// tickets.
void PaySkips(CloudCall& call, UserInfo& user, int count, int freeSkips);
