#include "platform/net/web_socket.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <thread>

#include "platform/scene/engine.h"
#include "testing.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using Tcp = asio::ip::tcp;

// One connection on the loopback: every text it hears, and whether the other side ended it with a close.
class ListeningPeer {
 public:
  ListeningPeer() : acceptor_(io_, Tcp::endpoint(asio::ip::address_v4::loopback(), 0)) {
    thread_ = std::thread([this] {
      Tcp::socket socket(io_);
      acceptor_.accept(socket);
      beast::websocket::stream<Tcp::socket> stream(std::move(socket));
      stream.accept();
      while (true) {
        beast::flat_buffer buffer;
        boost::system::error_code error;
        stream.read(buffer, error);
        if (error) {
          closedWith = error == beast::websocket::error::closed ? stream.reason().code : -1;
          return;
        }
        heard.push_back(beast::buffers_to_string(buffer.data()));
      }
    });
  }
  ~ListeningPeer() { Join(); }

  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  std::string Url() const { return Format("ws://127.0.0.1:{0}/", acceptor_.local_endpoint().port()); }

  std::vector<std::string> heard;
  int closedWith = 0;

 private:
  asio::io_context io_;
  Tcp::acceptor acceptor_;
  std::thread thread_;
};

}  // namespace

// A room's leave is sent and the socket closed as the game ends: both must reach the other side, even though the
// engine, and its network thread, go in the same moment.
TEST(WebSocketTest, TheLastWordAndTheCloseGoOutWhenTheEngineEndsRightAfter) {
  ListeningPeer peer;
  {
    Engine engine;
    const Ref<WebSocket> socket = WebSocket::Open(peer.Url());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!socket->IsOpen() && std::chrono::steady_clock::now() < until) {
      engine.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(socket->IsOpen());
    socket->Send("first");
    socket->Send(R"({"leave":true})");
    socket->Close(1000);
  }
  peer.Join();
  EXPECT_EQ(peer.heard, (std::vector<std::string>{"first", R"({"leave":true})"}));
  EXPECT_EQ(peer.closedWith, 1000);
}
