// The connections into the rooms: a game's WebSocket, which the acceptor takes, and the server's own for its bots.
#include <atomic>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <mutex>
#include <optional>
#include <span>

#include <unistd.h>

#include "base/json.h"
#include "core/rooms/room_protocol.h"
#include "server/rooms/room_server/frames.h"
#include "server/rooms/room_server/room_hub.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using boost::system::error_code;
using Tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
// A game's socket and its timer are typed on the strand they run on, not on a type-erased executor: each operation
// then copies and compares a strand's handle instead of making, copying and dropping an erased one.
using SocketStrand = asio::strand<asio::io_context::executor_type>;
using StrandSocket = Tcp::socket::rebind_executor<SocketStrand>::other;
using StrandTimer = asio::steady_timer::rebind_executor<SocketStrand>::other;

constexpr size_t kLargestFrame = size_t{1} << 20;  // of a game's message, whole
constexpr uint32_t kLargestRequest = 8 * 1024;     // the handshake's head
constexpr size_t kReadSize = 4096;
constexpr size_t kFramesASend = 16;
// The game answers this side's close, as the protocol has it; one that does not within this, or within half the idle
// limit where that is shorter, is hung up on.
constexpr std::chrono::seconds kCloseAnsweredWithin{30};
// What a socket may be owed at once, besides the frame it is being sent: far more than a game that reads lags behind.
// One that never reads is dropped when it is owed more, and its seat is left as a lost connection's.
constexpr size_t kMostQueuedBytes = size_t{1} << 20;
// A socket says what it came for soon after it connects, or it is closed: idle ones would keep the files that the
// players' need, on this port and the backend's. A game sends its join as soon as it is connected, on this machine.
constexpr std::chrono::seconds kFirstFrameWithin{3};
constexpr std::chrono::milliseconds kFirstPause{5};
constexpr std::chrono::milliseconds kLongestPause{1000};

// The sockets whose writes wait for the thread's HeldWrites to end, while one lives.
thread_local std::vector<std::shared_ptr<RoomLinkBase>>* tHeldWrites = nullptr;

// A game's socket. The stream's own frames serve only for the handshake; after it the link reads and writes the
// frames itself: a frame for a seat is sent at once, on the thread that made it, when the socket takes it, with no
// completion to run afterwards, and only what the socket could not take waits for it to drain.
//
// A socket is taken on the threads in use in turn, before anyone knows its room; once its first frame has found the
// room, it moves to the room's thread (MoveToRoom). From then on a move is read, refereed and sent to both seats on one
// thread, with no trip through another thread's queue and no wake of it: spread over every core, those handoffs cost
// the rooms about three times the processor of one core for the same matches. The frames given to the socket keep their
// order across the move: they wait in the link's own queue (`pending_`), which the strand of the moment drains.
class SocketLink final : public RoomLinkBase {
 public:
  explicit SocketLink(StrandSocket socket)
      : socket_(std::move(socket)),
        first_(socket_.get_executor()),
        firstFrame_(socket_.get_executor()),
        idle_(socket_.get_executor()),
        reader_(kLargestFrame) {}

  void Start() {
    firstFrame_.expires_after(kFirstFrameWithin);
    firstFrame_.async_wait([self = Self()](error_code error) {
      if (!error && self->OnItsStrand() && !self->heard_) self->Drop();
    });
    request_.emplace();
    request_->header_limit(kLargestRequest);
    http::async_read(socket_, buffer_, *request_, [self = Self()](error_code error, size_t) {
      if (error) return self->Drop();
      self->handshake_ = std::make_unique<websocket::stream<StrandSocket&>>(self->socket_);
      self->handshake_->async_accept(self->request_->get(), [self](error_code accepted) {
        self->handshake_.reset();
        self->request_.reset();
        if (accepted) return self->Drop();
        error_code ignored;
        self->socket_.non_blocking(true, ignored);  // a send that the socket cannot take now waits, not the thread
        self->idleHalf_ = std::chrono::milliseconds(self->hub->idleLimitMs.load(std::memory_order_relaxed) / 2);
        self->heardAt_ = Clock::now();
        self->WatchIdle(self->heardAt_ + self->idleHalf_);
        self->Take();  // what came on the heels of the handshake
      });
    });
  }

