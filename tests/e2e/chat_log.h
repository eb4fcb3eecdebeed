#pragma once
// The log a chat window of the suite's own writes (tests/fixtures/chat_window and wine_chat):
// one line a happening, its word ("ready", "sent") and a space before its text, the text
// escaped as the probe's report escapes it.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/files.h"
#include "e2e/probe_report.h"

namespace lq::e2e {

// The texts of the lines of `log` that begin with `what` and a space, that beginning taken off,
// unescaped, in order.
inline std::vector<std::string> LogLines(const std::filesystem::path& log, const std::string& what) {
  std::vector<std::string> found;
  std::istringstream lines(ReadFile(log));
  std::string line;
  while (std::getline(lines, line))
    if (line.compare(0, what.size() + 1, what + " ") == 0)
      found.push_back(Unescaped(line.substr(what.size() + 1)));
  return found;
}

}  // namespace lq::e2e
