#pragma once

#include "server/http/web_messages.h"

// HTTP/1.1 on the loopback interface, on one thread that reads and writes the sockets: a handler is called there and
// answers there, at once or once work elsewhere is done (`Offload`, or threads of the handler's own, which `Post` the
// answer back). It keeps fewer connections open than the process may have files, and when it must make room it closes
// the ones that have waited longest for a request, then those whose answer has not been taken for a while. An answer
// that is not taken within a bounded time is dropped with its connection.
class HttpListener {
 public:
  using Respond = std::function<void(WebReply)>;             // once, on the listener's thread
  using Handler = std::function<void(WebRequest, Respond)>;  // on the listener's thread
  using SimpleHandler = std::function<WebReply(const WebRequest&)>;

  static constexpr size_t kLargestBody = size_t{4} << 20;

  explicit HttpListener(int port);  // 0 for a free one; throws IoError
  ~HttpListener();

  std::string Address() const;
  size_t Capacity() const;  // connections open at once

  // The standard input, which a parent holds open for as long as it lives. Each whole line that the parent writes goes
  // to `hear`, on the listener's thread.
  void StopWhenInputCloses(std::function<void(const std::string& line)> hear = {});
  void Run(Handler handler);  // until that happens, or SIGINT, SIGTERM or Stop
  void Run(SimpleHandler handler);
  void Stop();  // from any thread

  // Runs `work` on the listener's thread, between two requests. From any thread.
  void Post(std::function<void()> work);

  // Runs `work` on the listener's thread whenever no request, answer or posted work is ready, again and again until it
  // gives false; so a request that comes meanwhile waits for one run of it at most. From the listener's thread, or
  // before `Run`.
  void WhenIdle(std::function<bool()> work);

  // Runs `work` on a worker thread, then `then` on the listener's thread. From the listener's thread.
  void Offload(std::function<void()> work, std::function<void()> then);

 private:
  struct State;
  std::unique_ptr<State> state_;
};
