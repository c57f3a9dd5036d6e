/*
 * Carries a house player's guild chat line over two links, first the lobby's and then the room's.
 * Seat::Say opens the lobby, HearLobby answers its frames and opens the room it names, and
 * HearRoom sends the lines that waited meanwhile. Gone marks a seat as over, and the next call of
 * HouseGuildChat::Say then puts a new Seat in its place. The table's lock covers finding or
 * replacing a seat, while the seat's own lock covers its links and its waiting lines.
 */
#include "server/rooms/house_guild_chat.h"

#include <memory>
#include <mutex>

#include "base/json.h"
#include "server/rooms/room_server.h"

namespace {

// One house player on its way into its guild's room, or seated there.
class Seat : public std::enable_shared_from_this<Seat> {
 public:
  Seat(RoomServer& rooms, std::string playerId, std::string guildId, std::string ticket)
      : rooms_(rooms), playerId_(std::move(playerId)), guildId_(std::move(guildId)), ticket_(std::move(ticket)) {}

  // An empty line only takes the seat.
  void Say(const std::string& line) {
    std::lock_guard hold(lock_);
    if (seated_ && room_) return line.empty() ? void() : Send(room_, line);
    if (!line.empty()) waiting_.Add(line);
    // A link already under way is enough: the line has joined the waiting list, which HearRoom
    // sends once the room has let the player in.
    if (lobby_ || room_) return;
    // The callbacks share ownership of the seat, so it is still there for a late frame even after
    // the table has replaced it.
    const auto self = shared_from_this();
    lobby_ = rooms_.OpenLocal([self](const std::string& frame) { self->HearLobby(frame); },
                              [self](int) { self->Gone(false); });
    // The join goes out after lobby_ is set, because HearLobby answers through that member.
    lobby_->Send(ToJson(Value(Dict{{"join", "GuildLobby"}, {"options", Options({{"guildId", guildId_}})}})));
  }

  bool IsOver() {
    std::lock_guard hold(lock_);
    return over_;
  }

 private:
  Dict Options(Dict options) const {
    options.Set("objectId", playerId_);
    options.Set("gameUserObjId", playerId_);
    options.Set("ticket", ticket_);
    return options;
  }

  void HearLobby(const std::string& text) {
    const Value frame = ParseJson(text);
    std::lock_guard hold(lock_);
    if (frame.Contains("joined")) {
      lobby_->Send(ToJson(Value(Dict{{"send", "Ready"}, {"body", Value()}})));
    } else if (frame.Get("message").ToString() == "RoomInfo" && !room_) {
      // Just the first address counts: once room_ is set, a further RoomInfo is ignored, so no
      // second room link is opened.
      const std::string roomId = frame.Get("body").Get("roomId").ToString();
      lobby_->Send(ToJson(Value(Dict{{"send", "Bye"}, {"body", Value()}})));
      const auto self = shared_from_this();
      room_ = rooms_.OpenLocal([self](const std::string& heard) { self->HearRoom(heard); },
                               [self](int) { self->Gone(true); });
      room_->Send(ToJson(Value(Dict{{"join", roomId}, {"how", "id"}, {"options", Options({})}})));
      lobby_->Send(ToJson(Value(Dict{{"leave", true}})));
    }
  }

  void HearRoom(const std::string& text) {
    if (!ParseJson(text).Contains("joined")) return;
    std::lock_guard hold(lock_);
    seated_ = true;
    // The list is emptied before the first send, so no line can go out twice, and the lock is held
    // throughout, so a new line cannot overtake those that waited.
    for (const std::string& line : std::exchange(waiting_, {})) Send(room_, line);
  }

  static void Send(const std::shared_ptr<RoomLocalLink>& link, const std::string& line) {
    link->Send(ToJson(Value(Dict{{"send", "GuildChat"}, {"body", line}})));
  }

  // A refused or ended seat is given up; the next line starts anew.
  void Gone(bool room) {
    std::lock_guard hold(lock_);
    // The end of the lobby's link is a loss only while there is no room link; afterwards it is
    // part of the way in. The end of the room's link always finishes the seat.
    if (room || !room_) over_ = true;
    lobby_.reset();
  }

  RoomServer& rooms_;
  const std::string playerId_;
  const std::string guildId_;
  const std::string ticket_;
  std::recursive_mutex lock_;  // a refused join ends its link inside the send
  std::shared_ptr<RoomLocalLink> lobby_;
  std::shared_ptr<RoomLocalLink> room_;
  bool seated_ = false;
  bool over_ = false;
  List<std::string> waiting_;
};

struct Seats {
  std::mutex lock;
  Map<std::string, std::shared_ptr<Seat>> byPlayer;
};

Seats& Held() {
  static Seats seats;
  return seats;
}

}  // namespace

void HouseGuildChat::Say(RoomServer& rooms, const std::string& playerId, const std::string& guildId,
                         const std::string& ticket, const std::string& line) {
  Seats& seats = Held();
  std::shared_ptr<Seat> seat;
  {
    std::lock_guard hold(seats.lock);
    const std::string key = playerId + "\n" + guildId;
    // A seat that is found keeps the ticket it was made with; the one passed in serves only a new
    // seat.
    if (const std::shared_ptr<Seat>* held = seats.byPlayer.Find(key); held && !(*held)->IsOver()) seat = *held;
    if (!seat) {
      seat = std::make_shared<Seat>(rooms, playerId, guildId, ticket);
      seats.byPlayer.Set(key, seat);
    }
  }
  // Outside the table's lock, so that one seat's traffic does not hold up lines for the others.
  seat->Say(line);
}
