// What a room tells its seats: its messages and the patches of its state; and its ends, a seat's and its own.
#include "base/json.h"
#include "base/reflection.h"
#include "core/rooms/room_protocol.h"
#include "core/rooms/room_schema.h"
#include "server/rooms/room_server/room_hub.h"
#include "server/rooms/room_tickets.h"

std::string Room::RequireTicket(const Dict& options) const {
  const std::string playerId = options.GetOr("objectId").ToString();
  const std::string holder = server_->Tickets().Holder(options.GetOr("ticket").ToString());
  if (holder.empty() || holder != playerId) throw RoomRefusal(RoomProtocol::kJoinRefused, "The ticket is not valid");
  return playerId;
}

namespace {

// The text of {"message": type, "body": body} as the JSON writer gives it.
std::string MessageFrame(const std::string& type, const Value& body) {
  std::string frame = "{\"message\":";
  AppendJsonText(frame, type);
  frame += ",\"body\":";
  AppendJson(frame, body);
  frame.push_back('}');
  return frame;
}

}  // namespace

// A message goes after the changes made before it, so that the state it speaks of is there when it arrives.
void Room::Send(RoomSeat& seat, const std::string& type, const Value& body) {
  Flush();
  std::string frame = MessageFrame(type, body);
  if (!seats_.Any([&](const auto& held) { return held.get() == &seat; })) {
    seat.early.Add(std::move(frame));  // still joining: it follows the state
  } else if (seat.link) {
    seat.link->Deliver(std::move(frame));
  }
}

void Room::Broadcast(const std::string& type, const Value& body) {
  Flush();
  std::string frame = MessageFrame(type, body);
  std::shared_ptr<RoomLinkBase> last;  // takes the frame itself; the seats before it a copy each
  for (const auto& seat : seats_.Items()) {
    if (!seat->link) continue;
    if (last) last->Deliver(frame);
    last = seat->link;
  }
  if (last) last->Deliver(std::move(frame));
}

void Room::Kick(RoomSeat& seat, int code) {
  if (seat.link) std::exchange(seat.link, nullptr)->End(code);
  seat.connected = false;
  if (const auto held = seats_.Find([&](const auto& each) { return each.get() == &seat; })) Remove(held);
}

void Room::HoldSeat(RoomSeat& seat, int64_t milliseconds) { seat.holdUntil = Now() + milliseconds; }

void Room::AwaitSeat(const std::string& playerId, const std::string& sessionId, int64_t milliseconds) {
  auto seat = std::make_shared<RoomSeat>();
  seat->sessionId = sessionId;
  seat->playerId = playerId;
  seat->connected = false;
  seat->holdUntil = Now() + milliseconds;
  seats_.Add(seat);
  seatedAnyone_ = true;
  RoomHub::LetGoUnlessBack(*this, seat);
}

void Room::Dispose() {
  if (std::exchange(disposed_, true)) return;
  closing_ = true;
  Flush();
  for (const auto& seat : List<std::shared_ptr<RoomSeat>>(seats_)) {
    if (seat->link) std::exchange(seat->link, nullptr)->End(RoomProtocol::kNormalClose);
  }
  seats_.Clear();
  RoomHub::StopTimers(*this);
  RoomHub::Guard(*this, [this] { OnDispose(); });
  hub_->Forget(*this);
}

void Room::Flush() {
  if (!state) return;
  std::string patch;  // written once for every seat: each seat's frame differs only in its count of patches
  try {
    patch = RoomSchema::PatchJson(*state, sent_, settled_ & ~std::exchange(changed_, 0), &shadow_);
  } catch (const RoomSchema::UnsettledField& error) {
    Log::Error("Room {0} ({1}): {2} without saying so", name_, id_, error.what());
    patch = RoomSchema::PatchJson(*state, sent_, 0, &shadow_);
  }
  if (patch.empty()) return;
  // The seats as they lie, not a copy of each: a delivery only hands the frame to the seat's connection, and nothing
  // it does comes back to the room before the flush is over.
  for (const auto& seat : seats_.Items()) {
    if (!seat->link) continue;
    const std::string seq = std::to_string(++seat->patches);
    std::string frame;
    frame.reserve(patch.size() + seq.size() + 20);
    frame.append("{\"seq\":").append(seq).append(",\"patch\":").append(patch).push_back('}');
    seat->link->Deliver(std::move(frame));
  }
}

void Room::Remove(const std::shared_ptr<RoomSeat>& seat) { seats_.Remove(seat); }

uint64_t Room::FieldBit(const void* field) const {
  const std::vector<FieldInfo>& fields = ClassOf(*state).Fields();
  for (size_t i = 0; i < fields.size() && i < 64; ++i) {
    if (fields[i].In(InstanceOf(*state)) == field) return uint64_t{1} << i;
  }
  throw ArgumentError("A room can settle only one of the first 64 fields of its own state");
}

void RoomHub::Failed(Room& room, const std::exception& error) {
  Log::Error("Room {0} ({1}): {2}", room.name_, room.id_, error.what());
}

void RoomHub::AfterHandler(Room& room) {
  if (room.disposed_) return;
  FlushWithEarlyRepeats(room);
  if (room.disposed_) return;
  if (room.disposeWhenEmpty && room.seats_.Empty()) room.Dispose();
}