  bool Spoke() const { return spoke_.load(std::memory_order_relaxed); }

  // Closed to make room for a newer caller, unless it has spoken by the time its strand runs this. One that has not
  // spoken has not moved either: its work is all on the strand it was taken on.
  void DropIfUnheard() {
    asio::post(first_, [self = Self()] {
      if (!self->Spoke() && !self->ended_) self->Drop();
    });
  }

  // Sent at once when the socket's strand is free and the caller runs on its thread, as a room's flush mostly does:
  // no trip through the queue of work for each frame. Otherwise the frame waits its turn on the strand.
  void Deliver(std::string frame) override {
    if (tHeldWrites) {  // on the thread that holds them, as every frame of a seat is given from its room's
      if (held_.empty()) tHeldWrites->push_back(Self());
      held_.push_back(std::move(frame));
      return;
    }
    std::vector<std::string> frames;
    frames.push_back(std::move(frame));
    Pass(std::move(frames), std::nullopt);
  }

  // The frames that waited for the thread's HeldWrites go out together: in one send as far as the socket takes them,
  // and with one trip through the queue of the socket's thread where that is another.
  void SendHeld() {
    if (!held_.empty()) Pass(std::exchange(held_, {}), std::nullopt);
  }

  void End(int code) override {
    SendHeld();  // what was given before the end goes before it
    Pass({}, code);
  }

 private:
  struct Outgoing {
    RoomFrames::Head head;
    std::string payload;
    size_t sent = 0;  // of the head and the payload together
  };

  std::shared_ptr<SocketLink> Self() { return std::static_pointer_cast<SocketLink>(shared_from_this()); }

  // The strand that the socket's work runs on now: the one it was taken on, or its room's once it moved there.
  SocketStrand Strand() const { return moved_.load(std::memory_order_acquire) ? *movedTo_ : first_; }
  bool OnItsStrand() const { return Strand().running_in_this_thread(); }

  // From any thread: frames for the game, and then its end, in the order given. The first that finds the queue empty
  // asks the socket's strand to drain it: at once where the caller runs on the strand's thread and it is free.
  void Pass(std::vector<std::string> frames, std::optional<int> end) {
    {
      std::lock_guard lock(pendingMutex_);
      if (pending_.ended) return;  // nothing is sent after the end
      if (pending_.frames.empty()) {
        pending_.frames = std::move(frames);
      } else {
        for (std::string& frame : frames) pending_.frames.push_back(std::move(frame));
      }
      if (end) {
        pending_.ended = true;
        pending_.end = end;
      }
      if (std::exchange(pending_.draining, true)) return;
    }
    asio::dispatch(Strand(), [self = Self()] { self->SendPending(); });
  }

  // On the socket's strand: what was passed goes out, in one send as far as the socket takes it. A drain asked of the
  // strand the socket left follows it to its new one, the order kept by the queue.
  void SendPending() {
    if (!OnItsStrand()) return asio::dispatch(Strand(), [self = Self()] { self->SendPending(); });
    std::vector<std::string> frames;
    std::optional<int> end;
    {
      std::lock_guard lock(pendingMutex_);
      frames.swap(pending_.frames);
      end = std::exchange(pending_.end, std::nullopt);
      pending_.draining = false;
    }
    if (ended_) return;
    for (std::string& frame : frames) {
      if (!outbox_.empty() && queuedBytes_ + frame.size() > kMostQueuedBytes) return Drop();
      queuedBytes_ += frame.size();
      outbox_.push_back({RoomFrames::HeadOf(RoomFrames::kText, frame.size()), std::move(frame)});
    }
    if (!outbox_.empty() && !waiting_) Write();
    if (end && !std::exchange(ended_, true)) SendClose(RoomProtocol::ToWire(*end));
  }

