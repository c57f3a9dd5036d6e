/*
 * Pairs waiting players and turns a pair, or a player and a bot, into a battle room. A join adds a
 * searcher, the Match timer books the free ones, and their accepts lead through CheckBooking to
 * the dealer, whose answer comes back to Dealt on the room's own strand. A leave, a timeout or a
 * failed deal goes through CallOff instead. A searcher's `booking` and the entry in `bookings_`
 * have to change together. Late callbacks carry the booking's id and not a pointer, so that they
 * find nothing once it is gone.
 */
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
  // A copy, since Kick takes seats out of the room's list. The joining seat is not in that list
  // until OnJoin has returned, so it cannot kick itself.
  for (const auto& held : List<std::shared_ptr<RoomSeat>>(Seats())) {
    if (held->playerId == seat.playerId) Kick(*held, RoomProtocol::kKicked);  // the same player from another device
  }
  searchers_.Set(seat.sessionId, {seat.playerId, IntOf(options.GetOr("settingIndex")), Now()});
}

void PvPLobbyRoom::OnMessage(RoomSeat& seat, const std::string& type, const Value&) {
  Searcher* searcher = searchers_.Find(seat.sessionId);
  if (!searcher) return;
  // An accept without a booking is ignored. A pause only keeps Match from booking the searcher: it
  // neither resets the time waited nor ends a booking.
  if (type == "Accept" && searcher->booking) {
    searcher->accepted = true;
    CheckBooking(searcher->booking);
  } else if (type == "Pause" || type == "Resume") {
    searcher->paused = type == "Pause";
  }
}

// A searcher who leaves while booked lets the booking fall through: the other keeps their place.
void PvPLobbyRoom::OnLeave(RoomSeat& seat, bool) {
  const Searcher* searcher = searchers_.Find(seat.sessionId);
  if (!searcher) return;
  const int booking = searcher->booking;
  // The seat is already marked as not connected here, so SendOut removes the searcher without a
  // kick.
  if (booking) return CallOff(booking, {seat.sessionId});
  searchers_.Remove(seat.sessionId);
}

RoomSeat* PvPLobbyRoom::SeatOf(const std::string& sessionId) const {
  for (const auto& seat : Seats()) {
    if (seat->sessionId == sessionId && seat->connected) return seat.get();
  }
  return nullptr;
}

bool PvPLobbyRoom::MayMeet(const Searcher& one, const Searcher& other) const {
  return one.playerId != other.playerId && !one.spurnedBy.Contains(other.playerId) &&
         !other.spurnedBy.Contains(one.playerId);
}

bool PvPLobbyRoom::DueTheBot(const Searcher& searcher) const {
  // Time alone is not enough here: a searcher who has waited 9 s of an 8 s limit may still meet a
  // player, unless an earlier booking of theirs fell through.
  return backend_.seatBot && searcher.leftWaiting && Now() - searcher.since >= backend_.botAfterMs;
}

bool PvPLobbyRoom::Stands(const std::string& sessionId) {
  const RoomSeat* seat = SeatOf(sessionId);
  const Searcher* searcher = searchers_.Find(sessionId);
  return seat && searcher && (!backend_.inGoodStanding || backend_.inGoodStanding(searcher->playerId, seat->login));
}

// The two who waited longest meet, unless one of them let a booking with the other fall through; one who has waited
// long enough with nobody to meet meets a bot. A searcher whose account or session is gone is sent out at the booking.
void PvPLobbyRoom::Match() {
  List<std::string> free;
  for (const auto& [session, searcher] : searchers_) {
    if (!searcher.booking && !searcher.paused && SeatOf(session)) free.Add(session);
  }
  while (!free.Empty()) {
    const std::string first = free[0];
    free.RemoveAt(0);
    const Searcher& one = searchers_[first];
    int partner = -1;
    // A searcher owed the bot neither looks for a partner nor is taken as one. With A taken off
    // [A, B, C] and B refused by MayMeet, `partner` is 1, the index of C in [B, C].
    for (int i = 0; i < free.Count() && partner < 0 && !DueTheBot(one); ++i) {
      if (MayMeet(one, searchers_[free[i]]) && !DueTheBot(searchers_[free[i]])) partner = i;
    }
    const bool botsTurn = partner < 0 && backend_.seatBot && Now() - one.since >= backend_.botAfterMs;
    if (partner < 0 && !botsTurn) continue;
    const std::string second = partner < 0 ? "" : free[partner];
    // A booking that falls through as it is made, as any other: the one at fault goes, and the other is not offered
    // that player again, should they come back while the other still searches.
    const auto fellThrough = [&](const std::string& atFault, const std::string& other) {
      if (!other.empty()) {
        searchers_[other].leftWaiting = true;
        List<std::string>& spurned = searchers_[other].spurnedBy;
        if (const std::string& player = searchers_[atFault].playerId; !spurned.Contains(player)) spurned.Add(player);
      }
      SendOut(atFault);
    };
    // `first` is checked while its partner is still in `free`, so the partner can be matched again
    // within this pass.
    if (!Stands(first)) {
      fellThrough(first, second);
      continue;  // the partner waits on, for the next round
    }
    if (!second.empty() && !Stands(second)) {
      fellThrough(second, first);
      // Its searcher is erased by now, so the id must not be looked up again.
      free.RemoveAt(partner);
      continue;
    }
    if (partner >= 0) free.RemoveAt(partner);
    Book(first, second);
  }
}

void PvPLobbyRoom::SendOut(const std::string& sessionId) {
  searchers_.Remove(sessionId);
  if (RoomSeat* seat = SeatOf(sessionId)) Kick(*seat, RoomProtocol::kKicked);
}

