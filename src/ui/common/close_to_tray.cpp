/*
 * Reads and writes one boolean key of an INI settings file.
 */
#include "ui/common/close_to_tray.h"

#include <QFile>
#include <QSettings>

#include "ui/common/program_settings_writer.h"

namespace lq::ui {

namespace {
constexpr char kKey[] = "tray/minimize_on_close";
}  // namespace

bool CloseToTrayWanted(const QString& settings_file) {
  // An empty path or a missing file gives false without opening QSettings.
  if (settings_file.isEmpty() || !QFile::exists(settings_file)) return false;
  return QSettings(settings_file, QSettings::IniFormat).value(QString::fromLatin1(kKey), false).toBool();
}

QString SaveCloseToTray(const QString& settings_file, bool on) {
  // Stored as the words true or false, which QSettings toBool reads back.
  return SaveIniKeys(settings_file, {{"tray", "minimize_on_close", on ? "true" : "false"}});
}

}  // namespace lq::ui