  // Between two reads, once the first frame has found the room: the socket, its timers and its reads go to a strand of
  // the room's thread. Not while a send waits for the socket to take more, nor once it is ending; such a socket stays
  // where it is, as every socket did before. A move that fails to take the socket leaves it broken, as a lost
  // connection.
  bool MoveToRoom() {
    if (moved_.load(std::memory_order_relaxed) || ended_ || closing_ || waiting_) return false;
    const std::shared_ptr<Room> room = this->room.lock();
    if (!room) return false;
    asio::io_context& io = RoomHub::IoOf(*room);
    if (&first_.get_inner_executor().context() == &io) return false;
    error_code error;
    const Tcp::endpoint local = socket_.local_endpoint(error);
    if (error) return false;
    SocketStrand strand = asio::make_strand(io);
    const Tcp::socket::native_handle_type handle = socket_.release(error);
    if (error) return false;
    StrandSocket moved(strand);
    moved.assign(local.protocol(), handle, error);
    if (error) {
      ::close(handle);
      return false;  // the next read fails on the emptied socket and leaves the seat
    }
    moved.non_blocking(true, error);
    socket_ = std::move(moved);
    // The timers' waits of the strand it leaves end unheard (OnItsStrand); the idle watch starts again on the new one.
    firstFrame_.cancel();
    idle_.cancel();
    firstFrame_ = StrandTimer(strand);
    idle_ = StrandTimer(strand);
    movedTo_.emplace(std::move(strand));
    moved_.store(true, std::memory_order_release);
    // Read on whatever came meanwhile: a socket dropped or ended there still reads to its end, which leaves its seat.
    asio::dispatch(*movedTo_, [self = Self()] {
      if (!self->closing_ && !self->ended_) self->WatchIdle(self->heardAt_ + self->idleHalf_);
      self->Read();
    });
    return true;
  }

  void Read() {
    socket_.async_read_some(buffer_.prepare(std::max<size_t>(kReadSize, buffer_.size())),
                            [self = Self()](error_code error, size_t bytes) {
                              if (error) {
                                // Nothing more is said on a socket whose reading broke or that the game shut.
                                self->CloseSocket();
                                return self->Gone();
                              }
                              self->buffer_.commit(bytes);
                              self->Take();
                            });
  }

  // The frames that came whole, in order; then the next read, unless the reading is over.
  void Take() {
    auto* data = static_cast<char*>(buffer_.data().data());
    size_t at = 0;
    bool reading = true;
    while (reading) {
      const RoomFrames::Heard heard = reader_.Next(data + at, buffer_.size() - at);
      if (heard.kind == RoomFrames::Heard::kMore) break;
      at += heard.used;
      heardAt_ = Clock::now();
      switch (heard.kind) {
        case RoomFrames::Heard::kMessage:
          if (!std::exchange(heard_, true)) {
            firstFrame_.cancel();
            spoke_.store(true, std::memory_order_relaxed);
          }
          if (!ended_) hub->Hear(Self(), heard.payload, true);
          break;
        case RoomFrames::Heard::kPing:
          if (!ended_) Pong(heard.payload);
          break;
        case RoomFrames::Heard::kClose:
        case RoomFrames::Heard::kFault:
          // A game's close is answered with its own code, unless this side's went first; a fault is told with its
          // code and not waited on. Either way the socket is hung up once the close has gone out.
          reading = false;
          answered_ = true;
          if (!std::exchange(ended_, true)) {
            SendClose(heard.code);
          } else if (!waiting_ && outbox_.empty()) {
            HangUp();
          }
          break;
        default: break;
      }
    }
    buffer_.consume(at);
    if (reading && MoveToRoom()) return;
    if (reading) return Read();
    Gone();
    Drain();
  }

  // After the close, what still comes is read and dropped until the game hangs up, so that the kernel does not answer
  // unread bytes with a reset that would lose the close's code on the game's side.
  void Drain() {
    socket_.async_read_some(buffer_.prepare(kReadSize), [self = Self()](error_code error, size_t) {
      if (error) return self->CloseSocket();
      self->Drain();
    });
  }