void PvPLobbyRoom::Book(const std::string& first, const std::string& second) {
  // Ids start at 1, as 0 marks a searcher as free.
  const int id = ++nextBooking_;
  Booking booking{first, second};
  for (const std::string& session : {first, second}) {
    if (session.empty()) continue;
    Searcher& searcher = searchers_[session];
    searcher.booking = id;
    searcher.accepted = false;
    if (RoomSeat* seat = SeatOf(session)) Send(*seat, "Booking", ToText(backend_.acceptMs / 1000));
  }
  // With the default window the game is told 15 seconds, and the timer runs for 15,000 + 3,000 =
  // 18,000 ms.
  booking.timer = After(backend_.acceptMs + kLateAnswerGraceMs, [this, id] { TimeRanOut(id); });
  bookings_.Set(id, booking);
}

void PvPLobbyRoom::CheckBooking(int id) {
  Booking* booking = bookings_.Find(id);
  if (!booking || booking->dealing) return;
  const auto accepted = [&](const std::string& session) {
    return session.empty() || (searchers_.Contains(session) && searchers_[session].accepted);
  };
  if (!accepted(booking->first) || !accepted(booking->second)) return;
  // From here a repeated accept starts no second deal, and the time to accept can no longer run
  // out.
  booking->dealing = true;
  Room::Cancel(booking->timer);
  const Searcher first = searchers_[booking->first];
  const Searcher second = booking->second.empty() ? Searcher{} : searchers_[booking->second];
  RoomServer* server = &Server();
  // `done` may be called on any thread, so it only posts to the lobby by id; if the lobby is gone,
  // the answer is dropped.
  backend_.dealSeeds(first.playerId, first.deck, second.playerId, second.deck,
                     [server, room = Id(), id](std::string seeds, std::string refused) {
                       server->Post(room, [id, seeds, refused](Room& lobby) {
                         static_cast<PvPLobbyRoom&>(lobby).Dealt(id, seeds, refused);
                       });
                     });
}

// The match is off: those at fault go, and whoever else still waits goes on waiting where they were, and is told.
void PvPLobbyRoom::CallOff(int id, const List<std::string>& atFault) {
  const Booking* found = bookings_.Find(id);
  if (!found) return;
  const Booking booking = *found;
  bookings_.Remove(id);
  Room::Cancel(booking.timer);
  List<std::string> faulty;
  for (const std::string& session : atFault) {
    // The player's id has to be read before SendOut erases the searcher.
    if (const Searcher* searcher = searchers_.Find(session)) faulty.Add(searcher->playerId);
    SendOut(session);
  }
  for (const std::string& session : {booking.first, booking.second}) {
    Searcher* searcher = session.empty() ? nullptr : searchers_.Find(session);
    if (!searcher) continue;
    // `since` stays as it was. With the default times, one who joined at 0 s and was booked at 1 s
    // is freed at 19 s, past the 8 s wait, and so is due the bot.
    searcher->booking = 0;
    searcher->accepted = false;
    searcher->leftWaiting = true;
    for (const std::string& player : faulty) {
      if (!searcher->spurnedBy.Contains(player)) searcher->spurnedBy.Add(player);
    }
    if (RoomSeat* seat = SeatOf(session)) Send(*seat, "CancelBooking", "");
  }
}

// Those who had not accepted when the time ran out let the booking fall through.
void PvPLobbyRoom::TimeRanOut(int id) {
  const Booking* booking = bookings_.Find(id);
  if (!booking) return;
  List<std::string> late;
  for (const std::string& session : {booking->first, booking->second}) {
    const Searcher* searcher = session.empty() ? nullptr : searchers_.Find(session);
    if (searcher && !searcher->accepted) late.Add(session);
  }
  CallOff(id, late);
}

void PvPLobbyRoom::Dealt(int id, const std::string& seeds, const std::string& refused) {
  const Booking* found = bookings_.Find(id);
  // A searcher left while the seeds were being dealt: CallOff has removed the booking, and the
  // seeds are dropped.
  if (!found) return;
  const Booking booking = *found;
  if (seeds.empty()) {
    List<std::string> atFault;
    for (const std::string& session : {booking.first, booking.second}) {
      const Searcher* searcher = session.empty() ? nullptr : searchers_.Find(session);
      // With `refused` empty nobody is at fault, and both keep their places.
      if (searcher && !refused.empty() && searcher->playerId == refused) atFault.Add(session);
    }
    return CallOff(id, atFault);
  }
  const std::string battle = Server().Create("PvPBattle", {{"seeds", seeds}});
  bookings_.Remove(id);
  for (const std::string& session : {booking.first, booking.second}) {
    if (session.empty()) continue;
    const Searcher searcher = searchers_[session];
    // Taken out before the player leaves the lobby, so that OnLeave then has nothing to call off.
    searchers_.Remove(session);
    if (RoomSeat* seat = SeatOf(session)) {
      Send(*seat, "RoomInfo",
           Dict{{"address", Server().Address()},
                {"roomId", battle},
                {"sessionId", ""},
                {"ticket", Server().Tickets().Issue(searcher.playerId, "", seat->login)}});
    }
  }
  if (booking.second.empty()) {
    // The bot's seed is the second of the two, and its `objectId` is the id that the bot looks for
    // in its own referee. Match makes such a booking only when `seatBot` is set.
    backend_.seatBot(battle, ParseJson(seeds)["BattleSeeds"][1]["userInfo"]["objectId"].ToString());
  }
}
