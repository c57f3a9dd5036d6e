/*
 * Keeps one process-wide host pointer, which Install replaces and Get dereferences, throwing
 * NullError while it is null.
 */
#include "data/client/server_client_host.h"

namespace {
ServerClientHost* installedClientHost = nullptr;
}

void ServerClientHost::Install(ServerClientHost* host) { installedClientHost = host; }

ServerClientHost& ServerClientHost::Get() {
  if (!installedClientHost) throw NullError("no ServerClientHost is installed");
  return *installedClientHost;
}
