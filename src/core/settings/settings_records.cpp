/*
 * Builds the one-field and one-record calls on top of ReadFields and WriteRecords.
 */
#include "core/settings/settings_records.h"

namespace lq {

FieldValue SettingsRecords::ReadField(int record, std::string_view field) {
  const std::string_view one[] = {field};
  std::optional<std::vector<FieldValue>> values = ReadFields(record, one);
  // Any failure, including having no open database, reads as NULL.
  if (!values || values->empty()) return {};
  return std::move(values->front());
}

bool SettingsRecords::WriteFields(int record, std::span<const FieldWrite> fields) {
  const RecordWrite write{record, std::vector<FieldWrite>(fields.begin(), fields.end())};
  return WriteRecords(std::span(&write, 1));
}

}  // namespace lq
