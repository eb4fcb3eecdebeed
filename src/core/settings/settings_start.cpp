#include "core/settings/settings_start.h"

#include <filesystem>
#include <system_error>

#include "core/settings/built_in_records.h"

namespace lq {

SettingsStartReport OpenSettingsDatabaseAtStart(SettingsDatabase& database, const std::string& folder,
                                                const std::string& password) {
  SettingsStartReport report;
  report.path = (std::filesystem::path(folder) / std::string(kSettingsFileName)).string();
  std::error_code error;
  const auto status = std::filesystem::symlink_status(report.path, error);
  if (status.type() == std::filesystem::file_type::not_found) {
    report.created = WriteBuiltInDatabase(report.path, password);
  }
  if (!database.DbOpen(report.path, password)) {
    report.problem = "无法打开设置数据库文件：" + report.path + "\n设置将无法读取，也无法保存。";
  } else if (database.IsReadOnly()) {
    report.problem = "设置数据库文件不可写：" + report.path + "\n设置将无法保存。";
  }
  return report;
}

}  // namespace lq
