#pragma once

#include "platform/device/child_process.h"

// vorendal-server as a child on a loopback port. It ends with this object, and with the game however that ends.
class LocalServer {
 public:
  struct Options {
    std::string dataFolder;
    std::string contentFolder;  // empty for the game's own
    int port = 0;               // 0 for a free one
    std::string errorLog;       // where its standard error goes; empty for this program's own
    int bots = 0;               // the other players it seats
    int64_t pvpBotAfterMs = 0;  // how long a player waits alone for a duel before a bot takes it; 0 for the default
    int64_t pvpAcceptMs = 0;    // how long the players of a proposed duel have to accept it; 0 for the default
    std::string clock;          // for a test: the universal time at which its clock starts; empty for the real one
  };

  explicit LocalServer(const Options& options);  // throws IoError when it does not come up

  const std::string& Address() const { return address_; }
  int Port() const;
  // Until the players it seats have played their day, between the calls that it answers meanwhile. False when that
  // takes longer.
  bool WaitForTheBotsDay(double seconds);
  // For a server started with a test clock: moves that clock to this universal time, from where it runs on.
  void SetClock(const std::string& utc) { process_.WriteLine("clock " + utc); }
  void Kill() { process_.Kill(); }
  int ProcessId() const { return process_.Id(); }

 private:
  ChildProcess process_;
  std::string address_;
};
