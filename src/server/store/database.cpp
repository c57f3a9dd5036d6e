#include "server/store/database.h"

#include <sqlite3.h>

namespace {

constexpr int kBusyMilliseconds = 5000;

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

}  // namespace

Database::Database(const std::string& path) {
  // SQLite gives its journal the rights of the file.
  if (!File::Exists(path)) File::WriteAtomic(path, "", File::Access::OwnerOnly);
  try {
    Check(sqlite3_open(path.c_str(), &connection_));
    sqlite3_busy_timeout(connection_, kBusyMilliseconds);
    // A commit then survives a kill without waiting for the disk. A power cut may cost the last ones, but no more.
    RunScript("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON");
  } catch (const IoError& error) {
    sqlite3_close(connection_);
    throw IoError(Format("{0}: {1}", path, error.what()));
  }
}

Database::~Database() {
  for (sqlite3_stmt* statement : statements_.Values()) sqlite3_finalize(statement);
  sqlite3_close(connection_);
}

void Database::Migrate(std::span<const Sql> scripts) {
  Transaction transaction(*this);
  const auto applied = static_cast<size_t>(Query("PRAGMA user_version")[0]["user_version"].As<int>());
  if (applied > scripts.size()) throw IoError("the store was written by a newer server");
  for (const Sql& script : scripts.subspan(applied)) RunScript(script.Text());
  RunScript(Format("PRAGMA user_version = {0}", scripts.size()).c_str());
  transaction.Commit();
}

bool Database::ChangedElsewhere() {
  const auto version = Query("PRAGMA data_version")[0]["data_version"].As<int64_t>();
  return std::exchange(dataVersion_, version) != version;
}

int64_t Database::RowsWritten() const { return sqlite3_total_changes64(connection_); }

List<Dict> Database::Execute(Sql sql, std::initializer_list<Value> arguments) {
  sqlite3_stmt*& slot = statements_.GetOrAdd(sql.Text());
  if (!slot) Check(sqlite3_prepare_v2(connection_, sql.Text(), -1, &slot, nullptr));
  sqlite3_stmt* statement = slot;
  const ScopeExit reset([statement] {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  });

  int position = 0;
  for (const Value& argument : arguments) Check(Bind(statement, ++position, argument));
  List<Dict> rows;
  int code = SQLITE_OK;
  while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
    Dict row;
    for (int column = 0; column < sqlite3_column_count(statement); ++column) {
      row.Set(sqlite3_column_name(statement, column), ReadColumn(statement, column));
    }
    rows.Add(std::move(row));
  }
  if (code != SQLITE_DONE) Check(code);
  return rows;
}

void Database::RunScript(const char* script) { Check(sqlite3_exec(connection_, script, nullptr, nullptr, nullptr)); }

void Database::Check(int code) const {
  if (code != SQLITE_OK) throw IoError(Format("store: {0}", sqlite3_errmsg(connection_)));
}

Database::Transaction::Transaction(Database& database) : database_(database) { database_.Run("BEGIN IMMEDIATE"); }

Database::Transaction::~Transaction() {
  if (!sqlite3_get_autocommit(database_.connection_)) {
    sqlite3_exec(database_.connection_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

void Database::Transaction::Commit() { database_.Run("COMMIT"); }
