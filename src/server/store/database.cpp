#include "server/store/database.h"

#include <sqlite3.h>

#include <thread>

namespace {

constexpr int kBusyMilliseconds = 5000;

std::atomic<uint64_t> lastDatabaseId{0};

int Bind(sqlite3_stmt* statement, int position, const Value& value) {
  if (value.IsNone()) return sqlite3_bind_null(statement, position);
  if (value.IsBool()) return sqlite3_bind_int(statement, position, value.As<bool>());
  if (value.IsInteger()) return sqlite3_bind_int64(statement, position, value.As<int64_t>());
  if (value.IsReal()) return sqlite3_bind_double(statement, position, value.As<double>());
  if (value.IsDate()) return sqlite3_bind_int64(statement, position, value.As<DateTime>().ticks);
  const std::string& text = value.AsText();
  return sqlite3_bind_text64(statement, position, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

Value ReadColumn(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return sqlite3_column_int64(statement, column);
    case SQLITE_FLOAT: return sqlite3_column_double(statement, column);
    default: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      return std::string(text, sqlite3_column_bytes(statement, column));
    }
  }
}

// Every change to a player or a belonging that an outside connection makes is counted where the service reads it.
constexpr const char* kTellEdits = R"(
CREATE TEMP TRIGGER IF NOT EXISTS told_player_added AFTER INSERT ON main.players
  BEGIN UPDATE store_edits SET count = count + 1; END;
CREATE TEMP TRIGGER IF NOT EXISTS told_player_changed AFTER UPDATE ON main.players
  BEGIN UPDATE store_edits SET count = count + 1; END;
CREATE TEMP TRIGGER IF NOT EXISTS told_player_removed AFTER DELETE ON main.players
  BEGIN UPDATE store_edits SET count = count + 1; END;
CREATE TEMP TRIGGER IF NOT EXISTS told_belonging_added AFTER INSERT ON main.belongings
  BEGIN UPDATE store_edits SET count = count + 1; END;
CREATE TEMP TRIGGER IF NOT EXISTS told_belonging_changed AFTER UPDATE ON main.belongings
  BEGIN UPDATE store_edits SET count = count + 1; END;
CREATE TEMP TRIGGER IF NOT EXISTS told_belonging_removed AFTER DELETE ON main.belongings
  BEGIN UPDATE store_edits SET count = count + 1; END;
)";

}  // namespace

struct Database::Connection {
  enum class Open { None, Locked, Late };

  std::thread::id thread;
  sqlite3* handle = nullptr;
  Map<std::string, sqlite3_stmt*> statements;
  int64_t dataVersion = 0;
  Open open = Open::None;
  bool holdsWriteLock = false;
  int64_t commitsSeen = 0;  // Commits as the transaction began
  bool tellsEdits = false;  // its triggers are made
  bool conflicted = false;  // the transaction met a conflict, and nothing more of it is run

  ~Connection() {
    for (sqlite3_stmt* statement : statements.Values()) sqlite3_finalize(statement);
    sqlite3_close(handle);
  }
};

Database::Database(const std::string& path, Kind kind) : path_(path), kind_(kind), id_(++lastDatabaseId) {
  // SQLite gives its journal the rights of the file.
  if (!File::Exists(path)) File::WriteAtomic(path, "", File::Access::OwnerOnly);
  Here();  // the file is checked now, on the thread that makes it
}

Database::~Database() = default;

