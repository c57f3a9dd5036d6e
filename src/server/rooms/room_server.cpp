/*
 * Runs rooms on a pool of threads and carries frames between them and their players. Each room has
 * a strand on which its handlers, timers and frames run one at a time, while the hub's mutex
 * guards the maps of kinds and rooms. A connection's first frame picks a room in Hear; the work is
 * then posted to that room's strand, through Join or Reconnect, OnFrame and at last Left. Handlers
 * change `state` without sending it: AfterHandler sends the seats the difference from the last
 * state sent, and may dispose of an empty room.
 */
#include "server/rooms/room_server.h"

#include <sodium.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <mutex>
#include <thread>

#include <pthread.h>
#include <time.h>

#include "base/json.h"
#include "core/rooms/room_protocol.h"
#include "core/rooms/room_schema.h"
#include "server/rooms/room_tickets.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using boost::system::error_code;
using Tcp = asio::ip::tcp;
using Strand = asio::strand<asio::io_context::executor_type>;

constexpr size_t kLargestFrame = size_t{1} << 20;

// Gives two hex digits for each byte, so 6 bytes make 12 characters. The buffer is one longer for
// the terminator that libsodium writes, which is then dropped. Needs sodium_init to have run,
// which RoomServer's constructor sees to.
std::string RandomId(size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  randombytes_buf(raw.data(), raw.size());
  std::string hex(2 * bytes + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
  hex.pop_back();
  return hex;
}

int64_t WallClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// One connection, a socket's or the server's own. Its frames go to the hub in the order they came.
struct RoomLinkBase : std::enable_shared_from_this<RoomLinkBase> {
  virtual ~RoomLinkBase() = default;
  virtual void Deliver(std::string frame) = 0;  // from the room's thread
  virtual void End(int code) = 0;               // after what was delivered; no frame is heard after it

  void Refuse(int code, const std::string& message) {
    Deliver(ToJson(Value(Dict{{"error", code}, {"message", message}})));
    End(RoomProtocol::kNormalClose);
  }

  RoomHub* hub = nullptr;        // outlives every link: the server's threads end before it does
  std::weak_ptr<Room> room;      // set by its first frame
  std::weak_ptr<RoomSeat> seat;  // set once it has joined
  bool consented = false;
};

// A room's strand and its timers. Being in `running` is what makes a timer live: a handler that
// was already queued when its timer was cancelled finds its id missing and does nothing.
struct Room::Timers {
  explicit Timers(Strand strand) : strand(std::move(strand)) {}
  Strand strand;
  Map<int, std::shared_ptr<asio::steady_timer>> running;
  Map<int, std::shared_ptr<std::function<void()>>> ticks;  // what re-arms a repeating timer
  int next = 0;
};

struct RoomKind {
  RoomServer::Factory make;
  bool joinable = true;
  List<std::string> filterBy;
};

// What the server's threads share.
struct RoomHub : std::enable_shared_from_this<RoomHub> {
  RoomHub(RoomServer& server, RoomTickets& tickets, int threads)
      : server(server), tickets(tickets), work(asio::make_work_guard(io)), acceptor(io), threadCount(threads) {}

  RoomServer& server;
  RoomTickets& tickets;
  asio::io_context io;
  // Keeps the threads in `io.run()` while there is nothing to do, until the server's destructor
  // resets it.
  asio::executor_work_guard<asio::io_context::executor_type> work;
  Tcp::acceptor acceptor;
  int threadCount;
  std::vector<std::thread> threads;

  mutable std::mutex mutex;  // guards what follows
  Map<std::string, RoomKind> kinds;
  Map<std::string, std::shared_ptr<Room>> rooms;  // by id, in the order they were made
  bool stopping = false;

  std::shared_ptr<Room> Find(const std::string& id) const {
    std::lock_guard lock(mutex);
    const auto* room = rooms.Find(id);
    return room ? *room : nullptr;
  }

  // Gives null for an unknown kind or while the server stops. An id already in use gives back the
  // room that has it, and the new options are ignored.
  std::shared_ptr<Room> Make(const std::string& name, const Dict& options, const std::string& id = {}) {
    std::shared_ptr<Room> room;
    {
      std::lock_guard lock(mutex);
      const RoomKind* kind = kinds.Find(name);
      if (!kind || stopping) return nullptr;
      if (!id.empty() && rooms.Contains(id)) return rooms[id];
      // The factory runs under the mutex, which is not recursive, so it must not call into the
      // hub.
      room = std::shared_ptr<Room>(kind->make().release());
      room->id_ = id.empty() ? RandomId(6) : id;
      room->name_ = name;
      room->server_ = &server;
      room->hub_ = this;
      room->timers_ = std::make_unique<Room::Timers>(asio::make_strand(io));
      room->options_ = options;
      rooms.Set(room->id_, room);
    }
    // OnCreate is queued before the room is handed back, so work that the caller posts to it runs
    // afterwards. If OnCreate throws, the room is disposed of, and joins already waiting on the
    // strand are refused by Join.
    asio::post(room->timers_->strand, [room, options] {
      try {
        room->OnCreate(options);
        room->sent_ = RoomSchema::Encode(*room->state);
      } catch (const std::exception& error) {
        Log::Error("Room {0} ({1}) could not be made: {2}", room->name_, room->id_, error.what());
        room->Dispose();
      }
    });
    return room;
  }

  // The open room of that name whose options agree with the join's on the kind's keys; made when there is none.
  std::shared_ptr<Room> FindByName(const std::string& name, const Dict& options) {
    {
      std::lock_guard lock(mutex);
      const RoomKind* kind = kinds.Find(name);
      if (!kind || !kind->joinable) return nullptr;
      for (const auto& [id, room] : rooms) {
        if (room->name_ != name || room->closing_) continue;
        const bool agrees =
            kind->filterBy.All([&](const std::string& key) { return room->options_.GetOr(key) == options.GetOr(key); });
        if (agrees) return room;
      }
    }
    return Make(name, options);
  }

  void Forget(const Room& room) {
    std::lock_guard lock(mutex);
    rooms.Remove(room.Id());
  }

  // Runs on the sender's thread, so it only parses the frame and finds the room; the work itself
  // is posted to the room's strand. From a link without a room the frame has to be a join or a
  // reconnect.
  void Hear(const std::shared_ptr<RoomLinkBase>& link, const std::string& text) {
    Value frame;
    try {
      frame = ParseJson(text);
      if (!frame.IsMap()) throw FormatError("not an object");
    } catch (const std::exception&) {
      if (link->room.expired()) return link->Refuse(RoomProtocol::kJoinRefused, "The request could not be read");
      return;  // a joined game that sends nonsense is not heard
    }
    if (const std::shared_ptr<Room> room = link->room.lock()) {
      asio::post(room->timers_->strand, [room, link, frame] { OnFrame(*room, link, frame); });
      return;
    }
    if (!link->seat.expired() || link->consented) return;  // its room is gone
    std::shared_ptr<Room> room;
    const bool reconnecting = frame.Contains("reconnect");
    const Dict options = frame.Get("options").IsMap() ? frame.Get("options").AsMap() : Dict();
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
    // Set before the join is posted, so that a second frame sent straight after it goes to the
    // same strand and waits behind it.
    link->room = room;
    asio::post(room->timers_->strand, [room, link, frame, options, reconnecting] {
      if (reconnecting) {
        Reconnect(*room, link, frame.Get("session").ToString());
      } else {
        Join(*room, link, options);
      }
    });
  }

  static void Welcome(Room& room, RoomSeat& seat) {
    // The next patch is number 1 again. It applies to `sent_`, the state as last sent out, not to
    // what a handler may have changed since.
    seat.patches = 0;
    seat.link->Deliver(ToJson(
        Value(Dict{{"joined", room.id_}, {"name", room.name_}, {"session", seat.sessionId}, {"state", room.sent_}})));
  }

  static void Join(Room& room, const std::shared_ptr<RoomLinkBase>& link, const Dict& options) {
    if (room.disposed_) return link->Refuse(RoomProtocol::kRoomNotFound, "The room was not found");
    auto seat = std::make_shared<RoomSeat>();
    seat->sessionId = RandomId(12);
    seat->options = options;
    seat->link = link;
    try {
      // The seat goes into `seats_` only once OnJoin has returned, so a refusal leaves no seat
      // behind. What OnJoin sends to it waits in `early`.
      room.OnJoin(*seat, options);
    } catch (const RoomRefusal& refusal) {
      link->Refuse(refusal.code, refusal.what());
      return AfterHandler(room);
    } catch (const std::exception& error) {
      Log::Exception(error);
      link->Refuse(RoomProtocol::kJoinRefused, "The room could not take the player");
      return AfterHandler(room);
    }
    room.Flush();  // the others hear of the join before the newcomer gets the state that holds it
    room.seats_.Add(seat);
    link->seat = seat;
    Welcome(room, *seat);
    for (const std::string& held : std::exchange(seat->early, {})) link->Deliver(held);
    AfterHandler(room);
  }

  static void Reconnect(Room& room, const std::shared_ptr<RoomLinkBase>& link, const std::string& sessionId) {
    const std::shared_ptr<RoomSeat> seat =
        room.disposed_ ? nullptr : room.seats_.Find([&](const auto& held) { return held->sessionId == sessionId; });
    if (!seat || sessionId.empty()) return link->Refuse(RoomProtocol::kSeatNotFound, "No seat is held for the session");
    if (seat->link) seat->link->End(RoomProtocol::kKicked);  // a new connection takes the seat over
    // The old link's end may still reach Left, which sees another link in the seat and leaves it
    // alone, so a takeover does not run OnLeave.
    seat->link = link;
    seat->connected = true;
    seat->holdUntil = 0;
    link->seat = seat;
    room.Flush();
    Welcome(room, *seat);
    Guard(room, [&] { room.OnReconnect(*seat); });
    AfterHandler(room);
  }

  static void OnFrame(Room& room, const std::shared_ptr<RoomLinkBase>& link, const Value& frame) {
    const std::shared_ptr<RoomSeat> seat = link->seat.lock();
    // Drops frames still queued from a link that was kicked or whose seat another connection took
    // over.
    if (!seat || seat->link != link || room.disposed_) return;
    if (frame.Contains("send")) {
      const std::string type = frame.Get("send").ToString();
      Guard(room, [&] { room.OnMessage(*seat, type, frame.Get("body")); });
    } else if (frame.Contains("leave")) {
      // Left runs now and clears the seat's link, so the read that fails once the socket closes
      // changes nothing more.
      link->consented = true;
      link->End(RoomProtocol::kNormalClose);
      Left(room, link);
      return;
    }
    AfterHandler(room);
  }

  // The link is closed, or has sent its leave.
  static void Left(Room& room, const std::shared_ptr<RoomLinkBase>& link) {
    const std::shared_ptr<RoomSeat> seat = link->seat.lock();
    if (!seat || seat->link != link) return;  // never seated, or the seat was taken over
    seat->link = nullptr;
    seat->connected = false;
    // Cleared first, so that only a HoldSeat called from this OnLeave keeps the seat.
    seat->holdUntil = 0;
    Guard(room, [&] { room.OnLeave(*seat, link->consented); });
    if (link->consented || seat->holdUntil <= WallClockMs()) {
      room.Remove(seat);
    } else {
      room.After(seat->holdUntil - WallClockMs(), [&room, weak = std::weak_ptr<RoomSeat>(seat)] {
        const std::shared_ptr<RoomSeat> held = weak.lock();
        if (!held || held->connected || !room.seats_.Contains(held)) return;
        room.Remove(held);
        // A second OnLeave for the same seat: the first, with false, told of the lost connection,
        // and this one tells the room that the hold ran out.
        Guard(room, [&] { room.OnLeave(*held, true); });
      });
    }
    AfterHandler(room);
  }

  static void PostLeft(const std::shared_ptr<Room>& room, std::shared_ptr<RoomLinkBase> link) {
    asio::post(room->timers_->strand, [room, link = std::move(link)] { Left(*room, link); });
  }

  // Keeps a handler's exception inside its room: let out of `io.run()` on a server thread, it
  // would end the whole process.
  static void Guard(Room& room, const std::function<void()>& handler) {
    try {
      handler();
    } catch (const std::exception& error) {
      Log::Error("Room {0} ({1}): {2}", room.name_, room.id_, error.what());
    }
  }

  static void AfterHandler(Room& room) {
    if (room.disposed_) return;
    room.Flush();
    if (room.disposeWhenEmpty && room.seats_.Empty()) room.Dispose();
  }
};

// A game's socket.
class SocketLink final : public RoomLinkBase {
 public:
  explicit SocketLink(Tcp::socket socket) : socket_(std::move(socket)) {}

  void Start() {
    socket_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    socket_.read_message_max(kLargestFrame);
    socket_.async_accept([self = Self()](error_code error) {
      if (error) return;
      self->Read();
    });
  }

  // Called from a room's strand, so the frame is handed to the socket's own, where `outbox_` and
  // the flags are used. Both strands run their work in order, and so the frames keep theirs.
  void Deliver(std::string frame) override {
    asio::post(socket_.get_executor(), [self = Self(), frame = std::move(frame)]() mutable {
      if (self->ended_) return;
      self->outbox_.push_back(std::move(frame));
      self->Write();
    });
  }

  void End(int code) override {
    asio::post(socket_.get_executor(), [self = Self(), code] {
      if (self->ended_) return;
      // No frame is queued from here on, but those already in `outbox_` still go out, and the last
      // write then closes the socket.
      self->ended_ = true;
      self->closeCode_ = code;
      if (!self->writing_) self->CloseNow();
    });
  }

 private:
  std::shared_ptr<SocketLink> Self() { return std::static_pointer_cast<SocketLink>(shared_from_this()); }

  void Read() {
    socket_.async_read(buffer_, [self = Self()](error_code error, size_t) {
      if (error) {
        self->ended_ = true;
        if (const std::shared_ptr<Room> room = self->room.lock()) RoomHub::PostLeft(room, self);
        return;
      }
      const std::string text = beast::buffers_to_string(self->buffer_.data());
      self->buffer_.consume(self->buffer_.size());
      if (!self->ended_) self->hub->Hear(self, text);
      self->Read();
    });
  }

  void Write() {
    // Beast allows one write at a time. The frame stays at the front until its write is done,
    // since the buffer points into it; adding to the back of a deque does not move it.
    if (writing_ || outbox_.empty()) return;
    writing_ = true;
    socket_.text(true);
    socket_.async_write(asio::buffer(outbox_.front()), [self = Self()](error_code error, size_t) {
      self->writing_ = false;
      self->outbox_.pop_front();
      if (error) return;
      if (!self->outbox_.empty()) return self->Write();
      if (self->ended_) self->CloseNow();
    });
  }

  void CloseNow() {
    if (!outbox_.empty()) return Write();
    socket_.async_close(websocket::close_reason(static_cast<uint16_t>(RoomProtocol::ToWire(closeCode_))),
                        [self = Self()](error_code) {});
  }

  websocket::stream<beast::tcp_stream> socket_;
  beast::flat_buffer buffer_;
  std::deque<std::string> outbox_;
  bool writing_ = false;
  bool ended_ = false;
  int closeCode_ = RoomProtocol::kNormalClose;
};

// The server's own player, for a bot.
class LocalLink final : public RoomLinkBase, public RoomLocalLink {
 public:
  LocalLink(std::function<void(const std::string&)> onFrame, std::function<void(int)> onClose)
      : onFrame_(std::move(onFrame)), onClose_(std::move(onClose)) {}

  // Calls the callback straight on the room's strand. An answer sent from it goes through Hear,
  // which posts, so the room is not entered again in the middle of a handler.
  void Deliver(std::string frame) override {
    if (!ended_ && onFrame_) onFrame_(frame);
  }
  void End(int code) override {
    if (ended_.exchange(true)) return;
    onFrame_ = nullptr;
    if (const auto onClose = std::exchange(onClose_, nullptr)) onClose(code);
  }
  void Send(std::string frame) override {
    if (!ended_) hub->Hear(shared_from_this(), frame);
  }
  // The owner's own way out: `onClose_` is not called, and the room learns of it as a lost
  // connection, not as a leave.
  void Close() override {
    if (ended_.exchange(true)) return;
    onFrame_ = nullptr;
    onClose_ = nullptr;
    if (const std::shared_ptr<Room> room = this->room.lock()) RoomHub::PostLeft(room, shared_from_this());
  }

 private:
  std::function<void(const std::string&)> onFrame_;
  std::function<void(int)> onClose_;
  std::atomic<bool> ended_{false};
};

Room::Room() = default;

Room::~Room() = default;

std::string Room::RequireTicket(const Dict& options) const {
  const std::string playerId = options.GetOr("objectId").ToString();
  const std::string holder = server_->Tickets().Holder(options.GetOr("ticket").ToString());
  // An empty holder is refused by itself, since it would equal the id of a join that names no
  // player.
  if (holder.empty() || holder != playerId) throw RoomRefusal(RoomProtocol::kJoinRefused, "The ticket is not valid");
  return playerId;
}

// A message goes after the changes made before it, so that the state it speaks of is there when it arrives.
void Room::Send(RoomSeat& seat, const std::string& type, const Value& body) {
  Flush();
  std::string frame = ToJson(Value(Dict{{"message", type}, {"body", body}}));
  if (!seats_.Any([&](const auto& held) { return held.get() == &seat; })) {
    seat.early.Add(std::move(frame));  // still joining: it follows the state
  } else if (seat.link) {
    seat.link->Deliver(std::move(frame));
  }
}

// A held seat without a connection misses the message; on its return it gets the state alone.
void Room::Broadcast(const std::string& type, const Value& body) {
  Flush();
  const std::string frame = ToJson(Value(Dict{{"message", type}, {"body", body}}));
  for (const auto& seat : seats_) {
    if (seat->link) seat->link->Deliver(frame);
  }
}

// Does not lead to OnLeave: with the seat's link cleared, Left no longer matches it. A room has to
// tidy up its own records, and `seat` may be destroyed on return unless the caller holds it.
void Room::Kick(RoomSeat& seat, int code) {
  if (seat.link) std::exchange(seat.link, nullptr)->End(code);
  seat.connected = false;
  if (const auto held = seats_.Find([&](const auto& each) { return each.get() == &seat; })) Remove(held);
}

// Has effect only from within OnLeave, as Left clears the hold beforehand and reads it right
// after.
void Room::HoldSeat(RoomSeat& seat, int64_t milliseconds) { seat.holdUntil = Now() + milliseconds; }

void Room::Dispose() {
  // Runs once, however many paths lead here. The last changes and the closes go out before the
  // seats are cleared, and Forget comes last, because the server's destructor takes an empty map
  // as the sign that the rooms are done.
  if (std::exchange(disposed_, true)) return;
  closing_ = true;
  Flush();
  for (const auto& seat : List<std::shared_ptr<RoomSeat>>(seats_)) {
    if (seat->link) std::exchange(seat->link, nullptr)->End(RoomProtocol::kNormalClose);
  }
  seats_.Clear();
  for (const auto& [id, timer] : timers_->running) timer->cancel();
  timers_->running.Clear();
  timers_->ticks.Clear();
  RoomHub::Guard(*this, [this] { OnDispose(); });
  hub_->Forget(*this);
}

int64_t Room::Now() const { return WallClockMs(); }

int Room::After(int64_t milliseconds, std::function<void()> run) {
  const int id = ++timers_->next;
  auto timer = std::make_shared<asio::steady_timer>(timers_->strand,
                                                    std::chrono::milliseconds(std::max<int64_t>(0, milliseconds)));
  timers_->running.Set(id, timer);
  // `keep` holds the room until the wait ends. Remove tells whether the id was still there, which
  // stops a wait that had already expired when Cancel came.
  timer->async_wait([this, id, run = std::move(run), keep = hub_->Find(id_)](error_code error) {
    if (error || disposed_ || !timers_->running.Remove(id)) return;
    RoomHub::Guard(*this, run);
    RoomHub::AfterHandler(*this);
  });
  return id;
}

int Room::Every(int64_t milliseconds, std::function<void()> run) {
  const int id = ++timers_->next;
  auto timer = std::make_shared<asio::steady_timer>(timers_->strand);
  timers_->running.Set(id, timer);
  // The tick holds itself and its timer weakly, as a strong reference to itself would be a cycle
  // that is never freed. `ticks` and the pending wait own it instead.
  auto tick = std::make_shared<std::function<void()>>();
  *tick = [this, id, milliseconds, run = std::move(run), weakTimer = std::weak_ptr(timer),
           weakTick = std::weak_ptr(tick)] {
    const auto timer = weakTimer.lock();
    if (!timer) return;
    timer->expires_after(std::chrono::milliseconds(milliseconds));
    timer->async_wait([this, id, run, keep = hub_->Find(id_), tick = weakTick.lock()](error_code error) {
      if (error || disposed_ || !timers_->running.Contains(id)) return;
      RoomHub::Guard(*this, run);
      RoomHub::AfterHandler(*this);
      // Armed again after the run, so runs do not overlap, and a 500 ms timer whose handler takes
      // 20 ms fires about every 520 ms. If the handler cancelled it, the timer is gone and the
      // tick stops.
      if (tick) (*tick)();
    });
  };
  timers_->ticks.Set(id, tick);
  (*tick)();
  return id;
}

// An id that is unknown or has already run does nothing, so callers need not check.
void Room::Cancel(int timer) {
  if (const auto* running = timers_->running.Find(timer)) (*running)->cancel();
  timers_->running.Remove(timer);
  timers_->ticks.Remove(timer);
}

// Each seat counts its patches from its last Welcome, so one patch text goes out with different
// `seq` values: 5 to a seat that has had four, 1 to one just welcomed. A seat without a connection
// is skipped and gets the whole state on its return.
void Room::Flush() {
  if (!state) return;
  Value now = RoomSchema::Encode(*state);
  const List<Value> changes = RoomSchema::Diff(sent_, now);
  sent_ = std::move(now);
  if (changes.Empty()) return;
  const std::string patch = ToJson(Value(changes));
  for (const auto& seat : seats_) {
    if (seat->link) seat->link->Deliver(Format("{{\"seq\":{0},\"patch\":{1}}}", ++seat->patches, patch));
  }
}

void Room::Remove(const std::shared_ptr<RoomSeat>& seat) { seats_.Remove(seat); }

RoomServer::RoomServer(RoomTickets& tickets, int port, int threads)
    : hub_(std::make_shared<RoomHub>(*this, tickets, threads)), tickets_(tickets) {
  if (sodium_init() < 0) throw Error("The random source is not available");
  // Listens on loopback, so only this machine connects directly. Port 0 lets the system choose
  // one, which Address then reports.
  const Tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(port));
  hub_->acceptor.open(endpoint.protocol());
  hub_->acceptor.set_option(asio::socket_base::reuse_address(true));
  hub_->acceptor.bind(endpoint);
  hub_->acceptor.listen();
  // Accepts one socket, then calls itself for the next. It holds itself weakly, as `accept_` owns
  // it. Each socket gets a strand of its own, and an error other than the acceptor's closing does
  // not end the loop.
  auto accept = std::make_shared<std::function<void()>>();
  *accept = [hub = hub_.get(), weak = std::weak_ptr(accept)] {
    hub->acceptor.async_accept(asio::make_strand(hub->io), [hub, weak](error_code error, Tcp::socket socket) {
      if (error == asio::error::operation_aborted || !hub->acceptor.is_open()) return;
      if (!error) {
        auto link = std::make_shared<SocketLink>(std::move(socket));
        link->hub = hub;
        link->Start();
      }
      if (const auto again = weak.lock()) (*again)();
    });
  };
  accept_ = accept;
  (*accept)();
  for (int i = 0; i < threads; ++i) hub_->threads.emplace_back([hub = hub_.get()] { hub->io.run(); });
}

