#include "ui/common/program_settings_writer.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <vector>

#include "core/files/owner_only_file.h"
#include "core/settings/program_settings.h"
#include "orchestration/other_programs.h"

namespace lq::ui {

namespace {
constexpr std::size_t kLongestName = 200;

// A name the file's list can hold as one item and read back the same: no list or line
// separators, no quoting or escapes of the ini format, no comment or special-value start.
bool FitsTheList(const std::string& name) {
  if (name.empty() || name.size() > kLongestName) return false;
  if (name.front() == ' ' || name.back() == ' ' || name.front() == '@') return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f || c == ',' || c == ';' || c == '"' || c == '\\' || c == '=' || c == '#' ||
           c == '[' || c == ']';
  });
}

std::vector<std::string> Items(const QString& value) {
  std::vector<std::string> items;
  QString text = value.trimmed();
  text.remove(QLatin1Char('"'));
  for (const QString& item : text.split(QLatin1Char(','))) {
    const QString trimmed = item.trimmed();
    if (!trimmed.isEmpty()) items.push_back(trimmed.toStdString());
  }
  return items;
}

QString Line(const std::vector<std::string>& programs) {
  QString line = QStringLiteral("programs=");
  for (std::size_t i = 0; i < programs.size(); ++i)
    line += (i == 0 ? QString() : QStringLiteral(", ")) + QString::fromStdString(programs[i]);
  return line;
}

bool IsSection(const QString& line) {
  const QString trimmed = line.trimmed();
  return trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'));
}
}  // namespace

bool AddGroupSendProgram(const QString& path, const std::string& program, std::string* error) {
  const auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (!FitsTheList(program)) return fail("程序名“" + program + "”含有设置文件的列表中不能写的字符");
  QByteArray bytes;
  if (QFile::exists(path)) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return fail("无法读取 " + path.toStdString());
    bytes = file.readAll();
  }
  const bool crlf = bytes.contains("\r\n");
  QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
  for (QString& line : lines)
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();

  const auto section = std::find_if(lines.begin(), lines.end(), [](const QString& l) {
    return l.trimmed() == QStringLiteral("[group_send]");
  });
  if (section == lines.end()) {
    lines << QString() << QStringLiteral("[group_send]")
          << Line(WithProgram(GroupSendSettings{}.programs, program));
  } else {
    const auto first = section + 1;
    const auto end = std::find_if(first, lines.end(), IsSection);
    const auto key = std::find_if(first, end, [](const QString& l) {
      const qsizetype equals = l.indexOf(QLatin1Char('='));
      return equals > 0 && l.left(equals).trimmed() == QStringLiteral("programs");
    });
    if (key == end) {
      lines.insert(first, Line(WithProgram(GroupSendSettings{}.programs, program)));
    } else {
      const std::vector<std::string> listed = Items(key->mid(key->indexOf(QLatin1Char('=')) + 1));
      const std::vector<std::string> wanted = WithProgram(listed, program);
      if (wanted == listed) return true;
      *key = Line(wanted);
    }
  }
  const QString eol = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
  const QByteArray text = (lines.join(eol) + eol).toUtf8();
  const FileWriteResult written = WriteOwnerOnlyFile(QFile::encodeName(path).toStdString(),
                                                     std::string_view(text.constData(), text.size()));
  if (!written) return fail("无法写入 " + path.toStdString() + "：" + written.Reason());
  return true;
}

}  // namespace lq::ui
