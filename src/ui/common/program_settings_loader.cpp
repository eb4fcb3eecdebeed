#include "ui/common/program_settings_loader.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/owner_only_file.h"
#include "ui/common/program_settings_writer.h"

namespace lq::ui {

namespace {

constexpr std::string_view kDefaultIni =
    "[database]\n"
    "password=mzk\n"
    "\n"
    "[sources]\n"
    "chart_page_host=\n"
    "chart_data_host=\n"
    "\n"
    "[maker]\n"
    "web_server=\n"
    "download_server=\n"
    "site_url=\n"
    "\n"
    "[tools]\n"
    "calculator=\n"
    "\n"
    "[update]\n"
    "public_key=\n"
    "\n"
    "[group_send]\n";

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

// The file as written when there is none: every key, the group send's lists as the program's
// own defaults.
std::string DefaultIni() {
  const GroupSendSettings defaults;
  return std::string(kDefaultIni) + "programs=" + Joined(defaults.programs) + "\n" +
         "skip_titles=" + Joined(defaults.skip_titles) + "\n" +
         "send_with_ctrl_return=" + Joined(defaults.send_with_ctrl_return) + "\n";
}

// Creates the file, owner-only, only when nothing is there; the result does not matter (a
// folder that cannot be written leaves the program on its defaults).
void CreateDefaultFile(const QString& path) {
  WriteNewOwnerOnlyFile(QFile::encodeName(path).toStdString(), DefaultIni());
}

void Read(const QSettings& ini, const char* key, std::string& value) {
  const QVariant stored = ini.value(QString::fromLatin1(key));
  if (!stored.isValid()) return;
  // An unquoted value with commas comes back as a list: it is still one text.
  const QString text = stored.typeId() == QMetaType::QStringList
                           ? stored.toStringList().join(QLatin1Char(','))
                           : stored.toString();
  value = text.toStdString();
}

// A comma-separated list; each item without the blanks around it, empty items left out. A key
// that is there but empty gives an empty list.
void ReadList(const QSettings& ini, const char* key, std::vector<std::string>& values) {
  const QVariant stored = ini.value(QString::fromLatin1(key));
  if (!stored.isValid()) return;
  // The reader splits a value at its commas outside quotes: a single text is one item, such
  // as "Chat, Pro" written in quotes.
  const QStringList items =
      stored.typeId() == QMetaType::QStringList ? stored.toStringList() : QStringList{stored.toString()};
  values.clear();
  for (const QString& item : items) {
    const QString trimmed = item.trimmed();
    if (!trimmed.isEmpty()) values.push_back(trimmed.toStdString());
  }
}

}  // namespace

ProgramSettings LoadProgramSettings(const QString& folder, QString* problem) {
  const QString path = QDir(folder).filePath(QString::fromLatin1(kProgramSettingsFileName));
  if (!QFile::exists(path)) CreateDefaultFile(path);
  if (QFile file(path); problem != nullptr && file.open(QIODevice::ReadOnly)) {
    const QByteArray bytes = file.readAll();
    if (HoldsUnreadableBytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
      *problem = UnreadableSettingsFileNote(path);
  }

  ProgramSettings settings;
  settings.settings_file = QFile::encodeName(path).toStdString();
  const QSettings ini(path, QSettings::IniFormat);
  Read(ini, "database/password", settings.database_password);
  Read(ini, "sources/chart_page_host", settings.chart_page_host);
  Read(ini, "sources/chart_data_host", settings.chart_data_host);
  Read(ini, "maker/web_server", settings.web_server);
  Read(ini, "maker/download_server", settings.download_server);
  Read(ini, "maker/site_url", settings.site_url);
  Read(ini, "tools/calculator", settings.calculator);
  Read(ini, "update/public_key", settings.update_public_key);
  ReadList(ini, "group_send/programs", settings.group_send.programs);
  ReadList(ini, "group_send/skip_titles", settings.group_send.skip_titles);
  ReadList(ini, "group_send/send_with_ctrl_return", settings.group_send.send_with_ctrl_return);

  if (settings.calculator.empty()) {
    for (const char* program : kCalculatorPrograms) {
      const QString found = QStandardPaths::findExecutable(QString::fromLatin1(program));
      if (!found.isEmpty()) {
        settings.calculator = found.toStdString();
        break;
      }
    }
  }
  return settings;
}

}  // namespace lq::ui
