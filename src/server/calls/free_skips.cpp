#include "server/calls/free_skips.h"

#include "core/server_clock.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/wallet.h"

void KeepFreeSkipDay(UserInfo& user) {
  if (!Util::IsToday(user.LastFreeSkipDate)) {
    user.LastFreeSkipCount = 0;
    user.LastAddFreeSkipCount = 0;
  }
}

void PaySkips(CloudCall& call, UserInfo& user, int count, int freeSkips) {
  if (count > freeSkips) Charge(call, "SkipTicket", count - freeSkips);
  if (freeSkips > 0) {
    KeepFreeSkipDay(user);
    user.LastFreeSkipCount += freeSkips;
    user.LastFreeSkipDate = call.now;
  }
}