  // The reading is over, by the game's close, its fault or a broken connection: its seat is left.
  void Gone() {
    ended_ = true;
    firstFrame_.cancel();
    if (!closing_) idle_.cancel();  // a close that waits to go out keeps its wait, or a game that never reads holds it
    if (const std::shared_ptr<Room> room = this->room.lock()) RoomHub::PostLeft(room, Self());
  }

  void SendClose(int code) {
    closing_ = true;
    Queue(RoomFrames::kClose, RoomFrames::CloseBody(code));
    // The game answers the close and hangs up; one that does neither, or never reads it, is hung up on.
    idle_.expires_after(std::min<Clock::duration>(kCloseAnsweredWithin, idleHalf_));
    idle_.async_wait([self = Self()](error_code error) {
      if (!error) self->CloseSocket();
    });
  }

  // A game that pings faster than it reads is owed one pong, for its latest ping, as the protocol allows: a pong
  // apiece would pile up without bound, outside what a socket may be owed.
  void Pong(std::string_view payload) {
    if (!outbox_.empty()) {
      Outgoing& last = outbox_.back();
      if (last.sent == 0 && static_cast<uint8_t>(last.head.bytes[0]) == (0x80 | RoomFrames::kPong)) {
        queuedBytes_ = queuedBytes_ - last.payload.size() + payload.size();
        last.payload.assign(payload);
        last.head = RoomFrames::HeadOf(RoomFrames::kPong, payload.size());
        return;
      }
    }
    Queue(RoomFrames::kPong, std::string(payload));
  }

  // A frame that nothing waits before is offered to the socket as it stands, which mostly takes all of it: only what it
  // leaves goes into the outbox.
  void Queue(RoomFrames::Opcode opcode, std::string payload) {
    const RoomFrames::Head head = RoomFrames::HeadOf(opcode, payload.size());
    size_t sent = 0;
    bool full = false;  // the socket takes nothing now
    if (outbox_.empty() && !waiting_) {
      const std::array<asio::const_buffer, 2> buffers{asio::buffer(head.bytes.data(), head.size),
                                                      asio::buffer(payload)};
      error_code error;
      sent = socket_.write_some(buffers, error);
      if (error == asio::error::would_block || error == asio::error::try_again) {
        sent = 0;
        full = true;
      } else if (error) {
        return CloseSocket();  // the read that waits ends with the error, and leaves the seat
      } else if (sent == head.size + payload.size()) {
        if (closing_ && ended_) HangUpOnceAnswered();
        return;
      }
    }
    queuedBytes_ += payload.size();
    outbox_.push_back({head, std::move(payload), sent});
    if (full) return WaitToWrite();
    if (!waiting_) Write();
  }

  // As much of the outbox as the socket takes now; the rest once it can take more.
  void Write() {
    while (!outbox_.empty()) {
      std::array<asio::const_buffer, 2 * kFramesASend> buffers;
      size_t count = 0;
      for (size_t i = 0; i < outbox_.size() && i < kFramesASend; ++i) {
        const Outgoing& out = outbox_[i];
        const size_t head = out.head.size;
        if (out.sent < head) buffers[count++] = asio::buffer(out.head.bytes.data() + out.sent, head - out.sent);
        const size_t from = out.sent > head ? out.sent - head : 0;
        buffers[count++] = asio::buffer(out.payload.data() + from, out.payload.size() - from);
      }
      error_code error;
      size_t written = socket_.write_some(std::span(buffers.data(), count), error);
      if (error == asio::error::would_block || error == asio::error::try_again) return WaitToWrite();
      if (error) return CloseSocket();  // the read that waits ends with the error, and leaves the seat
      while (written > 0) {
        Outgoing& out = outbox_.front();
        const size_t left = out.head.size + out.payload.size() - out.sent;
        if (written < left) {
          out.sent += written;
          break;
        }
        written -= left;
        queuedBytes_ -= out.payload.size();
        outbox_.pop_front();
      }
    }
    if (closing_ && ended_) HangUpOnceAnswered();
  }

