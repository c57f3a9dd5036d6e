#pragma once

#include "base/base.h"

enum class ServerType { Local, Dev, QA, Live, Custom };

// Which server the game talks to. No address is built in: Local is the game's own child server.
struct ServerSettings {
  ServerType type = ServerType::Local;
  std::string address;            // "http://host:port", for every type but Local
  std::string secondLiveAddress;  // takes the versions with an even minor number; empty for one live server
  std::string appVersion;         // empty for this build's
  int localBots = 40;             // the other players that a Local server seats, so that one alone meets others
  // The server at `address` is the game's own, run apart on the game's folder: a login made there is kept as the
  // Local server's, for the next start of the game on that folder.
  bool ownServerRunApart = false;

  // For the argument of --server, which is empty when none was given.
  static ServerSettings ForAddress(const std::string& address, bool ownServerRunApart = false);

  std::string AppVersion() const;
};
