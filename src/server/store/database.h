#pragma once

#include <atomic>
#include <mutex>

#include "base/base.h"

struct sqlite3;
struct sqlite3_stmt;

// A statement's text. Only a literal makes one, so nothing that a caller sends can become SQL.
class Sql {
 public:
  consteval Sql(const char* text) : text_(text) {}
  const char* Text() const { return text_; }

 private:
  const char* text_;
};

// One SQLite file. Arguments fill the statement's "?"s: texts, numbers, bools, none, and dates as their ticks.
// A row is a Dict by column name. Failures throw IoError.
//
// For the service, each thread that uses it has a connection of its own, made at its first statement, so that one
// object serves the threads of a server side by side: they read at once, and write one at a time. Any other kind has
// one connection, which its threads use in turn.
class Database {
 public:
  // The service keeps copies of its players in memory and knows its own writes. Any other connection tells of its
  // changes to the players, so that the service's copies of them are dropped: a test's, a tool's, the rooms'.
  enum class Kind { Outside, Service };

  explicit Database(const std::string& path, Kind kind = Kind::Outside);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  template <class... Args>
  List<Dict> Query(Sql sql, const Args&... args) {
    return Execute(sql, {Value(args)...});
  }
  template <class... Args>
  std::optional<Dict> QueryOne(Sql sql, const Args&... args) {
    List<Dict> rows = Query(sql, args...);
    return rows.Empty() ? std::nullopt : std::optional(std::move(rows[0]));
  }
  template <class... Args>
  void Run(Sql sql, const Args&... args) {
    Query(sql, args...);
  }

  // Runs the scripts that this file has not seen yet. Scripts are only ever appended to the list.
  void Migrate(std::span<const Sql> scripts);
  // Whether another program or connection has written to the file since this thread's connection last asked.
  bool ChangedElsewhere();
  // The rows that this thread's connection has inserted, updated or deleted since it opened, rolled back or not.
  int64_t RowsWritten();
  // How often the players were changed by connections of the outside kind, as the transaction sees it. 0 until the
  // schema has its count.
  int64_t OutsideEdits();

  // The transactions of this object's connections that held the write lock and committed, counted in order. A
  // transaction's own number is what its Commit gives.
  int64_t Commits() const { return commits_.load(); }
  // What Commits was as this thread's transaction began to read: every commit up to it is in what the transaction
  // sees. The count now outside a transaction.
  int64_t CommitsSeen();

  // Rolls back unless it was committed. One at a time on a thread.
  class Transaction {
   public:
    enum class Lock {
      Now,           // the store's write lock for the whole transaction: it never meets a conflict
      AtFirstWrite,  // reads beside the writers, and waits for the lock only at its first write, which throws
                     // Conflict when another transaction committed since this one began to read
    };
    explicit Transaction(Database& database, Lock lock = Lock::Now);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Gives the commit's number, or 0 for a transaction that never took the write lock and so wrote nothing.
    int64_t Commit();

   private:
    Database& database_;
  };

  // Thrown at the first write of a transaction whose lock came late, when what it read may have changed since: undo
  // it and run it again, then with the lock from the start.
  struct Conflict : IoError {
    using IoError::IoError;
  };

 private:
  struct Connection;
  Connection& Here();
  List<Dict> Execute(Sql sql, std::initializer_list<Value> arguments);
  void TakeWriteLock(Connection& connection);
  void ReleaseWriteLock(Connection& connection);
  static void RunScript(Connection& connection, const char* script);
  static void Check(Connection& connection, int code);

  const std::string path_;
  const Kind kind_;
  const uint64_t id_;  // tells this object's connections from those of one made later at the same address
  std::mutex connectionsMutex_;
  std::vector<std::unique_ptr<Connection>> connections_;
  std::mutex writeLock_;  // held by the transaction of this object's that writes
  std::atomic<int64_t> commits_{0};
};

// The server's tables, as the scripts that made them.
std::span<const Sql> ServerSchema();
