#pragma once
// Go to a record, then read or write fields of it: the settings database's current record
// walked the way these checks walk it, built on the record calls. The database's current
// record is the one its last record call named, so each of these calls depends on the
// caller owning the database (no other thread moves the record in between).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/settings/settings_database.h"

namespace lq::test {

// Makes record `record` (1-based) current; a number past the last record selects the last, a
// number below 1 the first. False, and nothing changes, without an open database.
inline bool DbGoTo(SettingsDatabase& db, int record) {
  return db.ReadFields(record, std::span<const std::string_view>()).has_value();
}

// The value of a field of the current record; NULL (monostate) when no database is open or the
// field does not exist.
inline FieldValue DbReadField(SettingsDatabase& db, std::string_view field) {
  const int record = db.CurrentRecord();
  return record == 0 ? FieldValue{} : db.ReadField(record, field);
}
inline std::string DbReadText(SettingsDatabase& db, std::string_view field) {
  return FieldText(DbReadField(db, field));
}
inline std::int64_t DbReadInt(SettingsDatabase& db, std::string_view field) {
  return FieldInt(DbReadField(db, field));
}

// Writes one field of the current record, durable when it returns (WriteRecords' rules).
inline bool DbWriteField(SettingsDatabase& db, std::string_view field, const FieldValue& value) {
  const int record = db.CurrentRecord();
  return record != 0 && db.WriteFields(record, {FieldWrite{field, value}});
}

}  // namespace lq::test
