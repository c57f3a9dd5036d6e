#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "server/store/database.h"

// The live matches being played, as their rooms keep them, so that a server that stops in the middle of one makes its
// room again when it starts, and the verdicts of the matches that ended until the backend has written them. They are
// the rooms' own file, apart from the backend's store, and a writer thread of their own writes them: a room hands
// over what it keeps and goes on at once, whatever the backend's calls hold. What is handed over is written in the
// order it came, and a write that fails is tried again until it is written.
class KeptMatches {  // [no-reflect]
 public:
  // The rooms' file, which it makes when there is none.
  explicit KeptMatches(const std::string& storePath);
  ~KeptMatches();  // writes what is still waiting
  KeptMatches(const KeptMatches&) = delete;
  KeptMatches& operator=(const KeptMatches&) = delete;

  // `record` is what a match's room keeps of it without its seeds; `seeds`, given with its first record only, are
  // kept apart, so that the record that each action rewrites stays small. Any thread; it never waits for the disk.
  // `written`, when given, runs on the writer's thread once the record is written.
  void Keep(const std::string& roomId, const std::string& record, const std::string& seeds = {},
            std::function<void()> written = {});
  // The match is over: its record and seeds are forgotten and its verdict (a JSON text; none for a match that counts
  // for nobody) kept in their place, in one write. `written` runs on the writer's thread once that write is done.
  void Conclude(const std::string& roomId, const std::string& verdict, std::function<void()> written = {});
  // The verdict is written where it counts, and is forgotten.
  void Recorded(const std::string& roomId);

  // Room id and record, with its seeds within it, as the room reads it back. For the server's start.
  List<std::pair<std::string, std::string>> All();
  // Room id and verdict of the matches that ended and whose verdicts the backend has not written yet.
  List<std::pair<std::string, std::string>> Verdicts();
  // Takes over the matches that a server of before kept in the backend's store, which it leaves without them.
  void TakeOver(Database& backend);

  // Until everything handed over before it is written. For tests and the server's end.
  void Flush();
  // No `written` runs after it; what waits is still written. For the rooms' end, before the rooms go.
  void Close();

  // How long the writer waits before it tries a failed write again, at most.
  static constexpr int64_t kLongestRetryMs = 2'000;

 private:
  struct Work {
    enum class Kind { Keep, Conclude, Recorded } kind = Kind::Keep;
    std::string roomId;
    std::string text;   // the record, or the verdict
    std::string seeds;  // of a keep
    std::function<void()> written;
  };

  void Hand(Work work);
  void Write();                            // the writer thread
  void WriteAll(std::deque<Work>& batch);  // one transaction
  void Checkpoint();                       // the checkpoint thread

  Database store_;    // the writer's, and the start's before the writer has anything to write
  std::mutex mutex_;  // guards what follows
  std::condition_variable wake_;
  std::deque<Work> waiting_;
  int64_t handed_ = 0;   // works handed over so far
  int64_t written_ = 0;  // of them, those written
  bool closed_ = false;  // no more `written`
  bool stopping_ = false;
  std::condition_variable done_;
  std::mutex telling_;  // held while the writer runs the `written` of a turn
  // The file's log is carried into the file by a connection and a thread of their own, which wait for the disk: a
  // turn of the writer never does.
  Database checkpoints_;
  std::condition_variable checkpointWake_;  // at the end
  std::atomic<double> writingSince_{0};     // when the writer's turn began, while it writes; 0 between turns
  std::thread writer_;
  std::thread checkpointer_;
};
