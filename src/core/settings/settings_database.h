#pragma once
// The settings database: an encrypted SQLCipher file holding one table of numbered records
// whose columns are the named fields. Usable from any thread: every operation is one call under
// one mutex, and the record-addressed ones (SettingsRecords) are the way callers reach the
// file.
#include <functional>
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
  int DbRecordCount() override;
  using SettingsRecords::ReadFields;
  std::optional<std::vector<FieldValue>> ReadFields(int record,
                                                    std::span<const std::string_view> fields) override;
  bool WriteRecords(std::span<const RecordWrite> writes) override;

  bool IsOpen() const;
  // True when the open file cannot be written (read-only file or folder).
  bool IsReadOnly() const;
  // The record the last ReadFields or WriteRecords made current; 0 without an open database.
  int CurrentRecord() const;

  // Runs inside every WriteRecords transaction, under the lock, right after a record has been
  // updated and before the transaction commits. Lets a test stop the process there.
  void SetRecordWrittenHook(std::function<void(int record)> hook);

 private:
  struct Column {
    FieldType type;
  };
  void CloseLocked();
  sqlite3_stmt* Statement(const std::string& sql);
  const Column* FindColumn(std::string_view field) const;
  bool UpdateLocked(long long row_id, std::span<const FieldWrite> writes);
  bool WriteRecordsLocked(std::span<const RecordWrite> writes);

  mutable std::mutex mutex_;
  sqlite3* db_ = nullptr;
  bool read_only_ = false;
  std::map<std::string, Column, std::less<>> columns_;
  std::vector<long long> record_ids_;  // row ids in record order
  int current_ = 0;                    // 1-based current record, 0 when closed
  std::map<std::string, sqlite3_stmt*> statements_;
  std::function<void(int record)> record_written_hook_;
};

// Opens `path` with `password` as a raw SQLCipher connection and runs one query that touches
// the file; nullptr when that fails. Used by the opener and by the built-in image writer.
sqlite3* OpenKeyedConnection(const std::string& path, const std::string& password, bool create);

}  // namespace lq
