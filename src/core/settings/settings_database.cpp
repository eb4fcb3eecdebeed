/*
 * Keeps one SQLCipher connection to the settings file and maps record numbers 1..n onto the
 * table's row ids in ascending order. DbOpen reads the column list and row ids once; later reads
 * and writes check field names and record numbers against those copies before building SQL from
 * the names asked. Each distinct SQL text is prepared once and cached until the connection closes.
 * Every public method takes mutex_, and the Locked helpers, Statement and FindColumn run with it
 * already held.
 */
#include "core/settings/settings_database.h"

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <type_traits>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

namespace lq {

namespace {

// Wraps the name in double quotes and doubles each quote inside it, so a"b becomes "a""b" and
// cannot end the identifier early.
std::string QuoteIdentifier(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  quoted += '"';
  return quoted;
}

// Upper-cases the declared type and looks for numeric markers: "integer" or "real" gives Integer,
// while "varchar" or an empty type gives Text. Reals thus count as Integer, which matches the
// truncation in ConvertForField.
FieldType TypeOfDeclared(std::string declared) {
  for (char& c : declared) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* numeric : {"INT", "REAL", "FLOA", "DOUB", "NUM"}) {
    if (declared.find(numeric) != std::string::npos) return FieldType::Integer;
  }
  return FieldType::Text;
}

// The value as the field stores it: a number for a numeric field (reals are cut to their
// integer part), a text for a text field. False when the value does not fit the field.
bool ConvertForField(FieldType type, const FieldValue& value, FieldValue& stored) {
  if (type == FieldType::Text) {
    if (!std::holds_alternative<std::string>(value)) return false;
    stored = value;
    return true;
  }
  if (const auto* integer = std::get_if<std::int64_t>(&value)) {
    stored = *integer;
    return true;
  }
  if (const auto* real = std::get_if<double>(&value)) {
    // For example, -3.7 is stored as -3. The ±9.2e18 bound lies just inside the int64 range, so
    // the cast cannot overflow; NaN and infinities are refused.
    const double part = std::trunc(*real);
    if (!std::isfinite(part) || part < -9.2e18 || part > 9.2e18) return false;
    stored = static_cast<std::int64_t>(part);
    return true;
  }
  return false;
}

// rc stays SQLITE_MISUSE for a NULL or a real, so only int64 and text values bind;
// SQLITE_TRANSIENT makes SQLite copy the text.
bool Bind(sqlite3_stmt* statement, int index, const FieldValue& value) {
  int rc = SQLITE_MISUSE;
  if (const auto* integer = std::get_if<std::int64_t>(&value)) {
    rc = sqlite3_bind_int64(statement, index, *integer);
  } else if (const auto* text = std::get_if<std::string>(&value)) {
    rc = sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
  }
  return rc == SQLITE_OK;
}

bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

sqlite3* OpenKeyedConnection(const std::string& path, const std::string& password, bool create) {
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  // A failed open may still return a handle, so it is closed here; sqlite3_close accepts null.
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  // The key must come before anything reads the file; the count then proves it was right.
  if (sqlite3_key(db, password.data(), static_cast<int>(password.size())) != SQLITE_OK ||
      !Exec(db, "SELECT count(*) FROM sqlite_master;")) {
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 2000);
  Exec(db, "PRAGMA synchronous=FULL;");
  return db;
}

SettingsDatabase::~SettingsDatabase() { DbClose(); }

bool SettingsDatabase::DbOpen(const std::string& path, const std::string& password) {
  std::lock_guard lock(mutex_);
  // Closing first means any failure below leaves the object closed.
  CloseLocked();
  sqlite3* db = OpenKeyedConnection(path, password, false);
  if (db == nullptr) return false;

  std::map<std::string, Column, std::less<>> columns;
  std::vector<long long> ids;
  sqlite3_stmt* statement = nullptr;
  const std::string info = "PRAGMA table_info(" + QuoteIdentifier(kSettingsTable) + ");";
  // table_info gives one row per column: column 1 is the name, 2 the declared type and 5 nonzero
  // for the key. A missing table gives no rows, so columns stays empty and the open fails below.
  if (sqlite3_prepare_v2(db, info.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
    while (sqlite3_step(statement) == SQLITE_ROW) {
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
      const auto* declared = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
      // The key column numbers the records and is no field.
      const bool key = sqlite3_column_int(statement, 5) != 0;
      if (name != nullptr && !key)
        columns[name] = Column{TypeOfDeclared(declared != nullptr ? declared : "")};
    }
  }
  sqlite3_finalize(statement);
  statement = nullptr;
  // Record n is the nth row in rowid order: with row ids 3, 7 and 9, record 2 is row 7.
  const std::string select_ids = "SELECT rowid FROM " + QuoteIdentifier(kSettingsTable) + " ORDER BY rowid;";
  bool ids_read = false;
  if (!columns.empty() && sqlite3_prepare_v2(db, select_ids.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(statement, 0));
    // Only a scan ending in SQLITE_DONE counts; an error partway through fails the open rather
    // than keeping a short list.
    ids_read = rc == SQLITE_DONE;
  }
  sqlite3_finalize(statement);
  if (!ids_read) {
    sqlite3_close(db);
    return false;
  }

  db_ = db;
  columns_ = std::move(columns);
  record_ids_ = std::move(ids);
  // An empty table still opens, with current_ 0 and every ReadFields returning nullopt.
  current_ = record_ids_.empty() ? 0 : 1;
  const std::filesystem::path file(path);
  const std::string folder = file.has_parent_path() ? file.parent_path().string() : std::string(".");
  // The folder must be writable too, since SQLite writes its journal beside the file.
  read_only_ = sqlite3_db_readonly(db_, "main") == 1 || access(path.c_str(), W_OK) != 0 ||
               access(folder.c_str(), W_OK) != 0;
  return true;
}

void SettingsDatabase::DbClose() {
  std::lock_guard lock(mutex_);
  CloseLocked();
}

void SettingsDatabase::CloseLocked() {
  // Statements must be finalized before sqlite3_close, which otherwise cannot release the
  // connection.
  for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
  statements_.clear();
  if (db_ != nullptr) sqlite3_close(db_);
  db_ = nullptr;
  columns_.clear();
  record_ids_.clear();
  current_ = 0;
  read_only_ = false;
}

bool SettingsDatabase::IsOpen() const {
  std::lock_guard lock(mutex_);
  return db_ != nullptr;
}

bool SettingsDatabase::IsReadOnly() const {
  std::lock_guard lock(mutex_);
  return read_only_;
}

int SettingsDatabase::DbRecordCount() {
  std::lock_guard lock(mutex_);
  return static_cast<int>(record_ids_.size());
}

int SettingsDatabase::CurrentRecord() const {
  std::lock_guard lock(mutex_);
  return current_;
}

// Caches by the exact SQL text, so the same fields in the same order reuse one prepared statement;
// a failed prepare is not cached. Callers must hold mutex_.
sqlite3_stmt* SettingsDatabase::Statement(const std::string& sql) {
  auto found = statements_.find(sql);
  if (found != statements_.end()) return found->second;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    return nullptr;
  }
  statements_.emplace(sql, statement);
  return statement;
}

const SettingsDatabase::Column* SettingsDatabase::FindColumn(std::string_view field) const {
  // std::less<> lets a string_view find a std::string key without building a string.
  auto found = columns_.find(field);
  return found == columns_.end() ? nullptr : &found->second;
}

namespace {

FieldValue ColumnValue(sqlite3_stmt* statement, int column) {
  // NULL and BLOB values both come back as monostate.
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
      return sqlite3_column_double(statement, column);
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
    }
    default:
      return {};
  }
}

}  // namespace

