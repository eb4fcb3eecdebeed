#include "ui/common/program_settings_writer.h"

#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <optional>
#include <string_view>

#include "core/files/owner_only_file.h"
#include "core/settings/program_settings.h"
#include "orchestration/other_programs.h"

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
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == std::string::npos) break;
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

// The value of `key` in `section`, trimmed; nothing when the file has no such line.
std::optional<std::string> ValueOf(const std::vector<std::string>& lines, std::string_view section,
                                   std::string_view key) {
  bool in_section = false;
  for (const std::string& line : lines) {
    std::string_view name;
    if (SectionOf(line, name)) {
      in_section = name == section;
    } else if (in_section && IsKeyLine(line, key)) {
      const std::string_view t = Trimmed(line);
      return std::string(Trimmed(t.substr(t.find('=') + 1)));
    }
  }
  return std::nullopt;
}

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

// The items of a list value as the ini reader takes them: split at each comma outside double
// quotes, blanks around an item dropped, a quoted part kept as it stands (its backslash escapes
// read), so "Chat, Pro", Other is two items.
std::vector<std::string> Items(std::string_view value) {
  std::vector<std::string> items;
  std::string item;
  std::size_t kept = 0;  // the length of `item` up to its last character that is not a blank
  bool quoted = false;
  const auto end_item = [&] {
    item.resize(kept);
    if (!item.empty()) items.push_back(item);
    item.clear();
    kept = 0;
  };
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '"') {
      quoted = !quoted;
      kept = item.size();
    } else if (c == '\\' && i + 1 < value.size()) {
      const char next = value[++i];
      item += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
      kept = item.size();
    } else if (c == ',' && !quoted) {
      end_item();
    } else if (quoted || (c != ' ' && c != '\t') || !item.empty()) {
      item += c;
      if (quoted || (c != ' ' && c != '\t')) kept = item.size();
    }
  }
  end_item();
  return items;
}

// An item as the list line holds it: as it stands when it needs no quotes, else quoted with
// its quotes, backslashes and line ends escaped.
std::string Quoted(const std::string& item) {
  if (FitsTheList(item)) return item;
  std::string out = "\"";
  for (const char c : item) {
    if (c == '"' || c == '\\') out += '\\';
    out += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
  }
  return out + '"';
}

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + Quoted(item);
  return out;
}

}  // namespace

std::string WithIniKeys(const std::string& text, const std::vector<IniKeyValue>& keys) {
  std::vector<std::string> lines = Lines(text);
  for (const IniKeyValue& kv : keys) SetKey(lines, kv);
  const std::string_view eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  std::string out;
  for (const std::string& line : lines) (out += line) += eol;
  return out;
}

bool HoldsUnreadableBytes(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f') || byte == 0x7f;
  });
}

std::string ReadableIniLines(const std::string& text) {
  std::string kept;
  for (const std::string& line : Lines(text)) {
    const std::string_view t = Trimmed(line);
    std::string_view name;
    const bool ini_line = t.empty() || t.front() == ';' || t.front() == '#' || SectionOf(line, name) ||
                          (t.find('=') != std::string_view::npos && t.front() != '=');
    if (ini_line && !HoldsUnreadableBytes(line)) kept += line + "\n";
  }
  return kept;
}

QString UnreadableSettingsFileNote(const QString& path) {
  return QStringLiteral(
             "设置文件 %1 中有无法识别的内容（不是文本的字节），其中能读出的设置照常使用，其余的被略过。\n"
             "下次保存设置时，原文件会完整地改名保存为 %1.unreadable-<日期时间>，"
             "新的设置文件只写入能读出的设置和新保存的设置。")
      .arg(path);
}

QString SaveIniKeys(const QString& path, const std::vector<IniKeyValue>& keys) {
  std::string text;
  QFile file(path);
  if (file.exists()) {
    if (!file.open(QIODevice::ReadOnly))
      return QStringLiteral("无法读取设置文件 %1：%2").arg(path, file.errorString());
    text = file.readAll().toStdString();
  }
  if (HoldsUnreadableBytes(text)) {
    // Kept whole beside it; the new file starts from what could be read.
    const QString aside = path + QStringLiteral(".unreadable-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const FileWriteResult kept = WriteOwnerOnlyFile(QFile::encodeName(aside).toStdString(), text);
    if (!kept)
      return QStringLiteral("无法保存设置文件 %1 的原样副本 %2：%3")
          .arg(path, aside, QString::fromStdString(kept.Reason()));
    text = ReadableIniLines(text);
  }
  const FileWriteResult written =
      WriteOwnerOnlyFile(QFile::encodeName(path).toStdString(), WithIniKeys(text, keys));
  if (written) return {};
  return QStringLiteral("无法写入设置文件 %1：%2").arg(path, QString::fromStdString(written.Reason()));
}

bool AddGroupSendProgram(const QString& path, const std::string& program, std::string* error) {
  const auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (!FitsTheList(program)) return fail("程序名“" + program + "”含有设置文件的列表中不能写的字符");
  std::string text;
  if (QFile file(path); file.exists()) {
    if (!file.open(QIODevice::ReadOnly)) return fail("无法读取 " + path.toStdString());
    text = file.readAll().toStdString();
  }
  const std::optional<std::string> value = ValueOf(Lines(text), "group_send", "programs");
  const std::vector<std::string> listed = value ? Items(*value) : GroupSendSettings{}.programs;
  const std::vector<std::string> wanted = WithProgram(listed, program);
  if (value && wanted == listed) return true;
  const QString why = SaveIniKeys(path, {{"group_send", "programs", Joined(wanted)}});
  return why.isEmpty() || fail(why.toStdString());
}

}  // namespace lq::ui
