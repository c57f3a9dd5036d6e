#pragma once

#include <mutex>

#include "base/base.h"

// The short-lived passes into the room server. The backend gives a player one with the server's address; a room lets
// in only a player who shows a pass made out to them that has not expired. Any thread.
class RoomTickets {  // [no-reflect]
 public:
  static constexpr int64_t kLifetimeMs = 5 * 60 * 1000;

  explicit RoomTickets(std::function<int64_t()> nowMs = {});

  // `scope` names what else the backend vouches for with the pass, such as the guild the player belongs to. `login`
  // is the token hash of the session that asked for it: the pass dies with that session. A pass without one is the
  // server's own, for its own players.
  std::string Issue(const std::string& playerId, const std::string& scope = {}, const std::string& login = {});
  // The player the ticket was made out to, while it is valid and the player's standing allows it; empty otherwise.
  std::string Holder(const std::string& ticket);
  std::string Scope(const std::string& ticket);  // empty for a pass that is not valid
  std::string Login(const std::string& ticket);  // the same

  // A player of a login holds this many passes at most: a new one voids the oldest.
  static constexpr int kMostPasses = 8;
  // A connection that joins with the pass holds one of its uses for as long as it keeps what this gives, and one of
  // its player's seats, which a player of a login holds kMostSeats of at most, whatever their passes; none when the
  // pass is not valid, already holds kMostConnections, or its player holds as many seats as they may.
  static constexpr int kMostConnections = 8;
  static constexpr int kMostSeats = 16;
  std::shared_ptr<void> Open(const std::string& ticket);

  // Whether the player's standing still allows a pass of that scope and login, asked each time a pass is used: a
  // banned player's passes are worth nothing, nor is that of a session that has ended or of a player who is not
  // found, and one who has left a guild holds none of its rooms. Set before the rooms open.
  using Standing = std::function<bool(const std::string& playerId, const std::string& scope, const std::string& login)>;
  void SetStanding(Standing standing) { standing_ = std::move(standing); }
  // The standing alone, for a seat taken back by its session, which shows no pass.
  bool Allows(const std::string& playerId, const std::string& scope, const std::string& login) const {
    return !standing_ || standing_(playerId, scope, login);
  }

 private:
  using Count = std::shared_ptr<std::atomic<int>>;
  struct Pass {
    std::string playerId;
    std::string scope;
    std::string login;
    int64_t expiresAt = 0;
    int64_t issued = 0;  // its place among the passes ever issued
    Count connections = std::make_shared<std::atomic<int>>(0);
  };

  std::function<int64_t()> now_;
  Standing standing_;
  std::mutex mutex_;
  Map<std::string, Pass> passes_;
  int64_t issued_ = 0;
  Map<std::string, Count> seats_;  // by player of a login: the connections that their passes hold
};
