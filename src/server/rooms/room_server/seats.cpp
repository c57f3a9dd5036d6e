// Taking a seat, taking it back after a lost connection, the frames of a seated link and leaving, on the room's thread.
#include "base/json.h"
#include "core/rooms/room_protocol.h"
#include "server/rooms/room_server/room_hub.h"
#include "server/rooms/room_tickets.h"

// The text of {"joined", "name", "session", "state"} as the JSON writer gives it. Of the state, a settled text, which
// the room sets once, is written once for every seat and reconnect: a match's seeds are by far the longest part of it.
void RoomHub::Welcome(Room& room, RoomSeat& seat) {
  seat.patches = 0;
  std::string frame = "{\"joined\":" + ToJson(Value(room.id_)) + ",\"name\":" + ToJson(Value(room.name_)) +
                      ",\"session\":" + ToJson(Value(seat.sessionId)) + ",\"state\":";
  if (room.sent_.IsList()) {
    frame += '[';
    const List<Value>& fields = room.sent_.AsList();
    for (int i = 0; i < fields.Count(); ++i) {
      if (i > 0) frame += ',';
      const Value& field = fields[i];
      if (i >= 64 || !(room.settled_ >> i & 1) || !field.IsText()) {
        frame += ToJson(field);
        continue;
      }
      Room::WrittenText& written = room.writtenTexts_.GetOrAdd(i);
      if (!written.of.IsText() || &written.of.AsText() != &field.AsText()) written = {field, ToJson(field)};
      frame.reserve(frame.size() + written.json.size() + 4096);  // room for the fields after it too
      frame += written.json;
    }
    frame += ']';
  } else {
    frame += ToJson(room.sent_);
  }
  frame.push_back('}');
  seat.link->Deliver(std::move(frame));
}

void RoomHub::Join(Room& room, const std::shared_ptr<RoomLinkBase>& link, const Dict& options) {
  if (room.disposed_) return link->Refuse(RoomProtocol::kRoomNotFound, "The room was not found");
  auto seat = std::make_shared<RoomSeat>();
  seat->sessionId = RandomId(12);
  seat->options = options;
  seat->scope = room.server_->Tickets().Scope(options.GetOr("ticket").ToString());
  seat->login = room.server_->Tickets().Login(options.GetOr("ticket").ToString());
  seat->ticketUse = link->ticketUse;  // a seat held for a lost connection still counts among its player's
  seat->link = link;
  try {
    room.OnJoin(*seat, options);
  } catch (const RoomRefusal& refusal) {
    return Refused(room, *link, refusal.code, refusal.what());
  } catch (const std::exception& error) {
    Log::Exception(error);
    return Refused(room, *link, RoomProtocol::kJoinRefused, "The room could not take the player");
  }
  room.Flush();  // the others hear of the join before the newcomer gets the state that holds it
  room.seats_.Add(seat);
  room.seatedAnyone_ = true;
  link->seat = seat;
  Welcome(room, *seat);
  for (const std::string& held : std::exchange(seat->early, {})) link->Deliver(held);
  AfterHandler(room);
}

// A room that a join by name made for a player it then turned down was made for nobody, and is not kept: it is gone
// before the game hears the refusal, so that no one who heard it can still find the room.
void RoomHub::Refused(Room& room, RoomLinkBase& link, int code, const std::string& reason) {
  if (room.madeForAJoin_ && !room.seatedAnyone_ && room.seats_.Empty()) {
    room.Dispose();
    return link.Refuse(code, reason);
  }
  link.Refuse(code, reason);
  AfterHandler(room);
}

