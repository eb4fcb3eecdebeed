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

std::string QuoteIdentifier(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  quoted += '"';
  return quoted;
}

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
    const double part = std::trunc(*real);
    if (!std::isfinite(part) || part < -9.2e18 || part > 9.2e18) return false;
    stored = static_cast<std::int64_t>(part);
    return true;
  }
  return false;
}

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
  CloseLocked();
  sqlite3* db = OpenKeyedConnection(path, password, false);
  if (db == nullptr) return false;

  std::map<std::string, Column, std::less<>> columns;
  std::vector<long long> ids;
  sqlite3_stmt* statement = nullptr;
  const std::string info = "PRAGMA table_info(" + QuoteIdentifier(kSettingsTable) + ");";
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
  const std::string select_ids = "SELECT rowid FROM " + QuoteIdentifier(kSettingsTable) + " ORDER BY rowid;";
  bool ids_read = false;
  if (!columns.empty() && sqlite3_prepare_v2(db, select_ids.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(statement, 0));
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
  current_ = record_ids_.empty() ? 0 : 1;
  const std::filesystem::path file(path);
  const std::string folder = file.has_parent_path() ? file.parent_path().string() : std::string(".");
  read_only_ = sqlite3_db_readonly(db_, "main") == 1 || access(path.c_str(), W_OK) != 0 ||
               access(folder.c_str(), W_OK) != 0;
  return true;
}

void SettingsDatabase::DbClose() {
  std::lock_guard lock(mutex_);
  CloseLocked();
}

void SettingsDatabase::CloseLocked() {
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

int SettingsDatabase::RecordCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(record_ids_.size());
}

int SettingsDatabase::CurrentRecord() const {
  std::lock_guard lock(mutex_);
  return current_;
}

bool SettingsDatabase::DbGoTo(int record) {
  std::lock_guard lock(mutex_);
  if (db_ == nullptr || record_ids_.empty()) return false;
  const int last = static_cast<int>(record_ids_.size());
  current_ = record < 1 ? 1 : (record > last ? last : record);
  return true;
}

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
  auto found = columns_.find(field);
  return found == columns_.end() ? nullptr : &found->second;
}

FieldValue SettingsDatabase::DbReadField(std::string_view field) {
  std::lock_guard lock(mutex_);
  if (db_ == nullptr || current_ == 0 || FindColumn(field) == nullptr) return {};
  sqlite3_stmt* statement = Statement("SELECT " + QuoteIdentifier(field) + " FROM " +
                                      QuoteIdentifier(kSettingsTable) + " WHERE rowid=?;");
  if (statement == nullptr) return {};
  FieldValue value;
  sqlite3_bind_int64(statement, 1, record_ids_[current_ - 1]);
  if (sqlite3_step(statement) == SQLITE_ROW) {
    switch (sqlite3_column_type(statement, 0)) {
      case SQLITE_INTEGER:
        value = static_cast<std::int64_t>(sqlite3_column_int64(statement, 0));
        break;
      case SQLITE_FLOAT:
        value = sqlite3_column_double(statement, 0);
        break;
      case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        value = std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
        break;
      }
      default:
        break;
    }
  }
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return value;
}

bool SettingsDatabase::DbWriteField(std::string_view field, const FieldValue& value) {
  const FieldWrite write{field, value};
  std::lock_guard lock(mutex_);
  return UpdateLocked(std::span<const FieldWrite>(&write, 1));
}

bool SettingsDatabase::DbWriteFields(std::span<const FieldWrite> writes) {
  std::lock_guard lock(mutex_);
  return UpdateLocked(writes);
}

// One UPDATE of the current record in autocommit mode: SQLite makes it one transaction,
// durable on disk when the step returns.
bool SettingsDatabase::UpdateLocked(std::span<const FieldWrite> writes) {
  if (db_ == nullptr || current_ == 0 || writes.empty()) return false;
  std::vector<FieldValue> stored(writes.size());
  std::string sql = "UPDATE " + QuoteIdentifier(kSettingsTable) + " SET ";
  for (std::size_t i = 0; i < writes.size(); ++i) {
    const Column* column = FindColumn(writes[i].field);
    if (column == nullptr || !ConvertForField(column->type, writes[i].value, stored[i])) return false;
    if (i > 0) sql += ", ";
    sql += QuoteIdentifier(writes[i].field) + "=?";
  }
  sql += " WHERE rowid=?;";
  sqlite3_stmt* statement = Statement(sql);
  if (statement == nullptr) return false;
  bool bound = true;
  for (std::size_t i = 0; i < stored.size(); ++i)
    bound = bound && Bind(statement, static_cast<int>(i) + 1, stored[i]);
  bound = bound && sqlite3_bind_int64(statement, static_cast<int>(stored.size()) + 1,
                                      record_ids_[current_ - 1]) == SQLITE_OK;
  const bool done = bound && sqlite3_step(statement) == SQLITE_DONE && sqlite3_changes(db_) == 1;
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return done;
}

}  // namespace lq
