// The open rooms by id and the kinds they are made from, and how a connection's first frame finds its room.
#include <sodium.h>

#include "base/json.h"
#include "core/rooms/room_protocol.h"
#include "core/rooms/room_schema.h"
#include "server/rooms/room_server/room_hub.h"
#include "server/rooms/room_tickets.h"

std::string RoomHub::RandomId(size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  randombytes_buf(raw.data(), raw.size());
  std::string hex(2 * bytes + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
  hex.pop_back();
  return hex;
}

int64_t RoomHub::WallClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::shared_ptr<Room> RoomHub::Find(const std::string& id) const {
  std::lock_guard lock(mutex);
  const auto* room = rooms.Find(id);
  return room ? *room : nullptr;
}

namespace {

// What a join by name must agree with a room on: the kind, and the options on the kind's keys.
std::string JoinKey(const std::string& name, const RoomKind& kind, const Dict& options) {
  std::string key = name;
  for (const std::string& filter : kind.filterBy) key += "\n" + ToJson(options.GetOr(filter));
  return key;
}

}  // namespace

std::shared_ptr<Room> RoomHub::Make(const std::string& name, const Dict& options, const std::string& id,
                                    bool forAJoin) {
  std::shared_ptr<Room> room;
  {
    std::lock_guard lock(mutex);
    const RoomKind* kind = kinds.Find(name);
    if (!kind || stopping) return nullptr;
    if (!id.empty() && rooms.Contains(id)) return rooms[id];
    room = std::shared_ptr<Room>(kind->make().release());
    room->id_ = id.empty() ? RandomId(6) : id;
    room->name_ = name;
    room->server_ = &server;
    room->hub_ = this;
    room->self_ = room;
    GiveStrand(*room);
    room->options_ = options;
    room->madeForAJoin_ = forAJoin;
    if (kind->joinable) {
      room->joinKey_ = JoinKey(name, *kind, options);
      byJoinKey.GetOrAdd(room->joinKey_).Add(room);
    }
    rooms.Set(room->id_, room);
  }
  Run(room, [room, options] {
    try {
      room->OnCreate(options);
      room->sent_ = RoomSchema::Encode(*room->state);
      room->shadow_.Forget();
    } catch (const std::exception& error) {
      Log::Error("Room {0} ({1}) could not be made: {2}", room->name_, room->id_, error.what());
      room->Dispose();
    }
  });
  return room;
}

// The open room of that name whose options agree with the join's on the kind's keys; made when there is none.
std::shared_ptr<Room> RoomHub::FindByName(const std::string& name, const Dict& options) {
  {
    std::lock_guard lock(mutex);
    const RoomKind* kind = kinds.Find(name);
    if (!kind || !kind->joinable) return nullptr;
    if (const auto* agreeing = byJoinKey.Find(JoinKey(name, *kind, options))) {
      if (const auto open = agreeing->Find([](const auto& room) { return !room->closing_; })) return open;
    }
  }
  return Make(name, options, {}, true);
}

void RoomHub::Forget(const Room& room) {
  std::lock_guard lock(mutex);
  if (const auto* kept = rooms.Find(room.Id()); kept && kept->get() == &room) {
    rooms.Remove(room.Id());
    TakeStrand(room);
  }
  if (auto* agreeing = byJoinKey.Find(room.joinKey_)) {
    agreeing->RemoveAll([&](const auto& each) { return each.get() == &room; });
    if (agreeing->Empty()) byJoinKey.Remove(room.joinKey_);
  }
}

void RoomHub::Hear(const std::shared_ptr<RoomLinkBase>& link, std::string_view text, bool mayRunNow) {
  if (!open.load(std::memory_order_acquire)) {
    std::lock_guard lock(heldMutex);
    if (!open.load(std::memory_order_relaxed)) {
      held.emplace_back(link, std::string(text));
      return;
    }
  }
  HearNow(link, text, mayRunNow);
}

// What was said while the server was held, in order; what comes meanwhile waits behind it, and the server is open
// once nothing waits.
void RoomHub::Open() {
  for (;;) {
    std::deque<std::pair<std::shared_ptr<RoomLinkBase>, std::string>> waiting;
    {
      std::lock_guard lock(heldMutex);
      if (held.empty()) {
        open.store(true, std::memory_order_release);
        return;
      }
      waiting.swap(held);
    }
    for (const auto& [link, text] : waiting) HearNow(link, text, false);
  }
}

void RoomHub::HearNow(const std::shared_ptr<RoomLinkBase>& link, std::string_view text, bool mayRunNow) {
  Value frame;
  try {
    frame = ParseJson(text);
    if (!frame.IsMap()) throw FormatError("not an object");
  } catch (const std::exception&) {
    if (link->room.expired()) return link->Refuse(RoomProtocol::kJoinRefused, "The request could not be read");
    return;  // a joined game that sends nonsense is not heard
  }
  if (std::shared_ptr<Room> room = link->room.lock()) return PassOn(std::move(room), link, std::move(frame), mayRunNow);
  if (!link->seat.expired() || link->consented) return;  // its room is gone
  std::shared_ptr<Room> room;
  const bool reconnecting = frame.Contains("reconnect");
  const Dict options = frame.Get("options").IsMap() ? frame.Get("options").AsMap() : Dict();
  // Every room lets in only the player that a ticket is made out to, so a join without one is turned down before a
  // room is looked for or made. A ticket serves a few connections at once, not any number.
  if (!reconnecting) {
    const std::string ticket = options.GetOr("ticket").ToString();
    const std::string holder = tickets.Holder(ticket);
    if (holder.empty() || holder != options.GetOr("objectId").ToString())
      return link->Refuse(RoomProtocol::kJoinRefused, "The ticket is not valid");
    link->ticketUse = tickets.Open(ticket);
    if (!link->ticketUse)
      return link->Refuse(RoomProtocol::kJoinRefused, "The ticket is in use on too many connections");
  }
  if (reconnecting) {
    room = Find(frame.Get("reconnect").ToString());
  } else if (frame.Get("how").ToString() == "id") {
    room = Find(frame.Get("join").ToString());
  } else if (frame.Contains("join")) {
    room = FindByName(frame.Get("join").ToString(), options);
  }
  if (!room) {
    return link->Refuse(reconnecting ? RoomProtocol::kSeatNotFound : RoomProtocol::kRoomNotFound,
                        "The room was not found");
  }
  link->room = room;
  Run(room, [room, link, frame, options, reconnecting] {
    if (reconnecting) {
      Reconnect(*room, link, frame.Get("session").ToString());
    } else {
      Join(*room, link, options);
    }
  });
}
