#pragma once
// Changes keys of the program settings "lqycq.ini" in place: every other line (the user's
// comments, other sections, keys the program does not know) and the file's line ends stay as
// they were.
#include <QString>
#include <string>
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

// Sets the keys in the file `path` (made when missing), owner-only, replaced in one step.
// "" when it worked, otherwise why not, naming the file.
QString SaveIniKeys(const QString& path, const std::vector<IniKeyValue>& keys);

// Adds `program` (a WM_CLASS name) to [group_send] programs of the file at `path`: appended to
// the list the file holds, or, where the file has no such key, to the program's default list;
// a name already listed (any case) changes nothing. The file is replaced in one step, owner-only.
// False, with the reason in the user's words in `error`, when the name cannot be a list item
// (a comma, a quote, a line break and the like) or the file cannot be read or written.
bool AddGroupSendProgram(const QString& path, const std::string& program, std::string* error);

}  // namespace lq::ui
