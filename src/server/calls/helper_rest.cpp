/*
 * Finds when a borrowed helper is free again by scanning the player's noted borrowings and keeping
 * the latest end of a cool-down.
 */
#include "server/calls/helper_rest.h"

#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "server/calls/event_friends.h"
#include "server/calls/server_day.h"

std::optional<DateTime> HelperRestsUntil(const UserInfo& user, const std::string& friendId) {
  const Ref<ConstValue> values = MasterTable::Const();
  const int hours = EventFriends::Names(friendId) ? values->FriendCardEventUseCoolTime : values->FriendUseCooltime;
  std::optional<DateTime> until;
  for (const List<Value>& use : user.LastFriendUsedTime) {
    if (use.Count() != 2 || use[0] != Value(friendId)) continue;
    const std::optional<DateTime> when = NotedTime(use[1]);
    // The order of the entries does not matter: with 12 hours, borrowings at 09:00 and 07:00 give
    // 21:00.
    if (when && (!until || *when + TimeSpan::FromHours(hours) > *until)) until = *when + TimeSpan::FromHours(hours);
  }
  return until;
}
