#include "server/rooms/kept_matches.h"

#include "base/json.h"

namespace {

// The rooms' file has scripts of its own, as the backend's store has: appended, never changed.
constexpr Sql kScripts[] = {
    R"(
CREATE TABLE live_matches (              -- a live match being played, as its room keeps it, for a server that restarts
  room_id TEXT PRIMARY KEY,
  record TEXT NOT NULL                   -- the players' sessions and the actions taken, as JSON
);
CREATE TABLE live_match_seeds (          -- a live match's seeds, written once
  room_id TEXT PRIMARY KEY,
  seeds TEXT NOT NULL                    -- the seeds' JSON as the room was given it
);
CREATE TABLE match_verdicts (            -- a match that ended, until the backend has written its verdict
  room_id TEXT PRIMARY KEY,
  verdict TEXT NOT NULL                  -- winner, loser, how it ended and what it counts towards, as JSON
);
)",
};

constexpr int64_t kFirstRetryMs = 20;

}  // namespace

KeptMatches::KeptMatches(const std::string& storePath) : store_(storePath), checkpoints_(storePath) {
  store_.Migrate(kScripts);
  store_.Query("PRAGMA wal_autocheckpoint = 0");  // the checkpoint thread's work, which waits for the disk
  writer_ = std::thread([this] { Write(); });
  checkpointer_ = std::thread([this] { Checkpoint(); });
}

KeptMatches::~KeptMatches() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    closed_ = true;
  }
  wake_.notify_all();
  checkpointWake_.notify_all();
  writer_.join();
  checkpointer_.join();
}

// Once a second, what the log holds goes into the file, beside the writer's turns: a passive checkpoint waits for
// no writer, and no writer waits for it.
void KeptMatches::Checkpoint() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      if (checkpointWake_.wait_for(lock, std::chrono::seconds(1), [&] { return stopping_; })) return;
    }
    // A turn of the writer that has not ended is told while it lasts, before any stop.
    if (const double since = writingSince_; since > 0 && Clock::MonotonicSeconds() - since > 0.5)
      Log::Warning("A write of the live matches has lasted {0:F0} ms", (Clock::MonotonicSeconds() - since) * 1000);
    try {
      checkpoints_.Query("PRAGMA wal_checkpoint(PASSIVE)");
    } catch (const std::exception& error) {
      Log::Warning("The live matches' log could not be carried into their file: {0}", error.what());
    }
  }
}

void KeptMatches::Keep(const std::string& roomId, const std::string& record, const std::string& seeds,
                       std::function<void()> written) {
  Hand({.kind = Work::Kind::Keep, .roomId = roomId, .text = record, .seeds = seeds, .written = std::move(written)});
}

void KeptMatches::Conclude(const std::string& roomId, const std::string& verdict, std::function<void()> written) {
  Hand({.kind = Work::Kind::Conclude, .roomId = roomId, .text = verdict, .written = std::move(written)});
}

void KeptMatches::Recorded(const std::string& roomId) { Hand({.kind = Work::Kind::Recorded, .roomId = roomId}); }

void KeptMatches::Hand(Work work) {
  {
    std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(work));
    ++handed_;
  }
  wake_.notify_one();
}

void KeptMatches::Flush() {
  std::unique_lock lock(mutex_);
  const int64_t until = handed_;
  done_.wait(lock, [&] { return written_ >= until; });
}

void KeptMatches::Close() {
  Flush();
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  std::lock_guard telling(telling_);  // until a `written` that had begun has ended
}

// Each turn takes everything that waits and writes it in one transaction; a failed one is tried again, the same
// works in the same order, after a wait that grows, before anything handed over later.
void KeptMatches::Write() {
  std::deque<Work> batch;
  int64_t retryMs = kFirstRetryMs;
  int triesAtTheEnd = 0;  // a store that fails to the end does not hold up the server's stop for ever
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      if (batch.empty()) {
        wake_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
        if (waiting_.empty()) return;  // stopping, and all written
        batch.swap(waiting_);
      }
    }
    try {
      const double began = Clock::MonotonicSeconds();
      writingSince_ = began;
      WriteAll(batch);
      writingSince_ = 0;
      // A turn that waited this long left the moves relayed meanwhile unkept: the disk is the one to ask about.
      if (const double took = Clock::MonotonicSeconds() - began; took > 0.2)
        Log::Warning("A write of the live matches took {0:F0} ms", took * 1000);
    } catch (const std::exception& error) {
      writingSince_ = 0;
      Log::Warning("The live matches could not be kept, and are tried again: {0}", error.what());
      std::unique_lock lock(mutex_);
      if (stopping_ && ++triesAtTheEnd > 5) {
        Log::Error("{0} works for the live matches are lost at the rooms' end", batch.size() + waiting_.size());
        return;
      }
      wake_.wait_for(lock, std::chrono::milliseconds(retryMs), [] { return false; });
      retryMs = std::min(retryMs * 2, kLongestRetryMs);
      continue;
    }
    retryMs = kFirstRetryMs;
    // Those who wait for a write are told before a flush sees it done.
    {
      std::lock_guard telling(telling_);
      bool tell = false;
      {
        std::lock_guard lock(mutex_);
        tell = !closed_;
      }
      for (Work& work : batch) {
        if (tell && work.written) work.written();
      }
    }
    {
      std::lock_guard lock(mutex_);
      written_ += static_cast<int64_t>(batch.size());
    }
    batch.clear();
    done_.notify_all();
  }
}