Database::Connection& Database::Here() {
  // The connection that this thread used last, which is almost always the one asked for.
  thread_local uint64_t lastId = 0;
  thread_local Connection* last = nullptr;
  if (lastId == id_) return *last;
  const std::thread::id thread = std::this_thread::get_id();
  const std::lock_guard lock(connectionsMutex_);
  // Another program's has the one connection that it opened first, whichever thread asks: its threads take turns, and
  // it needs no file more when files are short.
  if (kind_ == Kind::Outside && !connections_.empty()) return *connections_[0];
  for (const auto& connection : connections_) {
    if (connection->thread == thread) {
      lastId = id_;
      last = connection.get();
      return *connection;
    }
  }
  auto made = std::make_unique<Connection>();
  made->thread = thread;
  try {
    Check(*made, sqlite3_open(path_.c_str(), &made->handle));
    sqlite3_busy_timeout(made->handle, kBusyMilliseconds);
    // A commit then survives a kill without waiting for the disk. A power cut may cost the last ones, but no more.
    RunScript(*made, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON");
  } catch (const IoError& error) {
    throw IoError(Format("{0}: {1}", path_, error.what()));
  }
  connections_.push_back(std::move(made));
  lastId = id_;
  last = connections_.back().get();
  return *last;
}

void Database::Migrate(std::span<const Sql> scripts) {
  Transaction transaction(*this);
  const auto applied = static_cast<size_t>(Query("PRAGMA user_version")[0]["user_version"].As<int>());
  if (applied > scripts.size()) throw IoError("the store was written by a newer server");
  for (const Sql& script : scripts.subspan(applied)) RunScript(Here(), script.Text());
  RunScript(Here(), Format("PRAGMA user_version = {0}", scripts.size()).c_str());
  transaction.Commit();
}

bool Database::ChangedElsewhere() {
  const auto version = Query("PRAGMA data_version")[0]["data_version"].As<int64_t>();
  return std::exchange(Here().dataVersion, version) != version;
}

int64_t Database::RowsWritten() { return sqlite3_total_changes64(Here().handle); }

int64_t Database::OutsideEdits() {
  const auto table = QueryOne("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'store_edits'");
  if (!table) return 0;
  const auto row = QueryOne("SELECT count FROM store_edits");
  return row ? (*row)["count"].As<int64_t>() : 0;
}

int64_t Database::CommitsSeen() {
  Connection& connection = Here();
  return connection.open == Connection::Open::None ? commits_.load() : connection.commitsSeen;
}

List<Dict> Database::Execute(Sql sql, std::initializer_list<Value> arguments) {
  Connection& connection = Here();
  // Also for a caller that caught the conflict: what it read may be old, so nothing of it may be written.
  if (connection.conflicted) throw Conflict("store: the transaction met a conflict and must be run again");
  sqlite3_stmt*& slot = connection.statements.GetOrAdd(sql.Text());
  if (!slot) Check(connection, sqlite3_prepare_v2(connection.handle, sql.Text(), -1, &slot, nullptr));
  sqlite3_stmt* statement = slot;
  const ScopeExit reset([statement] {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  });

  const bool writes = !sqlite3_stmt_readonly(statement);
  if (writes && kind_ == Kind::Outside && !connection.tellsEdits) {
    if (sqlite3_exec(connection.handle, "SELECT 1 FROM store_edits", nullptr, nullptr, nullptr) == SQLITE_OK) {
      connection.tellsEdits = true;
      if (sqlite3_exec(connection.handle, kTellEdits, nullptr, nullptr, nullptr) != SQLITE_OK) {
        Log::Error("A server that runs meanwhile may not see this program's changes to players: {0}",
                   sqlite3_errmsg(connection.handle));
      }
    }
  }
  if (writes && connection.open == Connection::Open::Late && !connection.holdsWriteLock) {
    TakeWriteLock(connection);
    if (commits_.load() != connection.commitsSeen) {
      connection.conflicted = true;
      throw Conflict("store: another call wrote what this one read");
    }
  }

  int position = 0;
  for (const Value& argument : arguments) Check(connection, Bind(statement, ++position, argument));
  List<Dict> rows;
  int code = SQLITE_OK;
  while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
    Dict row;
    for (int column = 0; column < sqlite3_column_count(statement); ++column) {
      row.Set(sqlite3_column_name(statement, column), ReadColumn(statement, column));
    }
    rows.Add(std::move(row));
  }
  // A late lock that another program's write stands in the way of: what this transaction read may be old.
  if ((code & 0xff) == SQLITE_BUSY && connection.open == Connection::Open::Late) {
    connection.conflicted = true;
    throw Conflict(Format("store: {0}", sqlite3_errmsg(connection.handle)));
  }
  if (code != SQLITE_DONE) Check(connection, code);
  return rows;
}

void Database::TakeWriteLock(Connection& connection) {
  writeLock_.lock();
  connection.holdsWriteLock = true;
}

void Database::ReleaseWriteLock(Connection& connection) {
  if (!std::exchange(connection.holdsWriteLock, false)) return;
  writeLock_.unlock();
}

void Database::RunScript(Connection& connection, const char* script) {
  Check(connection, sqlite3_exec(connection.handle, script, nullptr, nullptr, nullptr));
}

void Database::Check(Connection& connection, int code) {
  if (code != SQLITE_OK) throw IoError(Format("store: {0}", sqlite3_errmsg(connection.handle)));
}

Database::Transaction::Transaction(Database& database, Lock lock) : database_(database) {
  Connection& connection = database_.Here();
  if (connection.open != Connection::Open::None) throw IoError("store: a transaction is open on this thread already");
  if (lock == Lock::Now) {
    database_.TakeWriteLock(connection);
    try {
      database_.Run("BEGIN IMMEDIATE");
    } catch (...) {
      database_.ReleaseWriteLock(connection);
      throw;
    }
    connection.commitsSeen = database_.commits_.load();
    connection.open = Connection::Open::Locked;
  } else {
    // Read before the transaction's first read, so that every commit it counts is in what the transaction sees.
    connection.commitsSeen = database_.commits_.load();
    database_.Run("BEGIN DEFERRED");
    connection.open = Connection::Open::Late;
  }
}

Database::Transaction::~Transaction() {
  Connection& connection = database_.Here();
  if (connection.open == Connection::Open::None) return;
  if (!sqlite3_get_autocommit(connection.handle))
    sqlite3_exec(connection.handle, "ROLLBACK", nullptr, nullptr, nullptr);
  connection.open = Connection::Open::None;
  connection.conflicted = false;
  database_.ReleaseWriteLock(connection);
}

int64_t Database::Transaction::Commit() {
  Connection& connection = database_.Here();
  database_.Run("COMMIT");
  connection.open = Connection::Open::None;
  if (!connection.holdsWriteLock) return 0;
  const int64_t number = ++database_.commits_;
  database_.ReleaseWriteLock(connection);
  return number;
}
