#include "server/rooms/kept_matches.h"

KeptMatches::KeptMatches(const std::string& storePath) : store_(storePath) {}

void KeptMatches::Keep(const std::string& roomId, const std::string& record) {
  std::lock_guard lock(mutex_);
  store_.Run(
      "INSERT INTO live_matches (room_id, record) VALUES (?, ?) ON CONFLICT (room_id) DO UPDATE SET record = "
      "excluded.record",
      roomId, record);
}

void KeptMatches::Forget(const std::string& roomId) {
  std::lock_guard lock(mutex_);
  store_.Run("DELETE FROM live_matches WHERE room_id = ?", roomId);
}

List<std::pair<std::string, std::string>> KeptMatches::All() {
  std::lock_guard lock(mutex_);
  List<std::pair<std::string, std::string>> kept;
  for (const Dict& row : store_.Query("SELECT room_id, record FROM live_matches ORDER BY rowid")) {
    kept.Add({row["room_id"].ToString(), row["record"].ToString()});
  }
  return kept;
}