// The fields of one record in one SELECT, so they come from one state of the file.
std::optional<std::vector<FieldValue>> SettingsDatabase::ReadFields(
    int record, std::span<const std::string_view> fields) {
  std::lock_guard lock(mutex_);
  if (db_ == nullptr || record_ids_.empty()) return std::nullopt;
  const int last = static_cast<int>(record_ids_.size());
  // With 45 records, 50 reads record 45 and 0 reads record 1; the clamped number becomes current
  // even if the read then fails.
  current_ = record < 1 ? 1 : (record > last ? last : record);
  std::vector<FieldValue> values(fields.size());
  std::vector<std::size_t> asked;  // indexes of the fields that exist
  std::string sql = "SELECT ";
  // Missing fields stay monostate and are left out of the SQL: asking for a, zz and b when zz does
  // not exist gives SELECT "a", "b" and asked {0, 2}, so result column c fills values[asked[c]].
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (FindColumn(fields[i]) == nullptr) continue;
    if (!asked.empty()) sql += ", ";
    sql += QuoteIdentifier(fields[i]);
    asked.push_back(i);
  }
  // When no asked field exists the file is not touched; a failed prepare also yields all-NULL
  // values, not nullopt.
  if (asked.empty()) return values;
  sql += " FROM " + QuoteIdentifier(kSettingsTable) + " WHERE rowid=?;";
  sqlite3_stmt* statement = Statement(sql);
  if (statement == nullptr) return values;
  sqlite3_bind_int64(statement, 1, record_ids_[static_cast<std::size_t>(current_ - 1)]);
  if (sqlite3_step(statement) == SQLITE_ROW) {
    for (std::size_t c = 0; c < asked.size(); ++c)
      values[asked[c]] = ColumnValue(statement, static_cast<int>(c));
  }
  // Resetting and clearing the bindings readies the cached statement for its next use.
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return values;
}

