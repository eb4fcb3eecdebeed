#pragma once
// The built-in settings records that a new settings database file starts with: the formula
// library, the plan settings of the 45 kinds and the general settings.
#include <string>
#include <vector>

#include "core/settings/settings_fields.h"

namespace lq {

// One record: a value for each field of kSettingsFields, in that order.
using SettingsRecord = std::array<FieldValue, kSettingsFields.size()>;

// Defaults of the general settings (record 1).
inline constexpr std::string_view kDefaultInProgressWord = "进行中...";
inline constexpr std::string_view kDefaultHitWord = "中了√";
inline constexpr std::string_view kDefaultMissWord = "挂了×";
inline constexpr std::string_view kDefaultOpenBracket = "【";
inline constexpr std::string_view kDefaultCloseBracket = "】";
inline constexpr std::string_view kDefaultFormulaCount = "500";
inline constexpr std::string_view kDefaultSendLineCount = "5";
inline constexpr int kDefaultPeriodIndex = 2;  // 3 periods

// Records 1..N (N = the library's size, at least 500) in record order.
std::vector<SettingsRecord> BuiltInRecords();

// Writes a new settings database file at `path` holding the built-in records, keyed with
// `password`. The file appears at `path` complete or not at all, and a file that is already
// there is never replaced. False when the file could not be made.
bool WriteBuiltInDatabase(const std::string& path, const std::string& password);

}  // namespace lq
