#include "server/rooms/room_standing.h"

RoomStanding::RoomStanding(const std::string& storePath) : store_(storePath) {}

bool RoomStanding::InGoodStanding(const std::string& playerId, const std::string& scope, const std::string& login) {
  std::lock_guard lock(mutex_);
  const auto row = store_.QueryOne(R"(
      SELECT accounts.banned,
             (SELECT guild_id FROM guild_members WHERE player_id = players.id AND NOT pending) AS guild,
             EXISTS (SELECT 1 FROM sessions
                     WHERE token_hash = ? AND account_id = accounts.id AND NOT superseded) AS logged_in
      FROM players JOIN accounts ON accounts.id = players.account_id WHERE players.id = ?)",
                                   login, playerId);
  if (!row) return login.empty();
  if ((*row)["banned"].As<int64_t>() != 0) return false;
  if (!login.empty() && (*row)["logged_in"].As<int64_t>() == 0) return false;
  return scope.empty() || (*row)["guild"].ToString() == scope;
}

RoomStanding::News RoomStanding::Look() {
  std::lock_guard lock(mutex_);
  if (looked_ && !store_.ChangedElsewhere()) return {};
  const bool first = !std::exchange(looked_, true);
  if (first) store_.ChangedElsewhere();  // from here on, a write of another connection is news
  News news;
  std::set<std::string> banned;
  for (const Dict& row : store_.Query(R"(
        SELECT players.id FROM players JOIN accounts ON accounts.id = players.account_id WHERE accounts.banned)")) {
    const std::string id = row["id"].ToString();
    if (!first && !banned_.contains(id)) news.banned.Add(id);
    banned.insert(id);
  }
  banned_ = std::move(banned);
  // A session ended when it was open at the last look and is not now, or when it was pushed out since: also one
  // that opened after the last look. It ends as its passes do (InGoodStanding): pushed out, or gone from the store; a
  // token that a renewal replaced runs out by itself, and its seats stay.
  std::set<std::string> logins, superseded;
  for (const Dict& row : store_.Query("SELECT token_hash, superseded AS over FROM sessions")) {
    const std::string login = row["token_hash"].ToString();
    if (row["over"].As<int64_t>() == 0) {
      logins.insert(login);
    } else {
      superseded.insert(login);
      if (!first && !superseded_.contains(login) && !logins_.contains(login)) news.endedLogins.Add(login);
    }
  }
  for (const std::string& login : logins_) {
    if (!logins.contains(login)) news.endedLogins.Add(login);
  }
  logins_ = std::move(logins);
  superseded_ = std::move(superseded);
  return news;
}
