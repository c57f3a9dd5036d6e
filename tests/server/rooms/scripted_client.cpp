/*
 * Runs a websocket connection on a background thread and hands what arrives to the test's thread.
 * A chain of asynchronous reads puts each frame into a queue, and the end of the connection into a
 * close code, both under one mutex. Next takes frames off that queue and brings the room's state
 * and IDs up to date; Until, Message and Closed are loops over it, so state moves only as frames
 * are taken. Sends go the other way: they are posted to the thread and block until written or
 * given up.
 */
#include "server/rooms/scripted_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "base/json.h"
#include "core/rooms/room_protocol.h"
#include "core/rooms/room_schema.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using Tcp = asio::ip::tcp;

}  // namespace

// The socket is only ever touched on the reader's thread: a websocket answers pings and closes while it reads, so a
// write from the test's thread at the same time would share its buffers. Sends are posted there and waited for.
struct ScriptedClient::Impl {
  asio::io_context io;
  // Keeps io.run() going after the read chain ends; without it a later SendFrame would wait for a
  // handler that nobody runs.
  asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
  websocket::stream<Tcp::socket> socket{io};
  beast::flat_buffer buffer;
  std::thread reader;
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<std::string> frames;
  std::optional<int> closeCode;
  std::atomic<bool> reading = true;

  void ReadNext() {
    socket.async_read(buffer, [this](boost::system::error_code error, size_t) {
      std::lock_guard lock(mutex);
      if (error) {
        // A close handshake gives the server's own code; any other failure, such as a reset
        // socket, counts as 1006, the websocket code for an abnormal closure.
        closeCode = error == websocket::error::closed ? RoomProtocol::FromWire(socket.reason().code) : 1006;
        arrived.notify_all();
        return;
      }
      frames.push_back(beast::buffers_to_string(buffer.data()));
      // async_read appends to the buffer, so a frame left here would come back as the start of the
      // next one.
      buffer.consume(buffer.size());
      arrived.notify_all();
      // Starting a read under the lock is fine: asio never runs the handler inside the call that
      // starts it.
      if (reading) ReadNext();
    });
  }
};

ScriptedClient::ScriptedClient(const std::string& address) : impl_(std::make_unique<Impl>()) {
  // "localhost:8080" splits at the last colon into the host "localhost" and the port "8080".
  const size_t colon = address.rfind(':');
  Tcp::resolver resolver(impl_->io);
  asio::connect(impl_->socket.next_layer(), resolver.resolve(address.substr(0, colon), address.substr(colon + 1)));
  impl_->socket.handshake(address, "/");
  impl_->socket.text(true);
  impl_->ReadNext();
  impl_->reader = std::thread([impl = impl_.get()] { impl->io.run(); });
}

ScriptedClient::~ScriptedClient() { Drop(); }

void ScriptedClient::Drop() {
  // Already dropped: a destructor after an explicit Drop has nothing left to do.
  if (!impl_->reader.joinable()) return;
  asio::post(impl_->io, [impl = impl_.get()] {
    boost::system::error_code ignored;
    impl->socket.next_layer().shutdown(Tcp::socket::shutdown_both, ignored);
    impl->socket.next_layer().close(ignored);
  });
  // With the guard gone, run() returns once the posted close and the cancelled read have finished,
  // and join can end.
  impl_->work.reset();
  impl_->reader.join();
}

// The read already under way still delivers one frame. After it no read is pending, so a close by
// the server goes unnoticed too.
void ScriptedClient::StopReading() { impl_->reading = false; }

void ScriptedClient::SendFrame(const std::string& text) {
  if (!impl_->reader.joinable()) return;
  std::promise<void> sent;
  std::future<void> done = sent.get_future();
  auto frame = std::make_shared<std::string>(text);
  // `sent` can be captured by reference because this call does not return before it is set.
  asio::post(impl_->io, [impl = impl_.get(), frame, &sent] {
    {
      std::lock_guard lock(impl->mutex);
      if (impl->closeCode) return sent.set_value();
    }
    impl->socket.async_write(asio::buffer(*frame),
                             [frame, &sent](boost::system::error_code, size_t) { sent.set_value(); });
  });
  done.wait();
}

void ScriptedClient::Join(const std::string& name, const Dict& options, const std::string& how) {
  SendFrame(ToJson(Value(Dict{{"join", name}, {"how", how}, {"options", Value(options)}})));
}

void ScriptedClient::Reconnect(const std::string& room, const std::string& session) {
  SendFrame(ToJson(Value(Dict{{"reconnect", room}, {"session", session}})));
}

void ScriptedClient::Send(const std::string& type, const Value& body) {
  SendFrame(ToJson(Value(Dict{{"send", type}, {"body", body}})));
}

std::optional<Value> ScriptedClient::Next(double seconds) {
  std::unique_lock lock(impl_->mutex);
  const bool ready = impl_->arrived.wait_for(lock, std::chrono::duration<double>(seconds),
                                             [&] { return !impl_->frames.empty() || impl_->closeCode; });
  // Frames queued before a close are still given out; the close shows only once the queue is
  // empty.
  if (!ready || impl_->frames.empty()) return std::nullopt;
  const Value frame = ParseJson(impl_->frames.front());
  lastText = std::move(impl_->frames.front());
  impl_->frames.pop_front();
  lock.unlock();
  if (frame.Contains("joined")) {
    state = frame.Get("state");
    roomId = frame.Get("joined").ToString();
    sessionId = frame.Get("session").ToString();
  } else if (frame.Contains("patch")) {
    for (const Value& change : frame.Get("patch").AsList()) RoomSchema::Lay(state, change);
  }
  return frame;
}

// The time covers the whole search: with 5 seconds, a rejected frame after 2 leaves 3. Rejected
// frames are gone from the queue.
std::optional<Value> ScriptedClient::Until(const std::function<bool(const Value&)>& wanted, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
    const std::optional<Value> frame = Next(left);
    if (!frame) return std::nullopt;
    if (wanted(*frame)) return frame;
  }
  return std::nullopt;
}

std::optional<Value> ScriptedClient::Message(const std::string& type, double seconds) {
  const auto frame = Until([&](const Value& each) { return each.Get("message").ToString() == type; }, seconds);
  if (!frame) return std::nullopt;
  return frame->Get("body");
}

std::optional<int> ScriptedClient::Closed(double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    {
      std::lock_guard lock(impl_->mutex);
      if (impl_->closeCode && impl_->frames.empty()) return impl_->closeCode;
    }
    // Takes and discards a waiting frame, or waits briefly for one, so the code is returned only
    // after every earlier frame has reached `state`.
    Next(0.05);
  }
  return std::nullopt;
}
