#include "core/settings/settings_start.h"

#include <sys/statvfs.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/settings/built_in_records.h"

namespace lq {

namespace {

// Whether the file at `path` looks like a whole encrypted database: a regular file of whole
// pages (every page size is a multiple of 512 bytes) that is no plain SQLite file. Such a file
// that does not open with the password was most likely written with another one.
bool LooksLikeAnEncryptedDatabase(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  const auto size = std::filesystem::file_size(path, error);
  if (error || size == 0 || size % 512 != 0) return false;
  char head[16] = {};
  std::ifstream in(path, std::ios::binary);
  if (!in.read(head, sizeof head)) return false;
  return std::memcmp(head, "SQLite format 3", 16) != 0;
}

}  // namespace

bool DiskFull(const std::string& folder) {
  struct statvfs disk {};
  return ::statvfs(folder.c_str(), &disk) == 0 &&
         (disk.f_bavail == 0 || (disk.f_files != 0 && disk.f_favail == 0));
}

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
    report.problem = "无法打开设置数据库文件：" + report.path + "\n";
    if (!report.created && LooksLikeAnEncryptedDatabase(report.path))
      report.problem +=
          "多半是设置文件 lqycq.ini 中 [database] password 的密码与建立这个数据库时的密码不同；"
          "数据库文件本身多半完好，请不要删除它：把 [database] password 改回原来的密码后重新启动本软件。\n";
    report.problem += "设置将无法读取，也无法保存。";
  } else if (database.IsReadOnly()) {
    report.problem = "设置数据库文件不可写：" + report.path + "\n设置将无法保存。";
  }
  // Not made for want of room: no file is left that a later start would take for the database
  // (an empty one would hold none of the built-in records), and the reason is the disk.
  if (status.type() == std::filesystem::file_type::not_found && !report.created && DiskFull(folder)) {
    database.DbClose();
    if (std::filesystem::is_regular_file(report.path, error) &&
        std::filesystem::file_size(report.path, error) == 0)
      std::filesystem::remove(report.path, error);
    report.problem =
        "磁盘空间不足：设置数据库文件 " + report.path +
        " 所在的磁盘已满，无法建立它。\n设置将无法读取，也无法保存；请清理磁盘后重新启动本软件。";
  }
  return report;
}

}  // namespace lq
