/*
 * Answers HTTP requests on the loopback from one background thread, a connection at a time, with
 * replies stored by path. The test's thread and the server's share the answers, the paths heard
 * and the last request, which a single mutex guards. A request is recorded before its answer is
 * sent, so a client that has its answer finds the request already there.
 */
#include "platform/net/fake_web_server.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::string Reply(int status, const std::string& body) {
  return Format("HTTP/1.1 {0} X\r\nConnection: close\r\nContent-Length: {1}\r\n\r\n", status, body.size()) + body;
}

// The body starts 4 bytes after the head's end and is 0 long without a Content-Length. With the
// head's end at 50 and a length of 7, the request is whole from 50 + 4 + 7 = 61 bytes on.
bool IsWhole(const std::string& request) {
  const size_t headEnd = request.find("\r\n\r\n");
  if (headEnd == request.npos) return false;
  const auto length = Pattern("Content-Length: (\\d+)").Find(request.substr(0, headEnd));
  return request.size() >= headEnd + 4 + (length ? Text::ParseInt(length->groups[1]) : 0);
}

}  // namespace

FakeWebServer::FakeWebServer() : listener_(socket(AF_INET, SOCK_STREAM, 0)) {
  // The port stays 0 here, so the system picks a free one at bind and getsockname writes it back
  // into this address.
  sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
  socklen_t size = sizeof address;
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  if (bind(listener_, generic, size) || listen(listener_, 16) || getsockname(listener_, generic, &size)) {
    throw IoError("The fake web server cannot listen");
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] {
    for (int connection; (connection = accept(listener_, nullptr, nullptr)) >= 0;) Answer(connection);
  });
}

FakeWebServer::~FakeWebServer() {
  // Shutting the listener down makes the waiting accept fail, which ends the thread's loop. The
  // silent connections are walked without the lock, so the join must come first.
  shutdown(listener_, SHUT_RDWR);
  thread_.join();
  close(listener_);
  for (const int connection : silentConnections_) close(connection);
}

std::string FakeWebServer::Url(std::string_view path) const { return Format("http://127.0.0.1:{0}{1}", port_, path); }

void FakeWebServer::Serve(const std::string& path, const std::string& body, int status) {
  ServeRaw(path, Reply(status, body));
}

void FakeWebServer::ServeRaw(const std::string& path, const std::string& bytes) {
  const std::lock_guard lock(mutex_);
  answers_.Set(path, bytes);
}

List<std::string> FakeWebServer::TakePaths() {
  const std::lock_guard lock(mutex_);
  return std::exchange(paths_, {});
}

std::string FakeWebServer::LastRequest() {
  const std::lock_guard lock(mutex_);
  return lastRequest_;
}

void FakeWebServer::Answer(int connection) {
  std::string request;
  while (!IsWhole(request)) {
    char buffer[4096];
    const ssize_t count = read(connection, buffer, sizeof buffer);
    if (count <= 0) {
      close(connection);
      return;
    }
    request.append(buffer, count);
  }
  const std::lock_guard lock(mutex_);
  lastRequest_ = request;
  // "GET /a?b=1 HTTP/1.1" splits at spaces and question marks, so token 1 is "/a".
  paths_.Add(Text::Tokens(request, " ?")[1]);
  const std::string answer = answers_.GetOr(paths_.Last(), Reply(404, "missing"));
  if (answer.empty()) return silentConnections_.Add(connection);
  // Without MSG_NOSIGNAL, a client that has hung up could end the whole test process with SIGPIPE.
  send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
  close(connection);
}
