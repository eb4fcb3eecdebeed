#pragma once
// Opening the settings database when the program starts.
#include <string>
#include <string_view>

#include "core/settings/settings_database.h"

namespace lq {

inline constexpr std::string_view kSettingsFileName = "lqycq.dll";
inline constexpr std::string_view kSettingsProblemCaption = "系统设置";

struct SettingsStartReport {
  std::string path;      // the settings file
  bool created = false;  // the file was written from the built-in records at this start
  // "" when the file is open and writable; otherwise the text to show once at start (it names
  // the file), since every later save would otherwise seem to succeed.
  std::string problem;
};

// Whether the disk that holds `folder` has no room left for a user's file (no free block, or no
// free file entry).
bool DiskFull(const std::string& folder);

// The file is folder + "/lqycq.dll". When nothing exists there, the file is written from the
// built-in records; then it is opened with the password. A file that exists is opened as it
// is, never rewritten. A file that cannot be opened leaves `database` closed.
SettingsStartReport OpenSettingsDatabaseAtStart(SettingsDatabase& database, const std::string& folder,
                                                const std::string& password);

}  // namespace lq
