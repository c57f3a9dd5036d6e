#include "server/http/http_listener.h"

#include <sys/resource.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <deque>
#include <list>

namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using boost::system::error_code;
using Tcp = asio::ip::tcp;
using SteadyClock = std::chrono::steady_clock;

constexpr std::chrono::seconds kIdleLimit{60};
// An answer that the caller does not take within this is dropped with its connection; and when the listener must make
// room, one that has been on its way this long may be closed, after the idle ones: on the loopback interface a caller
// that reads takes an answer far sooner.
constexpr std::chrono::seconds kWriteLimit{15};
constexpr std::chrono::milliseconds kStalledWrite{250};
constexpr std::chrono::seconds kDrainLimit{2};
// Files that the process needs besides its connections: the store and its journal, content being served, a mail.
constexpr rlim_t kReservedFiles = 64;
constexpr size_t kMostConnections = 1 << 16;
// Waits before the next accept after one failed, doubling from the first to the last.
constexpr std::chrono::milliseconds kFirstPause{5};
constexpr std::chrono::milliseconds kLongestPause{1000};
constexpr int kWorkerThreads = 2;

size_t ConnectionCapacity() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024 - kReservedFiles;
  const rlim_t files = limit.rlim_cur;
  if (files == RLIM_INFINITY) return kMostConnections;
  const rlim_t room = files > 2 * kReservedFiles ? files - kReservedFiles : files / 2;
  return std::clamp<size_t>(room, 1, kMostConnections);
}

WebRequest ToWebRequest(http::request<http::string_body> message, std::string peer) {
  const std::string_view target = message.target();
  const size_t queryStart = std::min(target.find('?'), target.size());
  WebRequest request{.method = std::string(message.method_string()),
                     .path = std::string(target.substr(0, queryStart)),
                     .query = std::string(target.substr(std::min(queryStart + 1, target.size()))),
                     .body = std::move(message.body()),
                     .peer = std::move(peer)};
  for (const auto& header : message) {
    request.headers.Set(Text::ToLower(Text::Repair(header.name_string())), std::string(header.value()));
  }
  return request;
}

class Connection;

// Every open connection, so that the listener can count them and close one to make room.
struct Connections {
  HttpListener::Handler handler;
  std::list<Connection*> open;
  uint64_t made = 0;
};

