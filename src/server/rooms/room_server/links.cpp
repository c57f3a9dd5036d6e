// The connections into the rooms: a game's WebSocket, which the acceptor takes, and the server's own for its bots.
#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>

#include "base/json.h"
#include "core/rooms/room_protocol.h"
#include "server/rooms/room_server/room_hub.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using boost::system::error_code;
using Tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
// A game's socket and its timer are typed on the strand they run on, not on a type-erased executor: each operation
// then copies and compares a strand's handle instead of making, copying and dropping an erased one.
using SocketStrand = asio::strand<asio::io_context::executor_type>;
using StrandSocket = Tcp::socket::rebind_executor<SocketStrand>::other;
using StrandTimer = asio::steady_timer::rebind_executor<SocketStrand>::other;

constexpr size_t kLargestFrame = size_t{1} << 20;
// What a socket may be owed at once, besides the frame it is being sent: far more than a game that reads lags behind.
// One that never reads is dropped when it is owed more, and its seat is left as a lost connection's.
constexpr size_t kMostQueuedBytes = size_t{1} << 20;
// A socket says what it came for soon after it connects, or it is closed: idle ones would keep the files that the
// players' need, on this port and the backend's. A game sends its join as soon as it is connected, on this machine.
constexpr std::chrono::seconds kFirstFrameWithin{3};
constexpr std::chrono::milliseconds kFirstPause{5};
constexpr std::chrono::milliseconds kLongestPause{1000};

// A game's socket.
class SocketLink final : public RoomLinkBase {
 public:
  explicit SocketLink(StrandSocket socket)
      : socket_(std::move(socket)), firstFrame_(socket_.get_executor()), idle_(socket_.get_executor()) {}

  void Start() {
    // The stream keeps the timeouts of its handshakes; a silent socket is watched here (WatchIdle), since the
    // stream's own idle timer is set again at every frame read, a wait cancelled and its end run each time.
    websocket::stream_base::timeout timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    socket_.set_option(timeouts);
    socket_.read_message_max(kLargestFrame);
    // A ping, a pong or a close is a word from the game as much as a frame is. On the socket's strand, while it reads.
    socket_.control_callback([this](websocket::frame_type, beast::string_view) { heardAt_ = Clock::now(); });
    firstFrame_.expires_after(kFirstFrameWithin);
    firstFrame_.async_wait([self = Self()](error_code error) {
      if (!error && !self->heard_) self->Drop();
    });
    socket_.async_accept([self = Self()](error_code error) {
      if (error) return;
      self->idleHalf_ = std::chrono::milliseconds(self->hub->idleLimitMs.load(std::memory_order_relaxed) / 2);
      self->heardAt_ = Clock::now();
      self->WatchIdle(self->heardAt_ + self->idleHalf_);
      self->Read();
    });
  }

  // Sent at once when the socket's strand is free and the caller runs on its thread, as a room's flush mostly does:
  // no trip through the queue of work for each frame. Otherwise the frame waits its turn on the strand.
  void Deliver(std::string frame) override {
    asio::dispatch(socket_.get_executor(), [self = Self(), frame = std::move(frame)]() mutable {
      if (self->ended_) return;
      if (!self->outbox_.empty() && self->queuedBytes_ + frame.size() > kMostQueuedBytes) return self->Drop();
      self->queuedBytes_ += frame.size();
      self->outbox_.push_back(std::move(frame));
      self->Write();
    });
  }

  void End(int code) override {
    asio::post(socket_.get_executor(), [self = Self(), code] {
      if (self->ended_) return;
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
        self->firstFrame_.cancel();
        self->idle_.cancel();
        if (const std::shared_ptr<Room> room = self->room.lock()) RoomHub::PostLeft(room, self);
        return;
      }
      self->heardAt_ = Clock::now();
      if (!std::exchange(self->heard_, true)) self->firstFrame_.cancel();
      // Read where it lies: the frame is parsed before the buffer takes the next.
      const std::string_view text(static_cast<const char*>(self->buffer_.data().data()), self->buffer_.size());
      if (!self->ended_) self->hub->Hear(self, text);
      self->buffer_.consume(self->buffer_.size());
      self->Read();
    });
  }

  void Write() {
    if (writing_ || outbox_.empty()) return;
    writing_ = true;
    socket_.text(true);
    socket_.async_write(asio::buffer(outbox_.front()), [self = Self()](error_code error, size_t) {
      self->writing_ = false;
      self->queuedBytes_ -= self->outbox_.front().size();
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

  // A socket silent for half the limit is pinged, and one that says nothing for as long again is dropped: what the
  // stream's own idle timeout with its pings did.
  void WatchIdle(Clock::time_point at) {
    idle_.expires_at(at);
    idle_.async_wait([self = Self()](error_code error) {
      if (!error) self->Idle();
    });
  }

  void Idle() {
    const Clock::time_point now = Clock::now();
    if (pinged_ && heardAt_ > pingedAt_) pinged_ = false;  // answered, however late this wake comes
    if (now < heardAt_ + idleHalf_) return WatchIdle(heardAt_ + idleHalf_);
    if (pinged_) return Drop();
    pinged_ = true;
    pingedAt_ = now;
    socket_.async_ping({}, [self = Self()](error_code) {});
    WatchIdle(now + idleHalf_);
  }

  // At once, without the close's handshake: the read that waits ends with an error, which leaves the seat.
  void Drop() {
    ended_ = true;
    firstFrame_.cancel();
    error_code ignored;
    socket_.next_layer().close(ignored);
  }

  // On the socket itself: the stream's own timeouts are all it needs, and each frame then passes one layer fewer.
  websocket::stream<StrandSocket> socket_;
  StrandTimer firstFrame_;
  StrandTimer idle_;
  Clock::time_point heardAt_;  // the last word from the game
  std::chrono::milliseconds idleHalf_{0};
  Clock::time_point pingedAt_;
  bool pinged_ = false;  // and not answered
  beast::flat_buffer buffer_;
  std::deque<std::string> outbox_;
  size_t queuedBytes_ = 0;
  bool heard_ = false;
  bool writing_ = false;
  bool ended_ = false;
  int closeCode_ = RoomProtocol::kNormalClose;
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
    if (!ended_) hub->Hear(shared_from_this(), frame);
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

void RoomLinkBase::Refuse(int code, const std::string& message) {
  Deliver(ToJson(Value(Dict{{"error", code}, {"message", message}})));
  End(RoomProtocol::kNormalClose);
}

struct RoomHub::Sockets {
  explicit Sockets(asio::io_context& io) : acceptor(io), pause(io) {}
  Tcp::acceptor acceptor;
  asio::steady_timer pause;  // after an accept that failed
  std::chrono::milliseconds lastPause{0};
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
      auto link = std::make_shared<SocketLink>(std::move(socket));
      link->hub = hub;
      link->Start();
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
