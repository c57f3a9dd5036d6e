#include "server/rooms/kept_matches.h"

#include "base/json.h"

KeptMatches::KeptMatches(const std::string& storePath) : store_(storePath) {}

void KeptMatches::Keep(const std::string& roomId, const std::string& record, const std::string& seeds) {
  std::lock_guard lock(mutex_);
  const auto keepRecord = [&] {
    store_.Run(
        "INSERT INTO live_matches (room_id, record) VALUES (?, ?) ON CONFLICT (room_id) DO UPDATE SET record = "
        "excluded.record",
        roomId, record);
  };
  if (seeds.empty()) return keepRecord();  // one statement, a transaction of its own
  // The seeds and the first record together: a record is never kept without its seeds.
  Database::Transaction transaction(store_);
  store_.Run(
      "INSERT INTO live_match_seeds (room_id, seeds) VALUES (?, ?) ON CONFLICT (room_id) DO UPDATE SET seeds = "
      "excluded.seeds",
      roomId, seeds);
  keepRecord();
  transaction.Commit();
}

void KeptMatches::Forget(const std::string& roomId) {
  std::lock_guard lock(mutex_);
  Database::Transaction transaction(store_);
  store_.Run("DELETE FROM live_matches WHERE room_id = ?", roomId);
  store_.Run("DELETE FROM live_match_seeds WHERE room_id = ?", roomId);
  transaction.Commit();
}

// A record kept apart from its seeds gets them back at its front; one kept whole, as before the seeds had a table of
// their own, reads as it was written.
List<std::pair<std::string, std::string>> KeptMatches::All() {
  std::lock_guard lock(mutex_);
  List<std::pair<std::string, std::string>> kept;
  for (const Dict& row : store_.Query(
           "SELECT m.room_id, m.record, s.seeds FROM live_matches m LEFT JOIN live_match_seeds s USING (room_id) "
           "ORDER BY m.rowid")) {
    std::string record = row["record"].ToString();
    if (row["seeds"].IsText() && record.starts_with('{')) {
      const bool more = record.size() > 2;
      record = "{\"seeds\":" + ToJson(row["seeds"]) + (more ? "," : "") + record.substr(1);
    }
    kept.Add({row["room_id"].ToString(), std::move(record)});
  }
  return kept;
}