// It lives for as long as an operation on its socket, or a handler's answer, is pending.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(Tcp::socket socket, Connections& connections) : stream_(std::move(socket)), connections_(connections) {
    error_code error;
    const auto endpoint = stream_.socket().remote_endpoint(error);
    if (!error) peer_ = endpoint.address().to_string();
    id_ = ++connections_.made;
    place_ = connections_.open.insert(connections_.open.end(), this);
  }
  ~Connection() { connections_.open.erase(place_); }

  void ReadRequest() {
    Enter(Phase::Waiting);
    parser_.emplace().body_limit(HttpListener::kLargestBody);
    stream_.expires_after(kIdleLimit);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](error_code error, size_t) { self->OnRequest(error); });
  }

  // Those that are closing anyway go first, then those that have waited longest for a request, then those whose
  // caller has not taken an answer for a while. One whose answer is being made is never closed.
  bool CanBeClosed() const {
    return phase_ == Phase::Draining || phase_ == Phase::Waiting ||
           (phase_ == Phase::Writing && SteadyClock::now() - since_ >= kStalledWrite);
  }
  bool GoesBefore(const Connection& other) const {
    if (Rank() != other.Rank()) return Rank() < other.Rank();
    return since_ < other.since_;
  }

  // The descriptor is free at once; the pending operations end with an error and let go of this.
  void CloseNow() {
    error_code ignored;
    stream_.socket().close(ignored);
    phase_ = Phase::Closed;
  }

 private:
  enum class Phase { Waiting, Answering, Writing, Draining, Closed };

  int Rank() const { return phase_ == Phase::Draining ? 0 : phase_ == Phase::Waiting ? 1 : 2; }

  void Enter(Phase phase) {
    phase_ = phase;
    since_ = SteadyClock::now();
  }

  void OnRequest(error_code error) {
    if (!error) {
      Enter(Phase::Answering);
      const bool keepAlive = parser_->keep_alive();
      WebRequest request = ToWebRequest(parser_->release(), peer_);
      request.connection = id_;
      connections_.handler(std::move(request), [self = shared_from_this(), keepAlive](WebReply reply) {
        if (self->phase_ == Phase::Answering) self->Send(std::move(reply), keepAlive);
      });
    } else if (error == http::error::body_limit || error == http::error::header_limit) {
      Send(WebReply::Failure(HttpStatus::kTooLarge, "the request is too large"), false);
    } else if (error != http::error::end_of_stream &&
               error.category() == error_code(http::error::bad_method).category()) {
      Send(WebReply::Failure(HttpStatus::kBadRequest, "the request is not valid HTTP"), false);
    }
  }

  void Send(WebReply reply, bool keepAlive) {
    Enter(Phase::Writing);
    stream_.expires_after(kWriteLimit);
    const auto then = [self = shared_from_this(), keepAlive](error_code error, size_t) {
      self->sharedBody_.reset();
      if (error) return;
      keepAlive ? self->ReadRequest() : self->Close();
    };
    if (reply.sharedBody) {
      // Many callers may be sent this text at once: each holds it, none copies it.
      sharedBody_ = std::move(reply.sharedBody);
      sharedResponse_ = {};
      sharedResponse_.result(reply.status);
      sharedResponse_.set(http::field::content_type, reply.contentType);
      sharedResponse_.keep_alive(keepAlive);
      sharedResponse_.content_length(sharedBody_->size());
      sharedResponse_.body().data = const_cast<char*>(sharedBody_->data());
      sharedResponse_.body().size = sharedBody_->size();
      sharedResponse_.body().more = false;
      http::async_write(stream_, sharedResponse_, then);
      return;
    }
    response_ = {};
    response_.result(reply.status);
    response_.set(http::field::content_type, reply.contentType);
    response_.keep_alive(keepAlive);
    response_.body() = std::move(reply.body);
    response_.prepare_payload();
    http::async_write(stream_, response_, then);
  }

  // Closing on unread input would reset the connection, and the caller might never see the reply.
  void Close() {
    Enter(Phase::Draining);
    error_code ignored;
    stream_.socket().shutdown(Tcp::socket::shutdown_send, ignored);
    stream_.expires_after(kDrainLimit);
    Drain();
  }

  void Drain() {
    buffer_.clear();
    stream_.async_read_some(buffer_.prepare(1 << 16), [self = shared_from_this()](error_code error, size_t) {
      if (!error) self->Drain();
    });
  }

  boost::beast::tcp_stream stream_;
  Connections& connections_;
  std::list<Connection*>::iterator place_;
  std::string peer_;
  uint64_t id_ = 0;
  Phase phase_ = Phase::Waiting;
  SteadyClock::time_point since_ = SteadyClock::now();
  boost::beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  http::response<http::string_body> response_;
  http::response<http::buffer_body> sharedResponse_;
  std::shared_ptr<const std::string> sharedBody_;
};

}  // namespace

struct HttpListener::State {
  Connections connections;  // outlives the context, whose pending handlers hold connections
  asio::io_context context{1};
  asio::thread_pool workers{kWorkerThreads};
  Tcp::acceptor acceptor{context};
  asio::steady_timer pause{context};
  std::chrono::milliseconds lastPause{0};
  size_t capacity = ConnectionCapacity();
  asio::signal_set signals{context, SIGINT, SIGTERM};
  asio::posix::stream_descriptor input{context};
  std::array<char, 256> inputBytes{};
  std::string inputLine;
  std::function<void(const std::string&)> hearInput;
  std::deque<std::function<bool()>> idleWork;  // the first runs once nothing else is ready

  ~State() {
    workers.stop();
    workers.join();
  }

