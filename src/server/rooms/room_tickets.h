#pragma once

#include <mutex>

#include "base/base.h"

// The short-lived passes into the room server. The backend gives a player one with the server's address; a room lets
// in only a player who shows a pass made out to them that has not expired. Any thread.
class RoomTickets {  // [no-reflect]
 public:
  static constexpr int64_t kLifetimeMs = 5 * 60 * 1000;

  explicit RoomTickets(std::function<int64_t()> nowMs = {});

  // `scope` names what else the backend vouches for with the pass, such as the guild the player belongs to.
  std::string Issue(const std::string& playerId, const std::string& scope = {});
  // The player the ticket was made out to, while it is valid and the player's standing allows it; empty otherwise.
  std::string Holder(const std::string& ticket);
  std::string Scope(const std::string& ticket);  // empty for a pass that is not valid

  // A connection that joins with the pass holds one of its uses for as long as it keeps what this gives; none when
  // the pass is not valid or already holds kMostConnections.
  static constexpr int kMostConnections = 8;
  std::shared_ptr<void> Open(const std::string& ticket);

  // Whether the player's standing still allows a pass of that scope, asked each time a pass is used: a banned player's
  // passes are worth nothing, and one who has left a guild holds none of its rooms. Set before the rooms open.
  using Standing = std::function<bool(const std::string& playerId, const std::string& scope)>;
  void SetStanding(Standing standing) { standing_ = std::move(standing); }
  // The standing alone, for a seat taken back by its session, which shows no pass.
  bool Allows(const std::string& playerId, const std::string& scope) const {
    return !standing_ || standing_(playerId, scope);
  }

 private:
  struct Pass {
    std::string playerId;
    std::string scope;
    int64_t expiresAt = 0;
    std::shared_ptr<std::atomic<int>> connections = std::make_shared<std::atomic<int>>(0);
  };

  std::function<int64_t()> now_;
  Standing standing_;
  std::mutex mutex_;
  Map<std::string, Pass> passes_;
};
