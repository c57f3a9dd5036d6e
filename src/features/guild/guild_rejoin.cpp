/*
 * Works out when a player who left a guild may join again, and counts down to that moment on a
 * label.
 */
#include "features/guild/guild_rejoin.h"

#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "platform/widgets/label.h"

DateTime GuildRejoin::Time(const UserInfo& user) {
  return user.GuildLeaveTime.AddSeconds(MasterTable::Const()->GuildJoinCooltimeSec);
}

Routine GuildRejoin::Countdown(Handle<Label> timer, DateTime target, std::function<void()> over) {
  timer->SetActive(true);
  while (true) {
    // Measured anew from the server's time on each pass, so late wake-ups don't add up. A target
    // already past ends at once.
    const TimeSpan remaining = target - Util::GetServerTime();
    if (remaining <= TimeSpan()) {
      timer->SetActive(false);
      if (over) over();
      co_return;
    }
    timer->SetText(ClientUtil::GetRemainTimeStr(remaining));
    co_await Seconds(1);
  }
}
