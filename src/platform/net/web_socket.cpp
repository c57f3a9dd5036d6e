#include "platform/net/web_socket.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/scene/engine.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using boost::system::error_code;
using Tcp = asio::ip::tcp;

constexpr int kLostCode = 1006;
constexpr size_t kLargestFrame = size_t{8} << 20;

struct Event {
  enum Kind { Opened, Text, Closed } kind;
  std::string text;
  int code = 0;
};

}  // namespace

// The network thread's side of one connection. Every member but the event queue belongs to that thread.
class WebSocketLink : public std::enable_shared_from_this<WebSocketLink> {
 public:
  WebSocketLink(asio::io_context& io, std::string host, std::string port, std::string target)
      : resolver_(io), socket_(io), host_(std::move(host)), port_(std::move(port)), target_(std::move(target)) {}

  void Start() {
    resolver_.async_resolve(
        host_, port_, [self = shared_from_this()](error_code error, Tcp::resolver::results_type found) {
          if (error) return self->Finish(kLostCode, error.message());
          if (self->finished_) return;  // closed while the address was looked up
          beast::get_lowest_layer(self->socket_).expires_after(std::chrono::seconds(10));
          beast::get_lowest_layer(self->socket_).async_connect(found, [self](error_code error, const Tcp::endpoint&) {
            if (error) return self->Finish(kLostCode, error.message());
            beast::get_lowest_layer(self->socket_).expires_never();
            // A move is one small frame: it leaves at once rather than waiting to be joined by the next.
            error_code ignored;
            beast::get_lowest_layer(self->socket_).socket().set_option(Tcp::no_delay(true), ignored);
            self->socket_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
            self->socket_.read_message_max(kLargestFrame);
            self->socket_.async_handshake(self->host_ + ":" + self->port_, self->target_, [self](error_code error) {
              if (error) return self->Finish(kLostCode, error.message());
              self->open_ = true;
              self->Push({Event::Opened});
              self->Read();
              self->Write();
            });
          });
        });
  }

  void Send(std::string text) {
    asio::post(socket_.get_executor(), [self = shared_from_this(), text = std::move(text)]() mutable {
      if (self->finished_) return;
      self->outbox_.push_back(std::move(text));
      self->Write();
    });
  }

  // What was sent before the close goes out first, then the close itself: a last word such as a room's leave
  // reaches the other side.
  void Close(int code) {
    abandoned = true;
    asio::post(socket_.get_executor(), [self = shared_from_this(), code] {
      if (self->finished_) return;
      self->closing_ = true;
      self->closeCode_ = code;
      if (!self->open_) return self->Stop();
      self->Write();
    });
  }

  std::deque<Event> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
  }

  std::atomic<bool> abandoned{false};
  std::atomic<int64_t> written{0};  // frames that have gone out, in the order they were sent

 private:
  void Read() {
    socket_.async_read(buffer_, [self = shared_from_this()](error_code error, size_t) {
      if (error) {
        const bool closedByPeer = error == websocket::error::closed;
        return self->Finish(closedByPeer ? self->socket_.reason().code : kLostCode,
                            closedByPeer ? std::string(self->socket_.reason().reason.c_str()) : error.message());
      }
      self->Push({Event::Text, beast::buffers_to_string(self->buffer_.data())});
      self->buffer_.consume(self->buffer_.size());
      self->Read();
    });
  }

  void Write() {
    if (!open_ || writing_ || finished_) return;
    if (outbox_.empty()) {
      if (closing_ && !closeSent_) {
        closeSent_ = true;
        socket_.async_close(websocket::close_reason(static_cast<uint16_t>(closeCode_)),
                            [self = shared_from_this()](error_code) { self->Stop(); });
      }
      return;
    }
    writing_ = true;
    socket_.text(true);
    socket_.async_write(asio::buffer(outbox_.front()), [self = shared_from_this()](error_code error, size_t) {
      self->writing_ = false;
      self->outbox_.pop_front();
      if (error) return self->Finish(kLostCode, error.message());
      self->written.fetch_add(1);
      self->Write();
    });
  }

  void Finish(int code, std::string reason) {
    if (finished_) return;
    Push({Event::Closed, std::move(reason), code});
    Stop();
  }

  void Stop() {
    finished_ = true;
    error_code ignored;
    beast::get_lowest_layer(socket_).socket().close(ignored);
  }

  void Push(Event event) {
    if (abandoned) return;
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }

  Tcp::resolver resolver_;
  websocket::stream<beast::tcp_stream> socket_;
  beast::flat_buffer buffer_;
  std::string host_, port_, target_;
  std::deque<std::string> outbox_;
  bool open_ = false;
  bool writing_ = false;
  bool closing_ = false;
  bool closeSent_ = false;
  int closeCode_ = 1000;
  bool finished_ = false;
  std::mutex mutex_;
  std::deque<Event> events_;
};

