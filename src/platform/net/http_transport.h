#pragma once

#include <atomic>

#include "platform/net/http_client.h"

// One request as the main thread and the network thread share it.
class HttpTransfer {
 public:
  explicit HttpTransfer(HttpRequest request) : request(std::move(request)) {}

  const HttpRequest request;
  HttpResponse response;  // belongs to the network thread until `finished`
  std::atomic<bool> finished{false};
  std::atomic<bool> cancelled{false};
  std::atomic<float> progress{0};
};

// The network thread. It runs all transfers side by side and keeps connections open between them.
class HttpTransport {
 public:
  HttpTransport();
  ~HttpTransport();  // abandons what is under way

  void Start(std::shared_ptr<HttpTransfer> transfer);

 private:
  struct State;
  std::unique_ptr<State> state_;
};