void RoomHub::Reconnect(Room& room, const std::shared_ptr<RoomLinkBase>& link, const std::string& sessionId) {
  const std::shared_ptr<RoomSeat> seat =
      room.disposed_ ? nullptr : room.seats_.Find([&](const auto& held) { return held->sessionId == sessionId; });
  if (!seat || sessionId.empty()) return link->Refuse(RoomProtocol::kSeatNotFound, "No seat is held for the session");
  // The session was given with a pass that was good then; a player banned since, while the server was down too, or
  // no longer of the guild that the pass vouched for, has no seat to take back.
  if (!room.server_->Tickets().Allows(seat->playerId, seat->scope, seat->login))
    return link->Refuse(RoomProtocol::kSeatNotFound, "No seat is held for the session");
  if (seat->link) seat->link->End(RoomProtocol::kKicked);  // a new connection takes the seat over
  seat->link = link;
  seat->connected = true;
  seat->holdUntil = 0;
  link->seat = seat;
  room.Flush();
  Welcome(room, *seat);
  Guard(room, [&] { room.OnReconnect(*seat); });
  AfterHandler(room);
}

void RoomHub::OnFrame(Room& room, const std::shared_ptr<RoomLinkBase>& link, const Value& frame) {
  const std::shared_ptr<RoomSeat> seat = link->seat.lock();
  if (!seat || seat->link != link || room.disposed_) return;
  // The frame's fields as they lie in it: each found once, and none copied to be read.
  const Dict& fields = frame.AsMap();
  if (const Value* send = fields.Find("send")) {
    static const Value kNoBody{};
    const Value* body = fields.Find("body");
    const std::string named = send->IsText() ? std::string() : send->ToString();
    const std::string& type = send->IsText() ? send->AsText() : named;
    Guard(room, [&] { room.OnMessage(*seat, type, body ? *body : kNoBody); });
  } else if (fields.Contains("leave")) {
    link->consented = true;
    link->End(RoomProtocol::kNormalClose);
    Left(room, link);
    return;
  }
  AfterHandler(room);
}

// The link is closed, or has sent its leave.
void RoomHub::Left(Room& room, const std::shared_ptr<RoomLinkBase>& link) {
  const std::shared_ptr<RoomSeat> seat = link->seat.lock();
  if (!seat || seat->link != link) return;  // never seated, or the seat was taken over
  seat->link = nullptr;
  seat->connected = false;
  seat->holdUntil = 0;
  Guard(room, [&] { room.OnLeave(*seat, link->consented); });
  if (link->consented || seat->holdUntil <= WallClockMs()) {
    room.Remove(seat);
  } else {
    LetGoUnlessBack(room, seat);
  }
  AfterHandler(room);
}

void RoomHub::LetGoUnlessBack(Room& room, const std::shared_ptr<RoomSeat>& seat) {
  room.After(seat->holdUntil - WallClockMs(), [&room, weak = std::weak_ptr<RoomSeat>(seat)] {
    const std::shared_ptr<RoomSeat> held = weak.lock();
    if (!held || held->connected || !room.seats_.Contains(held)) return;
    room.Remove(held);
    Guard(room, [&] { room.OnLeave(*held, true); });
  });
}

void RoomHub::PostLeft(const std::shared_ptr<Room>& room, std::shared_ptr<RoomLinkBase> link) {
  Run(room, [room, link = std::move(link)] { Left(*room, link); });
}

void RoomHub::CloseLogin(Room& room, const std::string& login) {
  for (const auto& seat : List<std::shared_ptr<RoomSeat>>(room.seats_)) {
    if (room.disposed_) return;
    if (seat->login != login) continue;
    if (const std::shared_ptr<RoomLinkBase> link = seat->link) {
      link->End(RoomProtocol::kKicked);
      Left(room, link);
    }
  }
}

void RoomHub::SendAway(Room& room, const std::string& playerId, const std::string& scope) {
  for (const auto& seat : List<std::shared_ptr<RoomSeat>>(room.seats_)) {
    if (room.disposed_) return;
    if (seat->playerId != playerId || (!scope.empty() && seat->scope != scope)) continue;
    if (const std::shared_ptr<RoomLinkBase> link = seat->link) {
      link->consented = true;
      link->End(RoomProtocol::kKicked);
      Left(room, link);
    } else {
      room.Remove(seat);
      Guard(room, [&] { room.OnLeave(*seat, true); });
      AfterHandler(room);
    }
  }
}
