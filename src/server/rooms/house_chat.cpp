/*
 * Speaks for house players through local links, one for each pair of player and channel, opened at
 * the first line and used again for later ones. When a link closes, its callback takes it out of
 * the shared table, and the next line after that joins anew.
 */
#include "server/rooms/house_chat.h"

#include <memory>
#include <mutex>

#include "base/json.h"
#include "server/rooms/room_server.h"
#include "server/rooms/room_tickets.h"

namespace {

struct Seats {
  std::recursive_mutex lock;                               // a refused join ends its link inside the send
  Map<std::string, std::shared_ptr<RoomLocalLink>> links;  // by player and channel
};

Seats& Held() {
  static Seats seats;
  return seats;
}

}  // namespace

void HouseChat::Say(RoomServer& rooms, const std::string& playerId, const std::string& channel,
                    const std::string& line) {
  Seats& seats = Held();
  const std::string key = playerId + "\n" + channel;
  // Held through the join and the send, so that two calls for the same player and channel cannot
  // both open a link.
  std::lock_guard hold(seats.lock);
  if (!seats.links.Contains(key)) {
    const std::shared_ptr<RoomLocalLink> link = rooms.OpenLocal([](const std::string&) {},
                                                                [key](int) {
                                                                  Seats& all = Held();
                                                                  std::lock_guard again(all.lock);
                                                                  all.links.Remove(key);
                                                                });
    link->Send(ToJson(Value(
        Dict{{"join", "ChatRoom"},
             {"options",
              Dict{{"channel", channel}, {"objectId", playerId}, {"ticket", rooms.Tickets().Issue(playerId)}}}})));
    seats.links.Set(key, link);
  }
  if (const std::shared_ptr<RoomLocalLink>* link = seats.links.Find(key)) {
    // The copy keeps the link alive during the send: if the link closes there, the callback
    // removes the table entry that the pointer looks into.
    const std::shared_ptr<RoomLocalLink> held = *link;
    held->Send(ToJson(Value(Dict{{"send", "ChatMsg"}, {"body", line}})));
  }
}
