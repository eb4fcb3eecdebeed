#pragma once
// The record operations every user of the settings database goes through. The database has
// one current record, shared by every reader and writer: go to a record, then read or write
// fields of it. Tests substitute their own implementation to trace or fake the calls.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/settings/settings_fields.h"

namespace lq {

struct FieldWrite {
  std::string_view field;
  FieldValue value;
};

class SettingsRecords {
 public:
  virtual ~SettingsRecords() = default;

  // Closes the database; afterwards no database is open.
  virtual void DbClose() = 0;
  // Makes record `record` (1-based) current; a number past the last record selects the last,
  // a number below 1 the first. False, and nothing changes, without an open database.
  virtual bool DbGoTo(int record) = 0;
  // The value of a field of the current record; NULL (monostate) when no database is open or
  // the field does not exist.
  virtual FieldValue DbReadField(std::string_view field) = 0;
  // Writes one field of the current record, committed when it returns. Numbers are converted
  // between numeric types. False when no database is open, the field does not exist, the value's
  // kind does not fit the field, or the write did not reach the file.
  virtual bool DbWriteField(std::string_view field, const FieldValue& value) = 0;
  // Writes several fields of the current record as one transaction: all of them or none.
  virtual bool DbWriteFields(std::span<const FieldWrite> writes) = 0;
  // How many records the open database holds (0 when none is open); -1 when this
  // implementation cannot tell. Lets a writer refuse a record that does not exist instead of
  // landing on the last one.
  virtual int DbRecordCount() { return -1; }

  // A text field of the current record ("" for anything else).
  std::string DbReadText(std::string_view field) { return FieldText(DbReadField(field)); }
  // An integer field of the current record (integer part of a number, 0 for anything else).
  std::int64_t DbReadInt(std::string_view field) { return FieldInt(DbReadField(field)); }
};

}  // namespace lq
