#pragma once

#include <mutex>
#include <thread>

#include "base/base.h"

// A web server on a free loopback port that answers each path as it was told to, and any other with 404.
class FakeWebServer {
 public:
  FakeWebServer();
  ~FakeWebServer();

  std::string Url(std::string_view path = "/") const;

  void Serve(const std::string& path, const std::string& body, int status = 200);
  // Sends exactly these bytes and hangs up; with none it keeps the connection open and says nothing.
  void ServeRaw(const std::string& path, const std::string& bytes);

  List<std::string> TakePaths();  // asked for since the last call, without their queries
  std::string LastRequest();      // head and body

 private:
  void Answer(int connection);

  int listener_;
  int port_ = 0;
  std::mutex mutex_;
  Map<std::string, std::string> answers_;
  List<std::string> paths_;
  std::string lastRequest_;
  List<int> silentConnections_;
  std::thread thread_;
};
