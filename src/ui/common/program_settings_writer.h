#pragma once
// Changes keys of the program settings "lqycq.ini" in place: every other line (the user's
// comments, other sections, keys the program does not know) and the file's line ends stay as
// they were.
#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace lq::ui {

struct IniKeyValue {
  std::string section;  // e.g. "sources"
  std::string key;      // e.g. "chart_page_host"
  std::string value;    // one line
};

// `text` (an INI file's contents) with each key set: the key's line in its section replaced, or
// a line added at the end of the section (the section added at the end of the file when it is
// missing).
std::string WithIniKeys(const std::string& text, const std::vector<IniKeyValue>& keys);

// Whether an INI file's contents hold bytes no text holds (a zero byte or another control
// character besides tab, line and page ends): a binary file, or one overwritten with something else.
bool HoldsUnreadableBytes(std::string_view text);

// `text` with only its lines that an INI file can hold: section headers, key lines, comments and
// blank lines, none with unreadable bytes.
std::string ReadableIniLines(const std::string& text);

// What the user is told at start about a settings file with unreadable bytes, and what a save
// will do with it.
QString UnreadableSettingsFileNote(const QString& path);

// Sets the keys in the file `path` (made when missing), owner-only, replaced in one step.
// A file with unreadable bytes is first kept whole beside it ("<path>.unreadable-<time>") and
// the new file holds its readable lines and the keys, never anything after the unreadable ones.
// "" when it worked, otherwise why not, naming the file.
QString SaveIniKeys(const QString& path, const std::vector<IniKeyValue>& keys);

// Adds `program` (a WM_CLASS name) to [group_send] programs of the file at `path`: appended to
// the list the file holds, or, where the file has no such key, to the program's default list;
// a name already listed (any case) changes nothing. The file is replaced in one step, owner-only.
// False, with the reason in the user's words in `error`, when the name cannot be a list item
// (a comma, a quote, a line break and the like) or the file cannot be read or written.
bool AddGroupSendProgram(const QString& path, const std::string& program, std::string* error);

}  // namespace lq::ui
