#include "ui/common/program_settings_writer.h"

#include <QFile>
#include <string_view>

#include "core/files/owner_only_file.h"

namespace lq::ui {

namespace {

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The section a line opens ("" when it opens none).
bool SectionOf(std::string_view line, std::string_view& name) {
  const std::string_view t = Trimmed(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  name = Trimmed(t.substr(1, t.size() - 2));
  return true;
}

bool IsKeyLine(std::string_view line, std::string_view key) {
  const std::string_view t = Trimmed(line);
  if (t.empty() || t.front() == ';' || t.front() == '#') return false;
  const std::size_t eq = t.find('=');
  return eq != std::string_view::npos && Trimmed(t.substr(0, eq)) == key;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

void SetKey(std::vector<std::string>& lines, const IniKeyValue& kv) {
  const std::string line = kv.key + "=" + kv.value;
  bool in_section = false;
  std::ptrdiff_t last_in_section = -1;  // the section's last line that is not blank
  std::ptrdiff_t header = -1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view name;
    if (SectionOf(lines[i], name)) {
      in_section = name == kv.section;
      if (in_section && header < 0) {
        header = static_cast<std::ptrdiff_t>(i);
        last_in_section = header;
      }
      continue;
    }
    if (!in_section) continue;
    if (IsKeyLine(lines[i], kv.key)) {
      lines[i] = line;
      return;
    }
    if (!Trimmed(lines[i]).empty()) last_in_section = static_cast<std::ptrdiff_t>(i);
  }
  if (header >= 0) {
    lines.insert(lines.begin() + last_in_section + 1, line);
    return;
  }
  if (!lines.empty() && !Trimmed(lines.back()).empty()) lines.emplace_back();
  lines.push_back("[" + kv.section + "]");
  lines.push_back(line);
}

}  // namespace

std::string WithIniKeys(const std::string& text, const std::vector<IniKeyValue>& keys) {
  std::vector<std::string> lines = Lines(text);
  for (const IniKeyValue& kv : keys) SetKey(lines, kv);
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

QString SaveIniKeys(const QString& path, const std::vector<IniKeyValue>& keys) {
  std::string text;
  QFile file(path);
  if (file.exists()) {
    if (!file.open(QIODevice::ReadOnly))
      return QStringLiteral("无法读取设置文件 %1：%2").arg(path, file.errorString());
    text = file.readAll().toStdString();
  }
  const FileWriteResult written =
      WriteOwnerOnlyFile(QFile::encodeName(path).toStdString(), WithIniKeys(text, keys));
  if (written) return {};
  return QStringLiteral("无法写入设置文件 %1：%2").arg(path, QString::fromStdString(written.Reason()));
}

}  // namespace lq::ui
