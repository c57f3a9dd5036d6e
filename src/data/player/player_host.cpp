/*
 * Keeps the one host installed for the process, and throws when Get is called before Install or
 * after its removal.
 */
#include "data/player/player_host.h"

namespace {
PlayerHost* installedPlayerHost = nullptr;
}

std::string CloudResult::ErrNo() const { return failed ? error : reply.GetOr("ErrNo").ToString(); }

void PlayerHost::Install(PlayerHost* host) { installedPlayerHost = host; }

PlayerHost& PlayerHost::Get() {
  if (!installedPlayerHost) throw NullError("no PlayerHost is installed");
  return *installedPlayerHost;
}
