/*
 * Counts the free skips used in a day and charges tickets for the rest.
 */
#include "server/calls/free_skips.h"

#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/wallet.h"

void KeepFreeSkipDay(UserInfo& user, DateTime now) {
  if (user.LastFreeSkipDate.Date() != now.Date()) {
    user.LastFreeSkipCount = 0;
    user.LastAddFreeSkipCount = 0;
  }
}

void PaySkips(CloudCall& call, UserInfo& user, int count, int freeSkips) {
  if (count > freeSkips) Charge(call, "SkipTicket", count - freeSkips);
  if (freeSkips > 0) {
    // Has to come before the date is written: once that says today, yesterday's counts would pass
    // for today's.
    KeepFreeSkipDay(user, call.now);
    user.LastFreeSkipCount += freeSkips;
    user.LastFreeSkipDate = call.now;
  }
}
