#pragma once
// The record operations every user of the settings database goes through. Each one names its
// record and is one call: it goes to the record and reads or writes its fields under one lock,
// so no caller depends on a current record that another thread could move in between. Tests
// substitute their own implementation to trace or fake the calls.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/settings_fields.h"

namespace lq {

struct FieldWrite {
  std::string_view field;
  FieldValue value;
};

// The fields to write into one record.
struct RecordWrite {
  int record = 0;
  std::vector<FieldWrite> fields;
};

class SettingsRecords {
 public:
  virtual ~SettingsRecords() = default;

  // Closes the database; afterwards no database is open.
  virtual void DbClose() = 0;
  // How many records the open database holds (0 when none is open).
  virtual int DbRecordCount() = 0;

  // The values of `fields` of record `record` (1-based), in the order asked, read in one go;
  // the record becomes the current one. A number past the last record reads the last, a
  // number below 1 the first. A field that does not exist reads as NULL (monostate).
  // nullopt without an open database.
  virtual std::optional<std::vector<FieldValue>> ReadFields(int record,
                                                            std::span<const std::string_view> fields) = 0;

  // Writes every field of every record named, as one transaction: all of them reach the file
  // or none does, and the whole is durable when the call returns. Numbers are converted between
  // numeric types. False, and nothing changes, when no database is open, a record number is
  // not one of the database's records (a write never lands on another record), a field does
  // not exist, a value does not fit its field (a text meeting a numeric field), or the
  // transaction did not reach the file. The last record written becomes the current one.
  virtual bool WriteRecords(std::span<const RecordWrite> writes) = 0;

  // ReadFields for one field: NULL when it cannot be read.
  FieldValue ReadField(int record, std::string_view field);
  // A text field of record `record` ("" for anything else).
  std::string ReadText(int record, std::string_view field) { return FieldText(ReadField(record, field)); }
  // An integer field of record `record` (integer part of a number, 0 for anything else).
  std::int64_t ReadInt(int record, std::string_view field) { return FieldInt(ReadField(record, field)); }
  std::optional<std::vector<FieldValue>> ReadFields(int record,
                                                    std::initializer_list<std::string_view> fields) {
    return ReadFields(record, std::span<const std::string_view>(fields.begin(), fields.size()));
  }
  // WriteRecords for fields of one record.
  bool WriteFields(int record, std::span<const FieldWrite> fields);
  bool WriteFields(int record, std::initializer_list<FieldWrite> fields) {
    return WriteFields(record, std::span<const FieldWrite>(fields.begin(), fields.size()));
  }
};

}  // namespace lq
