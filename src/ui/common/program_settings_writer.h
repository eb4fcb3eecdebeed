#pragma once
// Changes keys of the program settings "lqycq.ini" in place: every other line (the user's
// comments, other sections, keys the program does not know) stays as it was.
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

}  // namespace lq::ui
