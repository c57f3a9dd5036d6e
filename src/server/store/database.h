#pragma once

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
class Database {
 public:
  explicit Database(const std::string& path);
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
  // Whether another program has written to the file since this was last asked.
  bool ChangedElsewhere();
  // The rows that this connection has inserted, updated or deleted since it opened, rolled back or not.
  int64_t RowsWritten() const;

  // Rolls back unless it was committed.
  class Transaction {
   public:
    explicit Transaction(Database& database);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();

   private:
    Database& database_;
  };

 private:
  List<Dict> Execute(Sql sql, std::initializer_list<Value> arguments);
  void RunScript(const char* script);
  void Check(int code) const;

  sqlite3* connection_ = nullptr;
  Map<std::string, sqlite3_stmt*> statements_;
  int64_t dataVersion_ = 0;
};

// The server's tables, as the scripts that made them.
std::span<const Sql> ServerSchema();