  void WaitToWrite() {
    waiting_ = true;
    socket_.async_wait(Tcp::socket::wait_write, [self = Self()](error_code error) {
      self->waiting_ = false;
      if (error) return self->CloseSocket();
      self->Write();
    });
  }

  // The close has gone out: once the game's answer came too, nothing more is said on this socket.
  void HangUpOnceAnswered() {
    if (answered_) HangUp();
  }

  void HangUp() {
    error_code ignored;
    socket_.shutdown(Tcp::socket::shutdown_send, ignored);
  }

  void CloseSocket() {
    firstFrame_.cancel();
    idle_.cancel();
    error_code ignored;
    socket_.shutdown(Tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
  }

  // A socket silent for half the limit is pinged, and one that says nothing for as long again is dropped: what the
  // stream's own idle timeout with its pings did.
  void WatchIdle(Clock::time_point at) {
    idle_.expires_at(at);
    idle_.async_wait([self = Self()](error_code error) {
      if (!error && self->OnItsStrand()) self->Idle();
    });
  }

  void Idle() {
    if (closing_) return;
    const Clock::time_point now = Clock::now();
    if (pinged_ && heardAt_ > pingedAt_) pinged_ = false;  // answered, however late this wake comes
    if (now < heardAt_ + idleHalf_) return WatchIdle(heardAt_ + idleHalf_);
    if (pinged_) return Drop();
    pinged_ = true;
    pingedAt_ = now;
    Queue(RoomFrames::kPing, {});
    WatchIdle(now + idleHalf_);
  }

  // At once, without the close's handshake: the read that waits ends with an error, which leaves the seat.
  void Drop() {
    ended_ = true;
    firstFrame_.cancel();
    CloseSocket();
  }

  StrandSocket socket_;
  const SocketStrand first_;             // the strand it was taken on
  std::optional<SocketStrand> movedTo_;  // its room's thread's, set once before `moved_`
  std::atomic<bool> moved_{false};
  struct Pending {
    std::vector<std::string> frames;
    std::optional<int> end;
    bool ended = false;     // an end was passed: nothing more is
    bool draining = false;  // a drain is asked for
  };
  std::mutex pendingMutex_;
  Pending pending_;  // under its mutex
  StrandTimer firstFrame_;
  StrandTimer idle_;  // the idle watch, and then the wait for the close's answer
  std::optional<http::request_parser<http::empty_body>> request_;
  std::unique_ptr<websocket::stream<StrandSocket&>> handshake_;
  Clock::time_point heardAt_;  // the last word from the game
  std::chrono::milliseconds idleHalf_{0};
  Clock::time_point pingedAt_;
  bool pinged_ = false;  // and not answered
  beast::flat_buffer buffer_;
  RoomFrames::Reader reader_;
  std::deque<Outgoing> outbox_;
  size_t queuedBytes_ = 0;
  bool heard_ = false;
  std::atomic<bool> spoke_{false};  // heard_, for the acceptor's thread
  bool waiting_ = false;            // for the socket to take more
  std::vector<std::string> held_;   // for the thread's HeldWrites, on the thread that holds them (SendHeld)
  bool ended_ = false;
  bool closing_ = false;   // this side's close is queued
  bool answered_ = false;  // the game's close came
};

// The server's own player, for a bot.
class LocalLink final : public RoomLinkBase, public RoomLocalLink {
 public:
  LocalLink(std::function<void(const std::string&)> onFrame, std::function<void(int)> onClose)
      : onFrame_(std::move(onFrame)), onClose_(std::move(onClose)) {}

