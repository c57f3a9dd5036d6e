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

List<std::string> RoomStanding::NewlyBanned() {
  std::lock_guard lock(mutex_);
  if (looked_ && !store_.ChangedElsewhere()) return {};
  const bool first = !std::exchange(looked_, true);
  if (first) store_.ChangedElsewhere();  // from here on, a write of another connection is news
  List<std::string> newly;
  std::set<std::string> now;
  for (const Dict& row : store_.Query(R"(
        SELECT players.id FROM players JOIN accounts ON accounts.id = players.account_id WHERE accounts.banned)")) {
    const std::string id = row["id"].ToString();
    if (!first && !banned_.contains(id)) newly.Add(id);
    now.insert(id);
  }
  banned_ = std::move(now);
  return newly;
}