void KeptMatches::WriteAll(std::deque<Work>& batch) {
  // Of a room's records in one turn only the last is written: it holds all that the earlier ones did.
  Map<std::string, size_t> lastKeep;
  for (size_t i = 0; i < batch.size(); ++i) {
    if (batch[i].kind == Work::Kind::Keep) lastKeep.Set(batch[i].roomId, i);
  }
  Database::Transaction transaction(store_);
  for (size_t i = 0; i < batch.size(); ++i) {
    const Work& work = batch[i];
    switch (work.kind) {
      case Work::Kind::Keep:
        if (!work.seeds.empty()) {
          store_.Run(
              "INSERT INTO live_match_seeds (room_id, seeds) VALUES (?, ?) ON CONFLICT (room_id) DO UPDATE SET "
              "seeds = excluded.seeds",
              work.roomId, work.seeds);
        }
        if (lastKeep[work.roomId] == i) {
          store_.Run(
              "INSERT INTO live_matches (room_id, record) VALUES (?, ?) ON CONFLICT (room_id) DO UPDATE SET record = "
              "excluded.record",
              work.roomId, work.text);
        }
        break;
      case Work::Kind::Conclude:
        store_.Run("DELETE FROM live_matches WHERE room_id = ?", work.roomId);
        store_.Run("DELETE FROM live_match_seeds WHERE room_id = ?", work.roomId);
        if (!work.text.empty()) {
          store_.Run(
              "INSERT INTO match_verdicts (room_id, verdict) VALUES (?, ?) ON CONFLICT (room_id) DO UPDATE SET "
              "verdict = excluded.verdict",
              work.roomId, work.text);
        }
        break;
      case Work::Kind::Recorded: store_.Run("DELETE FROM match_verdicts WHERE room_id = ?", work.roomId); break;
    }
  }
  transaction.Commit();
}

// A record kept apart from its seeds gets them back at its front; one kept whole, as before the seeds had a table of
// their own, reads as it was written.
List<std::pair<std::string, std::string>> KeptMatches::All() {
  Flush();
  std::lock_guard lock(mutex_);  // the writer has nothing to write meanwhile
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

List<std::pair<std::string, std::string>> KeptMatches::Verdicts() {
  Flush();
  std::lock_guard lock(mutex_);
  List<std::pair<std::string, std::string>> verdicts;
  for (const Dict& row : store_.Query("SELECT room_id, verdict FROM match_verdicts ORDER BY rowid"))
    verdicts.Add({row["room_id"].ToString(), row["verdict"].ToString()});
  return verdicts;
}

// A server of before kept its matches in the backend's store. They move here in one go: written here first, then
// taken out there, so that a stop in between leaves them in both, and the next start moves them again.
void KeptMatches::TakeOver(Database& backend) {
  const List<Dict> matches = backend.Query("SELECT room_id, record FROM live_matches");
  if (matches.Empty()) return;
  const List<Dict> seeds = backend.Query("SELECT room_id, seeds FROM live_match_seeds");
  Flush();
  {
    std::lock_guard lock(mutex_);
    Database::Transaction transaction(store_);
    for (const Dict& row : matches) {
      store_.Run("INSERT OR REPLACE INTO live_matches (room_id, record) VALUES (?, ?)", row["room_id"], row["record"]);
    }
    for (const Dict& row : seeds) {
      store_.Run("INSERT OR REPLACE INTO live_match_seeds (room_id, seeds) VALUES (?, ?)", row["room_id"],
                 row["seeds"]);
    }
    transaction.Commit();
  }
  Database::Transaction transaction(backend);
  backend.Run("DELETE FROM live_matches");
  backend.Run("DELETE FROM live_match_seeds");
  transaction.Commit();
}