void SettingsDatabase::SetRecordWrittenHook(std::function<void(int record)> hook) {
  std::lock_guard lock(mutex_);
  record_written_hook_ = std::move(hook);
}

bool SettingsDatabase::WriteRecords(std::span<const RecordWrite> writes) {
  std::lock_guard lock(mutex_);
  return WriteRecordsLocked(writes);
}

// Everything is checked before the file is touched; then one transaction updates every record
// and commits, durable on disk when the commit returns. Any failure rolls the whole back.
bool SettingsDatabase::WriteRecordsLocked(std::span<const RecordWrite> writes) {
  if (db_ == nullptr || writes.empty()) return false;
  const int last = static_cast<int>(record_ids_.size());
  std::vector<std::vector<FieldWrite>> stored(writes.size());
  for (std::size_t w = 0; w < writes.size(); ++w) {
    const RecordWrite& write = writes[w];
    // One bad record number, empty field list, unknown field or unfitting value refuses the whole
    // list before any SQL runs.
    if (write.record < 1 || write.record > last || write.fields.empty()) return false;
    for (const FieldWrite& field : write.fields) {
      const Column* column = FindColumn(field.field);
      FieldValue value;
      if (column == nullptr || !ConvertForField(column->type, field.value, value)) return false;
      stored[w].push_back(FieldWrite{field.field, std::move(value)});
    }
  }
  // IMMEDIATE takes the write lock at once, so no other writer gets in between the updates.
  if (!Exec(db_, "BEGIN IMMEDIATE;")) return false;
  for (std::size_t w = 0; w < writes.size(); ++w) {
    const int record = writes[w].record;
    if (!UpdateLocked(record_ids_[static_cast<std::size_t>(record - 1)], stored[w])) {
      Exec(db_, "ROLLBACK;");
      return false;
    }
    // The hook runs inside the open transaction, so stopping there leaves nothing committed.
    if (record_written_hook_) record_written_hook_(record);
  }
  if (!Exec(db_, "COMMIT;")) {
    // A failed COMMIT can leave the transaction open; it is then rolled back so the connection
    // does not stay inside it.
    if (sqlite3_get_autocommit(db_) == 0) Exec(db_, "ROLLBACK;");
    return false;
  }
  current_ = writes.back().record;
  return true;
}

// One UPDATE of one record with values already converted for their fields.
bool SettingsDatabase::UpdateLocked(long long row_id, std::span<const FieldWrite> writes) {
  std::string sql = "UPDATE " + QuoteIdentifier(kSettingsTable) + " SET ";
  // Fields a and b give UPDATE "records" SET "a"=?, "b"=? WHERE rowid=?; the values bind to 1 and
  // 2, and the row id to 3.
  for (std::size_t i = 0; i < writes.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += QuoteIdentifier(writes[i].field) + "=?";
  }
  sql += " WHERE rowid=?;";
  sqlite3_stmt* statement = Statement(sql);
  if (statement == nullptr) return false;
  bool bound = true;
  for (std::size_t i = 0; i < writes.size(); ++i)
    bound = bound && Bind(statement, static_cast<int>(i) + 1, writes[i].value);
  bound = bound && sqlite3_bind_int64(statement, static_cast<int>(writes.size()) + 1, row_id) == SQLITE_OK;
  // Exactly one changed row proves the row still exists; a row gone since DbOpen fails the update,
  // and the caller rolls back.
  const bool done = bound && sqlite3_step(statement) == SQLITE_DONE && sqlite3_changes(db_) == 1;
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return done;
}

}  // namespace lq
