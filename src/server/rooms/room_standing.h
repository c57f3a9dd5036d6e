#pragma once

#include <mutex>
#include <set>

#include "server/store/database.h"

// Where a player stands now, as the store says: whether they are banned, and the guild they belong to. The rooms ask
// it when a ticket is used, so that a pass is worth what its holder's standing is at that moment, not at its issue.
// It reads the store through a connection of its own, so any thread may ask.
class RoomStanding {  // [no-reflect]
 public:
  explicit RoomStanding(const std::string& storePath);

  // Not banned, and a member of the guild `scope` when it names one. With a `login`, the token hash of the session
  // that a pass was issued under, the player must be found and that session must still be theirs: not ended, not
  // pushed out by a login elsewhere. Without one, an id that is no account's is the server's own player, whose passes
  // only the server makes.
  bool InGoodStanding(const std::string& playerId, const std::string& scope = {}, const std::string& login = {});
  // What changed since it was last asked: the players banned, and the sessions (token hashes) that ended or were
  // pushed out by a login elsewhere. None at the first time, which only notes how things stand. It reads the store
  // only after another connection has written to it.
  struct News {  // [no-reflect]
    List<std::string> banned;
    List<std::string> endedLogins;
  };
  News Look();

 private:
  std::mutex mutex_;
  Database store_;
  bool looked_ = false;
  std::set<std::string> banned_;
  std::set<std::string> logins_;      // the sessions open at the last look
  std::set<std::string> superseded_;  // and those pushed out by then
};