  void Accept() {
    if (connections.open.size() < capacity) return AcceptOne();
    // Full: wait for a caller before closing anyone to make room.
    acceptor.async_wait(Tcp::acceptor::wait_read, [this](error_code error) {
      if (error == asio::error::operation_aborted) return;
      if (connections.open.size() >= capacity && !CloseOne()) return PauseThenAccept();
      AcceptOne();
    });
  }

  void AcceptOne() {
    acceptor.async_accept([this](error_code error, Tcp::socket socket) {
      if (error == asio::error::operation_aborted) return;
      if (error) {
        // Out of files, or short of memory: trying again at once would spin and serve no one. A file freed is tried
        // at once.
        if ((error == asio::error::no_descriptors || error.value() == ENFILE) && CloseOne()) return AcceptOne();
        return PauseThenAccept();
      }
      lastPause = {};
      socket.set_option(Tcp::no_delay(true), error);
      std::make_shared<Connection>(std::move(socket), connections)->ReadRequest();
      Accept();
    });
  }

  void PauseThenAccept() {
    lastPause = std::clamp(lastPause * 2, std::chrono::milliseconds(kFirstPause), kLongestPause);
    pause.expires_after(lastPause);
    pause.async_wait([this](error_code error) {
      if (!error) Accept();
    });
  }

  bool CloseOne() {
    Connection* chosen = nullptr;
    for (Connection* connection : connections.open) {
      if (connection->CanBeClosed() && (!chosen || connection->GoesBefore(*chosen))) chosen = connection;
    }
    if (chosen) chosen->CloseNow();
    return chosen != nullptr;
  }

  void WatchInput() {
    input.async_read_some(asio::buffer(inputBytes), [this](error_code error, size_t count) {
      if (error) return context.stop();
      for (const char letter : std::string_view(inputBytes.data(), count)) {
        if (letter != '\n') {
          inputLine += letter;
        } else if (const std::string line = std::exchange(inputLine, {}); hearInput) {
          hearInput(line);
        }
      }
      WatchInput();
    });
  }
};

HttpListener::HttpListener(int port) : state_(std::make_unique<State>()) {
  try {
    const Tcp::endpoint endpoint(asio::ip::address_v4::loopback(), static_cast<uint16_t>(port));
    state_->acceptor = Tcp::acceptor(state_->context, endpoint);
  } catch (const boost::system::system_error& error) {
    throw IoError(Format("cannot listen on port {0}: {1}", port, error.code().message()));
  }
}

HttpListener::~HttpListener() = default;

std::string HttpListener::Address() const {
  return Format("http://127.0.0.1:{0}", state_->acceptor.local_endpoint().port());
}

size_t HttpListener::Capacity() const { return state_->capacity; }

void HttpListener::StopWhenInputCloses(std::function<void(const std::string& line)> hear) {
  state_->hearInput = std::move(hear);
  state_->input.assign(dup(STDIN_FILENO));
  state_->WatchInput();
}

void HttpListener::Run(Handler handler) {
  state_->connections.handler = std::move(handler);
  state_->signals.async_wait([this](error_code, int) { state_->context.stop(); });
  state_->Accept();
  asio::io_context& context = state_->context;
  while (!context.stopped()) {
    if (state_->idleWork.empty()) {
      context.run_one();
    } else if (context.poll() == 0 && !context.stopped()) {
      // Nothing was ready, not even a byte of a request: a turn for the idle work.
      std::function<bool()> work = std::move(state_->idleWork.front());
      state_->idleWork.pop_front();
      if (work()) state_->idleWork.push_front(std::move(work));
    }
  }
}

void HttpListener::Run(SimpleHandler handler) {
  Run([handler = std::move(handler)](WebRequest request, Respond respond) { respond(handler(request)); });
}

void HttpListener::Stop() { state_->context.stop(); }

void HttpListener::Offload(std::function<void()> work, std::function<void()> then) {
  asio::post(state_->workers, [this, work = std::move(work), then = std::move(then)]() mutable {
    work();
    asio::post(state_->context, std::move(then));
  });
}

void HttpListener::Post(std::function<void()> work) { asio::post(state_->context, std::move(work)); }

void HttpListener::WhenIdle(std::function<bool()> work) { state_->idleWork.push_back(std::move(work)); }
