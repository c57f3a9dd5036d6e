#include "server/rooms/pvp_lobby_room.h"

#include "base/json.h"
#include "core/rooms/room_protocol.h"
#include "core/rooms/room_states.h"
#include "server/rooms/room_tickets.h"

namespace {

int IntOf(const Value& value) { return value.IsNumber() ? value.To<int>() : 0; }

}  // namespace

PvPLobbyRoom::PvPLobbyRoom(Backend backend) : backend_(std::move(backend)) { state = New<LobbyRoomState>(); }

void PvPLobbyRoom::OnCreate(const Dict&) {
  state.Cast<LobbyRoomState>()->status = "open";
  disposeWhenEmpty = false;  // the one lobby of the server
  Every(kMatchEveryMs, [this] { Match(); });
}

void PvPLobbyRoom::OnJoin(RoomSeat& seat, const Dict& options) {
  seat.playerId = RequireTicket(options);
  if (backend_.seatedInMatch && backend_.seatedInMatch(seat.playerId))
    throw RoomRefusal(RoomProtocol::kJoinRefused, "A match of yours is still being played");
  for (const auto& held : List<std::shared_ptr<RoomSeat>>(Seats())) {
    if (held->playerId == seat.playerId) Kick(*held, RoomProtocol::kKicked);  // the same player from another device
  }
  searchers_.Set(seat.sessionId, {seat.playerId, IntOf(options.GetOr("settingIndex")), Now()});
}

void PvPLobbyRoom::OnMessage(RoomSeat& seat, const std::string& type, const Value&) {
  Searcher* searcher = searchers_.Find(seat.sessionId);
  if (!searcher) return;
  if (type == "Accept" && searcher->booking) {
    searcher->accepted = true;
    CheckBooking(searcher->booking);
  } else if (type == "Pause" || type == "Resume") {
    searcher->paused = type == "Pause";
  }
}

void PvPLobbyRoom::OnLeave(RoomSeat& seat, bool) {
  const Searcher* searcher = searchers_.Find(seat.sessionId);
  if (!searcher) return;
  const int booking = searcher->booking;
  searchers_.Remove(seat.sessionId);
  if (booking) CallOff(booking);
}

RoomSeat* PvPLobbyRoom::SeatOf(const std::string& sessionId) const {
  for (const auto& seat : Seats()) {
    if (seat->sessionId == sessionId && seat->connected) return seat.get();
  }
  return nullptr;
}

// The two who waited longest meet; one who waited alone too long meets a bot.
void PvPLobbyRoom::Match() {
  List<std::string> free;
  for (const auto& [session, searcher] : searchers_) {
    if (!searcher.booking && !searcher.paused && SeatOf(session)) free.Add(session);
  }
  while (free.Count() >= 2) {
    Book(free[0], free[1]);
    free.RemoveAt(0);
    free.RemoveAt(0);
  }
  if (free.Count() == 1 && backend_.seatBot && Now() - searchers_[free[0]].since >= backend_.botAfterMs)
    Book(free[0], "");
}

void PvPLobbyRoom::Book(const std::string& first, const std::string& second) {
  const int id = ++nextBooking_;
  Booking booking{first, second};
  for (const std::string& session : {first, second}) {
    if (session.empty()) continue;
    Searcher& searcher = searchers_[session];
    searcher.booking = id;
    searcher.accepted = false;
    if (RoomSeat* seat = SeatOf(session)) Send(*seat, "Booking", ToText(kAcceptMs / 1000));
  }
  booking.timer = After(kAcceptMs, [this, id] { CallOff(id); });
  bookings_.Set(id, booking);
}

void PvPLobbyRoom::CheckBooking(int id) {
  Booking* booking = bookings_.Find(id);
  if (!booking || booking->dealing) return;
  const auto accepted = [&](const std::string& session) {
    return session.empty() || (searchers_.Contains(session) && searchers_[session].accepted);
  };
  if (!accepted(booking->first) || !accepted(booking->second)) return;
  booking->dealing = true;
  Room::Cancel(booking->timer);
  const Searcher first = searchers_[booking->first];
  const Searcher second = booking->second.empty() ? Searcher{} : searchers_[booking->second];
  backend_.dealSeeds(first.playerId, first.deck, second.playerId, second.deck, [this, id](std::string seeds) {
    Server().Post(Id(), [id, seeds](Room& room) { static_cast<PvPLobbyRoom&>(room).Dealt(id, seeds); });
  });
}

// The match is off: whoever still waits goes on waiting, and is told.
void PvPLobbyRoom::CallOff(int id) {
  const Booking* found = bookings_.Find(id);
  if (!found) return;
  const Booking booking = *found;
  bookings_.Remove(id);
  Room::Cancel(booking.timer);
  for (const std::string& session : {booking.first, booking.second}) {
    Searcher* searcher = session.empty() ? nullptr : searchers_.Find(session);
    if (!searcher) continue;
    searcher->booking = 0;
    searcher->accepted = false;
    if (RoomSeat* seat = SeatOf(session)) Send(*seat, "CancelBooking", "");
  }
}

void PvPLobbyRoom::Dealt(int id, const std::string& seeds) {
  const Booking* found = bookings_.Find(id);
  if (!found) return;
  const Booking booking = *found;
  if (seeds.empty()) return CallOff(id);
  const std::string battle = Server().Create("PvPBattle", {{"seeds", seeds}});
  bookings_.Remove(id);
  for (const std::string& session : {booking.first, booking.second}) {
    if (session.empty()) continue;
    const Searcher searcher = searchers_[session];
    searchers_.Remove(session);
    if (RoomSeat* seat = SeatOf(session)) {
      Send(*seat, "RoomInfo",
           Dict{{"address", Server().Address()},
                {"roomId", battle},
                {"sessionId", ""},
                {"ticket", Server().Tickets().Issue(searcher.playerId)}});
    }
  }
  if (booking.second.empty()) {
    backend_.seatBot(battle, ParseJson(seeds)["BattleSeeds"][1]["userInfo"]["objectId"].ToString());
  }
}
