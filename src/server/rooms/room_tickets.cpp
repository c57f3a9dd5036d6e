#include "server/rooms/room_tickets.h"

#include <sodium.h>

namespace {

int64_t WallClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

RoomTickets::RoomTickets(std::function<int64_t()> nowMs) : now_(nowMs ? std::move(nowMs) : WallClockMs) {
  if (sodium_init() < 0) throw Error("The random source is not available");
}

std::string RoomTickets::Issue(const std::string& playerId, const std::string& scope) {
  unsigned char bytes[16];
  randombytes_buf(bytes, sizeof bytes);
  char hex[2 * sizeof bytes + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  const int64_t now = now_();
  std::lock_guard lock(mutex_);
  List<std::string> expired;
  for (const auto& [key, pass] : passes_) {
    if (pass.expiresAt <= now) expired.Add(key);
  }
  for (const std::string& key : expired) passes_.Remove(key);
  passes_.Set(hex, {playerId, scope, now + kLifetimeMs});
  return hex;
}

std::string RoomTickets::Holder(const std::string& ticket) {
  Pass held;
  {
    std::lock_guard lock(mutex_);
    const Pass* pass = passes_.Find(ticket);
    if (!pass || pass->expiresAt <= now_()) return "";
    held = *pass;
  }
  if (standing_ && !standing_(held.playerId, held.scope)) return "";
  return held.playerId;
}

std::string RoomTickets::Scope(const std::string& ticket) {
  std::lock_guard lock(mutex_);
  const Pass* pass = passes_.Find(ticket);
  if (!pass || pass->expiresAt <= now_()) return "";
  return pass->scope;
}

std::shared_ptr<void> RoomTickets::Open(const std::string& ticket) {
  std::shared_ptr<std::atomic<int>> connections;
  {
    std::lock_guard lock(mutex_);
    const Pass* pass = passes_.Find(ticket);
    if (!pass || pass->expiresAt <= now_()) return nullptr;
    connections = pass->connections;
  }
  if (connections->fetch_add(1) >= kMostConnections) {
    connections->fetch_sub(1);
    return nullptr;
  }
  return {connections.get(), [connections](void*) { connections->fetch_sub(1); }};
}
