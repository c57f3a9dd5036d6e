/*
 * Keeps short-lived passes in memory, each under a random ticket, and counts the connections that
 * hold them. Only Issue sweeps out what has expired, so each reader compares the expiry itself and
 * treats a stale pass as a missing one. The maps need the mutex; the counters are shared and
 * atomic, so a connection gives its place back without it.
 */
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

std::string RoomTickets::Issue(const std::string& playerId, const std::string& scope, const std::string& login) {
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
  // A player of a login who asks again and again holds the latest few passes, never any number of them.
  if (!login.empty()) {
    List<std::pair<int64_t, std::string>> held;
    for (const auto& [key, pass] : passes_) {
      if (pass.playerId == playerId && !pass.login.empty()) held.Add({pass.issued, key});
    }
    held.Sort();
    // Lowest issue number first. With 8 held only i = 0 passes the test (0 + 8 <= 8), so one goes
    // and the new pass makes 8 again; with 7 none goes.
    for (int i = 0; i + kMostPasses <= held.Count(); ++i) passes_.Remove(held[i].second);
  }
  passes_.Set(hex, {playerId, scope, login, now + kLifetimeMs, ++issued_});
  return hex;
}

std::string RoomTickets::Holder(const std::string& ticket) {
  Pass held;
  {
    std::lock_guard lock(mutex_);
    const Pass* pass = passes_.Find(ticket);
    if (!pass || pass->expiresAt <= now_()) return "";
    // Copied because the pointer is good only under the lock, and the standing is asked after its
    // release, so a slow answer holds up no other ticket.
    held = *pass;
  }
  if (standing_ && !standing_(held.playerId, held.scope, held.login)) return "";
  return held.playerId;
}

std::string RoomTickets::Scope(const std::string& ticket) {
  std::lock_guard lock(mutex_);
  const Pass* pass = passes_.Find(ticket);
  if (!pass || pass->expiresAt <= now_()) return "";
  return pass->scope;
}

std::string RoomTickets::Login(const std::string& ticket) {
  std::lock_guard lock(mutex_);
  const Pass* pass = passes_.Find(ticket);
  if (!pass || pass->expiresAt <= now_()) return "";
  return pass->login;
}

std::shared_ptr<void> RoomTickets::Open(const std::string& ticket) {
  Count connections;
  Count seats;
  {
    std::lock_guard lock(mutex_);
    const Pass* pass = passes_.Find(ticket);
    if (!pass || pass->expiresAt <= now_()) return nullptr;
    connections = pass->connections;
    if (!pass->login.empty()) {
      // A player's count goes once no connection holds a seat of theirs.
      Count& ofPlayer = seats_.GetOrAdd(pass->playerId);
      if (!ofPlayer) ofPlayer = std::make_shared<std::atomic<int>>(0);
      // This copy must come before the sweep: it lifts the use count to 2, so the player's own
      // fresh zero is not swept as unused.
      seats = ofPlayer;
      List<std::string> unused;
      for (const auto& [player, count] : seats_) {
        if (count.use_count() == 1 && *count == 0) unused.Add(player);
      }
      for (const std::string& player : unused) seats_.Remove(player);
    }
  }
  // fetch_add gives the value before the addition: the eighth connection sees 7 and stays, the
  // ninth sees 8 and is undone.
  if (connections->fetch_add(1) >= kMostConnections) {
    connections->fetch_sub(1);
    return nullptr;
  }
  if (seats && seats->fetch_add(1) >= kMostSeats) {
    seats->fetch_sub(1);
    connections->fetch_sub(1);
    return nullptr;
  }
  // The deleter owns both counters, so it still works after the pass has left the map.
  return {connections.get(), [connections, seats](void*) {
            connections->fetch_sub(1);
            if (seats) seats->fetch_sub(1);
          }};
}
