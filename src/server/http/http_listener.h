#pragma once

#include "server/http/web_messages.h"

// HTTP/1.1 on the loopback interface. Any number of connections, but one thread: requests are handled one by one.
class HttpListener {
 public:
  using Handler = std::function<WebReply(const WebRequest&)>;

  static constexpr size_t kLargestBody = size_t{4} << 20;

  explicit HttpListener(int port);  // 0 for a free one; throws IoError
  ~HttpListener();

  std::string Address() const;

  void StopWhenInputCloses();  // the standard input, which a parent holds open for as long as it lives
  void Run(Handler handler);   // until that happens, or SIGINT, SIGTERM or Stop
  void Stop();                 // from any thread

 private:
  struct State;
  std::unique_ptr<State> state_;
};
