/*
 * Works out where the running copy keeps its files. A marker file beside the executable puts
 * everything in that one folder; otherwise the XDG base folders are used, with a module folder
 * relative to the program. CurrentProgramFiles computes this layout once from the executable's
 * path. The other functions take a ProgramFiles and use it to build file paths, prepare folders,
 * decide on self-updates or describe the layout.
 */
#include "ui/common/program_files.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <filesystem>

#include "core/files/owner_only_folder.h"
#include "core/settings/settings_start.h"
#include "ui/common/program_settings_loader.h"

#ifndef LQ_INSTALLED_MODULE_DIR
// Relative to the program folder, so a program in /usr/bin gets /usr/lib/lqplan once the path is
// cleaned below.
#define LQ_INSTALLED_MODULE_DIR "../lib/lqplan"
#endif

namespace lq::ui {

namespace {

constexpr char kProgramName[] = "lqplan";

// The program's own folder under an XDG base folder. A base that is not an absolute path is
// no base (the XDG rule); then the usual one under the home folder serves.
QString XdgFolder(QStandardPaths::StandardLocation location, const char* usual) {
  QString base = QStandardPaths::writableLocation(location);
  if (!QDir::isAbsolutePath(base)) base = QDir::homePath() + QLatin1Char('/') + QLatin1String(usual);
  // cleanPath drops doubled and trailing slashes, so a config base that is not absolute gives
  // <home>/.config/lqplan.
  return QDir::cleanPath(base + QLatin1Char('/') + QLatin1String(kProgramName));
}

std::filesystem::path RunningProgram() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // On failure this is an empty path, which makes both the folder and the name below empty
  // strings.
  return error ? std::filesystem::path() : program;
}
QString RunningProgramFolder() { return QString::fromStdString(RunningProgram().parent_path().string()); }
QString RunningProgramName() { return QString::fromStdString(RunningProgram().filename().string()); }

}  // namespace

QString ProgramFiles::SettingsFile() const {
  return QDir(config_folder).filePath(QString::fromLatin1(kProgramSettingsFileName));
}
QString ProgramFiles::DatabaseFile() const {
  return QDir(data_folder)
      .filePath(
          QString::fromLatin1(kSettingsFileName.data(), static_cast<qsizetype>(kSettingsFileName.size())));
}
QString ProgramFiles::CalculatorPage() const {
  // Decoded as UTF-8 because the page name is not plain ASCII.
  return QDir(cache_folder).filePath(QString::fromUtf8(kCalculatorPageName));
}

ProgramFiles FindProgramFiles(const QString& program_folder, const QString& installed_module_folder) {
  ProgramFiles files;
  files.program_folder = program_folder;
  // isFile means that a folder, or a missing entry, with the marker's name leaves the copy
  // installed.
  files.portable =
      QFileInfo(QDir(program_folder).filePath(QString::fromLatin1(kPortableMarkerName))).isFile();
  if (files.portable) {
    // Every folder is the program folder, and the XDG lookups are skipped.
    files.config_folder = files.data_folder = files.cache_folder = files.module_folder =
        files.open_file_folder = program_folder;
    return files;
  }
  files.config_folder = XdgFolder(QStandardPaths::GenericConfigLocation, ".config");
  files.data_folder = XdgFolder(QStandardPaths::GenericDataLocation, ".local/share");
  files.cache_folder = XdgFolder(QStandardPaths::GenericCacheLocation, ".cache");
  // filePath keeps an absolute module folder as it is; a relative one is joined to the program
  // folder.
  files.module_folder = QDir::cleanPath(QDir(program_folder).filePath(installed_module_folder));
  files.open_file_folder = QDir::homePath();
  return files;
}

const ProgramFiles& CurrentProgramFiles() {
  // The lambda runs once, on the first call; later calls return the same object.
  static const ProgramFiles files = [] {
    ProgramFiles found = FindProgramFiles(RunningProgramFolder(), QString::fromUtf8(LQ_INSTALLED_MODULE_DIR));
    // The bet calculator's program lives among the modules, beside the browser module.
    if (RunningProgramName() == QLatin1String(kCalculatorProgramName))
      found.module_folder = found.program_folder;
    return found;
  }();
  return files;
}

bool PrepareFolder(const QString& folder) {
  // An empty name fails at once without touching the disk; encodeName gives the path in the file
  // system's byte encoding.
  return !folder.isEmpty() && MakeOwnerOnlyFolders(QFile::encodeName(folder).toStdString());
}

bool UpdatesInstallHere(const ProgramFiles& files) {
  // access tests write permission for the real user; an installed copy fails before the disk is
  // checked at all.
  return files.portable && !files.program_folder.isEmpty() &&
         ::access(QFile::encodeName(files.program_folder).constData(), W_OK) == 0;
}

QString DescribeProgramFiles(const ProgramFiles& files, bool chinese) {
  QString text;
  if (chinese) {
    text += files.portable
                ? QStringLiteral("文件（便携版：程序旁有 %1，文件都放在程序旁边）：\n")
                      .arg(QString::fromLatin1(kPortableMarkerName))
                : QStringLiteral("文件（安装版；程序旁放有 %1 的便携版则把文件都放在程序旁边）：\n")
                      .arg(QString::fromLatin1(kPortableMarkerName));
    text += QStringLiteral("  设置文件       %1\n").arg(files.SettingsFile());
    text += QStringLiteral("  设置数据库     %1\n").arg(files.DatabaseFile());
    // The second argument fills %2 only for a portable copy, since only such a copy installs its
    // own updates.
    text += QStringLiteral("  缓存           %1（倍投器网页%2）\n")
                .arg(files.cache_folder, files.portable ? QStringLiteral("、更新的下载") : QString());
    return text;
  }
  if (files.portable) {
    text += QStringLiteral("Files (a portable copy: %1 lies beside the program):\n")
                .arg(QString::fromLatin1(kPortableMarkerName));
  } else {
    text += QStringLiteral(
                "Files (an installed copy; a copy with %1 beside its program keeps them "
                "all beside it):\n")
                .arg(QString::fromLatin1(kPortableMarkerName));
  }
  text += QStringLiteral("  settings       %1\n").arg(files.SettingsFile());
  text += QStringLiteral("  database       %1\n").arg(files.DatabaseFile());
  text += QStringLiteral("  cache          %1 (the bet calculator page%2)\n")
              .arg(files.cache_folder, files.portable ? QStringLiteral(", an update's download") : QString());
  return text;
}

}  // namespace lq::ui
