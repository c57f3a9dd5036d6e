#include "server/http/http_listener.h"

#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>

namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using boost::system::error_code;
using Tcp = asio::ip::tcp;

constexpr std::chrono::seconds kIdleLimit{60};
constexpr std::chrono::seconds kDrainLimit{2};

WebRequest ToWebRequest(http::request<http::string_body> message) {
  const std::string_view target = message.target();
  const size_t queryStart = std::min(target.find('?'), target.size());
  WebRequest request{.method = std::string(message.method_string()),
                     .path = std::string(target.substr(0, queryStart)),
                     .query = std::string(target.substr(std::min(queryStart + 1, target.size()))),
                     .body = std::move(message.body())};
  for (const auto& header : message) {
    request.headers.Set(Text::ToLower(Text::Repair(header.name_string())), std::string(header.value()));
  }
  return request;
}

// It lives for as long as an operation on its socket is pending.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(Tcp::socket socket, const HttpListener::Handler& handler)
      : stream_(std::move(socket)), handler_(handler) {}

  void ReadRequest() {
    parser_.emplace().body_limit(HttpListener::kLargestBody);
    stream_.expires_after(kIdleLimit);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](error_code error, size_t) { self->OnRequest(error); });
  }

 private:
  void OnRequest(error_code error) {
    if (!error) {
      const bool keepAlive = parser_->keep_alive();
      Send(handler_(ToWebRequest(parser_->release())), keepAlive);
    } else if (error == http::error::body_limit || error == http::error::header_limit) {
      Send(WebReply::Failure(HttpStatus::kTooLarge, "the request is too large"), false);
    } else if (error != http::error::end_of_stream &&
               error.category() == error_code(http::error::bad_method).category()) {
      Send(WebReply::Failure(HttpStatus::kBadRequest, "the request is not valid HTTP"), false);
    }
  }

  void Send(WebReply reply, bool keepAlive) {
    response_ = {};
    response_.result(reply.status);
    response_.set(http::field::content_type, reply.contentType);
    response_.keep_alive(keepAlive);
    response_.body() = std::move(reply.body);
    response_.prepare_payload();
    stream_.expires_after(kIdleLimit);
    http::async_write(stream_, response_, [self = shared_from_this(), keepAlive](error_code error, size_t) {
      if (error) return;
      keepAlive ? self->ReadRequest() : self->Close();
    });
  }

  // Closing on unread input would reset the connection, and the caller might never see the reply.
  void Close() {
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
  const HttpListener::Handler& handler_;
  boost::beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  http::response<http::string_body> response_;
};

}  // namespace

struct HttpListener::State {
  Handler handler;
  asio::io_context context{1};
  Tcp::acceptor acceptor{context};
  asio::signal_set signals{context, SIGINT, SIGTERM};
  asio::posix::stream_descriptor input{context};
  std::array<char, 64> ignoredInput{};

  void Accept() {
    acceptor.async_accept([this](error_code error, Tcp::socket socket) {
      if (!error) {
        socket.set_option(Tcp::no_delay(true), error);
        std::make_shared<Connection>(std::move(socket), handler)->ReadRequest();
      }
      Accept();
    });
  }

  void WatchInput() {
    input.async_read_some(asio::buffer(ignoredInput),
                          [this](error_code error, size_t) { error ? context.stop() : WatchInput(); });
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

void HttpListener::StopWhenInputCloses() {
  state_->input.assign(dup(STDIN_FILENO));
  state_->WatchInput();
}

void HttpListener::Run(Handler handler) {
  state_->handler = std::move(handler);
  state_->signals.async_wait([this](error_code, int) { state_->context.stop(); });
  state_->Accept();
  state_->context.run();
}

void HttpListener::Stop() { state_->context.stop(); }
