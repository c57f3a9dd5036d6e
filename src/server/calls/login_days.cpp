/*
 * Counts login days by comparing calendar dates, not elapsed hours.
 */
#include "server/calls/login_days.h"

#include "data/player/user_info.h"

void CountLoginDay(UserInfo& user, DateTime now) {
  const int daysAway = (now.Date() - user.LastLoginDate.Date()).Days();
  // Last seen on the 3rd and back on the 5th gives 2: the old run moves to LastChainLogin and the
  // new one starts at 1.
  if (daysAway > 1) user.LastChainLogin = std::exchange(user.ChainLogin, 0);
  if (daysAway > 0) {
    user.ChainLogin += 1;
    user.TotalLogin += 1;
    user.DailyFriendDeleteCount = 0;
    if (user.Fame != 0) user.Fame = user.GetCurFame();  // it decays from the last login
  }
  user.LastLoginDate = now;
}