  void Deliver(std::string frame) override {
    if (!ended_ && onFrame_) onFrame_(frame);
  }
  void End(int code) override {
    if (ended_.exchange(true)) return;
    onFrame_ = nullptr;
    if (const auto onClose = std::exchange(onClose_, nullptr)) onClose(code);
  }
  void Send(std::string frame) override {
    if (!ended_) hub->Hear(shared_from_this(), frame, false);
  }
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

}  // namespace

RoomHub::HeldWrites::HeldWrites() {
  if (tHeldWrites) return;
  holds_ = true;
  tHeldWrites = &links_;
}

RoomHub::HeldWrites::~HeldWrites() {
  if (!holds_) return;
  tHeldWrites = nullptr;
  for (const auto& link : links_) std::static_pointer_cast<SocketLink>(link)->SendHeld();
}

void RoomLinkBase::Refuse(int code, const std::string& message) {
  Deliver(ToJson(Value(Dict{{"error", code}, {"message", message}})));
  End(RoomProtocol::kNormalClose);
}

struct RoomHub::Sockets {
  explicit Sockets(asio::io_context& io) : acceptor(io), pause(io) {}
  Tcp::acceptor acceptor;
  asio::steady_timer pause;  // after an accept that failed
  std::chrono::milliseconds lastPause{0};
  std::deque<std::weak_ptr<SocketLink>> unheard;  // in the order they came, on the acceptor's thread

  void Took(const std::shared_ptr<SocketLink>& link) {
    unheard.push_back(link);
    if (unheard.size() <= RoomServer::kMostUnheardSockets) return;
    std::erase_if(unheard, [](const std::weak_ptr<SocketLink>& each) {
      const auto held = each.lock();
      return !held || held->Spoke();
    });
    while (unheard.size() > RoomServer::kMostUnheardSockets) {
      if (const auto oldest = unheard.front().lock()) oldest->DropIfUnheard();
      unheard.pop_front();
    }
  }
};

std::shared_ptr<void> RoomHub::Listen(int port) {
  sockets = std::make_shared<Sockets>(Io());
  Tcp::acceptor& acceptor = sockets->acceptor;
  const Tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(port));
  acceptor.open(endpoint.protocol());
  acceptor.set_option(asio::socket_base::reuse_address(true));
  acceptor.bind(endpoint);
  acceptor.listen();
  auto accept = std::make_shared<std::function<void()>>();
  *accept = [hub = this, weak = std::weak_ptr(accept)] {
    Tcp::acceptor& acceptor = hub->sockets->acceptor;
    acceptor.async_accept(asio::make_strand(hub->NextIo()), [hub, weak](error_code error, StrandSocket socket) {
      Sockets& sockets = *hub->sockets;
      if (error == asio::error::operation_aborted || !sockets.acceptor.is_open()) return;
      if (error) {
        // Out of files, or short of memory: trying again at once would spin and serve no one.
        sockets.lastPause = std::clamp(sockets.lastPause * 2, kFirstPause, kLongestPause);
        sockets.pause.expires_after(sockets.lastPause);
        sockets.pause.async_wait([weak](error_code waited) {
          if (const auto again = weak.lock(); again && !waited) (*again)();
        });
        return;
      }
      sockets.lastPause = {};
      // A move's patch goes out as it is written, not after the game's answer to the frame before it.
      error_code ignored;
      socket.set_option(Tcp::no_delay(true), ignored);
      auto link = std::make_shared<SocketLink>(std::move(socket));
      link->hub = hub;
      link->Start();
      sockets.Took(link);
      if (const auto again = weak.lock()) (*again)();
    });
  };
  (*accept)();
  return accept;
}

std::string RoomHub::ListenAddress() const {
  const Tcp::endpoint endpoint = sockets->acceptor.local_endpoint();
  return Format("{0}:{1}", endpoint.address().to_string(), endpoint.port());
}

void RoomHub::StopListening() {
  asio::post(Io(), [hub = this] {
    error_code ignored;
    hub->sockets->acceptor.close(ignored);
    hub->sockets->pause.cancel();
  });
}

void RoomServer::SetIdleLimit(std::chrono::milliseconds limit) {
  hub_->idleLimitMs.store(limit.count(), std::memory_order_relaxed);
}

std::shared_ptr<RoomLocalLink> RoomServer::OpenLocal(std::function<void(const std::string&)> onFrame,
                                                     std::function<void(int)> onClose) {
  auto link = std::make_shared<LocalLink>(std::move(onFrame), std::move(onClose));
  link->hub = hub_.get();
  return link;
}