// The network thread of the sockets, and their delivery at the start of each frame.
class WebSocketSystem final : public EngineSystem {
 public:
  static WebSocketSystem& Get() { return Engine::Current().Use<WebSocketSystem>(); }

  WebSocketSystem() : work_(asio::make_work_guard(io_)), thread_([this] { io_.run(); }) {}

  ~WebSocketSystem() override {
    // A socket that outlives the thread has nothing left to close, and no event to wait for: its handlers go now, or
    // what they hold (a join waiting for its answer holds the socket) would never be let go.
    for (const Weak<WebSocket>& socket : List<Weak<WebSocket>>(sockets_)) {
      if (const Ref<WebSocket> held = socket.Lock()) held->Close(1001);
    }
    work_.reset();
    // The closes just asked for, and the last words before them, go out while the thread runs out of work; a peer
    // that does not answer is given a second at most.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!io_.stopped() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    io_.stop();
    thread_.join();
  }

  std::shared_ptr<WebSocketLink> Open(const Ref<WebSocket>& socket, std::string host, std::string port,
                                      std::string target) {
    auto link = std::make_shared<WebSocketLink>(io_, std::move(host), std::move(port), std::move(target));
    asio::post(io_, [link] { link->Start(); });
    sockets_.Add(socket);
    return link;
  }

  bool IsAwaitingOutside() const override {
    return sockets_.Any([](const Weak<WebSocket>& weak) {
      const Ref<WebSocket> socket = weak.Lock();
      return socket && socket->link_ && (socket->keepsWallPace || socket->AwaitsAnswer());
    });
  }

  void BeginFrame() override {
    for (const Weak<WebSocket>& weak : List<Weak<WebSocket>>(sockets_)) {
      const Ref<WebSocket> socket = weak.Lock();
      if (!socket || !socket->link_) continue;
      for (Event& event : socket->link_->Take()) Deliver(*socket, event);
      const double now = Clock::MonotonicSeconds();
      socket->awaited_.RemoveAll(
          [&](const WebSocket::Awaited& each) { return !socket->link_ || now >= each.until || each.answered(); });
    }
    sockets_.RemoveAll([](const Weak<WebSocket>& weak) { return !weak || !weak.Lock()->link_; });
  }

 private:
  static void Deliver(WebSocket& socket, Event& event) {
    if (!socket.link_) return;  // closed by an earlier handler
    try {
      switch (event.kind) {
        case Event::Opened:
          socket.open_ = true;
          if (const auto onOpen = socket.onOpen) onOpen();  // a copy: a handler may replace itself
          break;
        case Event::Text:
          if (const auto onText = socket.onText) onText(event.text);
          break;
        case Event::Closed: {
          socket.open_ = false;
          socket.link_ = nullptr;
          // Handlers may hold the socket itself; they go after the last one has run.
          const WebSocket::Handlers last = socket.TakeHandlers();
          if (last.onClose) last.onClose(event.code, event.text);
          break;
        }
      }
    } catch (const std::exception& error) {
      Log::Exception(error);
    }
  }

  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::thread thread_;
  List<Weak<WebSocket>> sockets_;
};

Ref<WebSocket> WebSocket::Open(std::string url) {
  const Ref<WebSocket> socket = New<WebSocket>();
  std::string rest;
  if (url.starts_with("ws://")) rest = url.substr(5);
  const size_t slash = std::min(rest.find('/'), rest.size());
  const std::string authority = rest.substr(0, slash);
  const size_t colon = authority.rfind(':');
  if (rest.empty() || colon == std::string::npos || colon == 0) {
    // Nothing to reach: the close comes as it would from the network, in a later frame.
    socket->link_ = WebSocketSystem::Get().Open(socket, "", "", "");
    return socket;
  }
  const std::string target = slash < rest.size() ? rest.substr(slash) : "/";
  socket->link_ = WebSocketSystem::Get().Open(socket, authority.substr(0, colon), authority.substr(colon + 1), target);
  return socket;
}

WebSocket::~WebSocket() { Close(1001); }

int64_t WebSocket::Send(std::string text) {
  if (!link_) return 0;
  link_->Send(std::move(text));
  return ++sent_;
}

void WebSocket::AwaitAnswer(std::function<bool()> answered, double seconds) {
  if (link_ && answered) awaited_.Add({std::move(answered), Clock::MonotonicSeconds() + seconds});
}

bool WebSocket::HasSent(int64_t frame) const { return frame > 0 && link_ && link_->written.load() >= frame; }

void WebSocket::Close(int code) {
  if (const auto link = std::exchange(link_, nullptr)) link->Close(code);
  open_ = false;
  awaited_.Clear();
  const Handlers dropped = TakeHandlers();  // goes at the end, when this socket is closed for whatever it frees
}

WebSocket::Handlers WebSocket::TakeHandlers() {
  Handlers taken;
  taken.onOpen.swap(onOpen);
  taken.onText.swap(onText);
  taken.onClose.swap(onClose);
  return taken;
}
