#pragma once
// The settings database: an encrypted SQLCipher file holding one table of numbered records
// whose columns are the named fields. Usable from any thread; a mutex keeps the connection and
// the current record whole should two calls ever meet.
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/settings_records.h"

struct sqlite3;
struct sqlite3_stmt;

namespace lq {

inline constexpr std::string_view kSettingsTable = "records";

class SettingsDatabase final : public SettingsRecords {
 public:
  SettingsDatabase() = default;
  ~SettingsDatabase() override;
  SettingsDatabase(const SettingsDatabase&) = delete;
  SettingsDatabase& operator=(const SettingsDatabase&) = delete;

  // Opens an existing file with its password and makes it the current database (closing the
  // one open before); record 1 becomes current. Never creates or changes the file. False when
  // the file is missing, is no database, the password is wrong or it holds no record table.
  bool DbOpen(const std::string& path, const std::string& password);
  void DbClose() override;
  bool DbGoTo(int record) override;
  FieldValue DbReadField(std::string_view field) override;
  bool DbWriteField(std::string_view field, const FieldValue& value) override;
  bool DbWriteFields(std::span<const FieldWrite> writes) override;
  int DbRecordCount() override { return RecordCount(); }

  bool IsOpen() const;
  // True when the open file cannot be written (read-only file or folder).
  bool IsReadOnly() const;
  int RecordCount() const;
  int CurrentRecord() const;  // 0 without an open database

 private:
  struct Column {
    FieldType type;
  };
  void CloseLocked();
  sqlite3_stmt* Statement(const std::string& sql);
  const Column* FindColumn(std::string_view field) const;
  bool UpdateLocked(std::span<const FieldWrite> writes);

  mutable std::mutex mutex_;
  sqlite3* db_ = nullptr;
  bool read_only_ = false;
  std::map<std::string, Column, std::less<>> columns_;
  std::vector<long long> record_ids_;  // row ids in record order
  int current_ = 0;                    // 1-based current record, 0 when closed
  std::map<std::string, sqlite3_stmt*> statements_;
};

// Opens `path` with `password` as a raw SQLCipher connection and runs one query that touches
// the file; nullptr when that fails. Used by the opener and by the built-in image writer.
sqlite3* OpenKeyedConnection(const std::string& path, const std::string& password, bool create);

}  // namespace lq