// Stops in an order that matters: no new rooms, then each room disposed of on its own strand, then
// the threads, and only then the leftovers, which can be touched without a strand once the threads
// have been joined.
RoomServer::~RoomServer() {
  List<std::shared_ptr<Room>> open;
  {
    std::lock_guard lock(hub_->mutex);
    hub_->stopping = true;
    open = hub_->rooms.Values();
  }
  asio::post(hub_->io, [hub = hub_.get()] {
    error_code ignored;
    hub->acceptor.close(ignored);
  });
  for (const auto& room : open) asio::post(room->timers_->strand, [room] { room->Dispose(); });
  // The closes go out before the threads stop, for as long as a second.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < deadline) {
    {
      std::lock_guard lock(hub_->mutex);
      if (hub_->rooms.Empty()) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The last room is forgotten before its sockets have written their closes, hence the extra wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  hub_->work.reset();
  hub_->io.stop();
  for (std::thread& thread : hub_->threads) thread.join();
  {
    std::lock_guard lock(hub_->mutex);
    for (const auto& [id, room] : hub_->rooms) {
      for (const auto& [timer, running] : room->timers_->running) running->cancel();
      room->seats_.Clear();
    }
    hub_->rooms.Clear();
  }
  // What the cancels and closes left ready lets go of its rooms and links here, before the threads' context goes.
  hub_->io.restart();
  hub_->io.poll();
}

std::string RoomServer::Address() const {
  const Tcp::endpoint endpoint = hub_->acceptor.local_endpoint();
  return Format("{0}:{1}", endpoint.address().to_string(), endpoint.port());
}

void RoomServer::Define(const std::string& name, Factory make, bool joinable, List<std::string> filterBy) {
  std::lock_guard lock(hub_->mutex);
  hub_->kinds.Set(name, RoomKind{std::move(make), joinable, std::move(filterBy)});
}

// The id can be used at once, though OnCreate may not have run yet. A failure there is logged and
// not thrown here; KeyError is for an unknown kind or a stopping server.
std::string RoomServer::Create(const std::string& name, const Dict& options, const std::string& id) {
  const std::shared_ptr<Room> room = hub_->Make(name, options, id);
  if (!room) throw KeyError(Format("No room of the kind {0}", name));
  return room->Id();
}

// Work for a room that is gone is dropped silently, here or on the strand if the room was disposed
// of meanwhile.
void RoomServer::Post(const std::string& roomId, std::function<void(Room&)> work) {
  const std::shared_ptr<Room> room = hub_->Find(roomId);
  if (!room) return;
  asio::post(room->timers_->strand, [room, work = std::move(work)] {
    if (room->disposed_) return;
    RoomHub::Guard(*room, [&] { work(*room); });
    RoomHub::AfterHandler(*room);
  });
}

void RoomServer::PostAll(const std::string& name, const std::function<void(Room&)>& work) {
  // The ids are gathered first because Post takes the same mutex.
  List<std::string> ids;
  {
    std::lock_guard lock(hub_->mutex);
    for (const auto& [id, room] : hub_->rooms) {
      if (room->Name() == name) ids.Add(id);
    }
  }
  for (const std::string& id : ids) Post(id, work);
}

// Belongs to no room: `run` may come on any of the server's threads. The handler holds the timer,
// whose destruction would cancel the wait.
void RoomServer::Later(int64_t milliseconds, std::function<void()> run) {
  auto timer =
      std::make_shared<asio::steady_timer>(hub_->io, std::chrono::milliseconds(std::max<int64_t>(0, milliseconds)));
  timer->async_wait([timer, run = std::move(run)](error_code error) {
    if (!error) run();
  });
}

// Sums the processor time of the server's own threads, not of the process: 2 s and 500,000,000 ns
// count as 2.5. A thread whose clock cannot be read is left out.
double RoomServer::CpuSeconds() const {
  double seconds = 0;
  for (std::thread& thread : hub_->threads) {
    clockid_t clock{};
    timespec used{};
    if (pthread_getcpuclockid(thread.native_handle(), &clock) == 0 && clock_gettime(clock, &used) == 0) {
      seconds += static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
    }
  }
  return seconds;
}

int RoomServer::Count(const std::string& name) const {
  std::lock_guard lock(hub_->mutex);
  return hub_->rooms.Values().Count([&](const auto& room) { return room->Name() == name; });
}

// Joins nothing yet: the first frame sent picks the room, as with a socket, and JoinByIdFrame
// makes one that does.
std::shared_ptr<RoomLocalLink> RoomServer::OpenLocal(std::function<void(const std::string&)> onFrame,
                                                     std::function<void(int)> onClose) {
  auto link = std::make_shared<LocalLink>(std::move(onFrame), std::move(onClose));
  link->hub = hub_.get();
  return link;
}

std::string RoomServer::JoinByIdFrame(const std::string& roomId, const std::string& playerId,
                                      const std::string& scope) const {
  return ToJson(Value(Dict{{"join", roomId},
                           {"how", "id"},
                           {"options", Dict{{"objectId", playerId}, {"ticket", tickets_.Issue(playerId, scope)}}}}));
}
