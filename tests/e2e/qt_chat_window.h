#pragma once
// One window of the suite's Qt chat (tests/fixtures/chat_window) on a desktop of a test's own,
// with its log: as an X11 client of `display`, or with `environment` naming another platform
// (QT_QPA_PLATFORM=wayland and the compositor's socket: a native Wayland program).
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/files.h"
#include "e2e/probe_report.h"
#include "fixtures/irc_chat/x_desktop.h"

namespace lq::e2e {

class QtChat {
 public:
  QtChat(const std::string& display, const std::filesystem::path& folder, const std::string& caption,
         const std::vector<std::pair<std::string, std::string>>& environment = {})
      : log_(folder / (caption + ".log")) {
    std::fflush(stdout);  // the child would write out what is buffered once more
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setenv("DISPLAY", display.c_str(), 1);
      ::setenv("QT_QPA_PLATFORM", "xcb", 1);
      for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
      const std::string out = log_.string() + ".out";
      if (std::freopen(out.c_str(), "w", stdout) == nullptr ||
          std::freopen(out.c_str(), "a", stderr) == nullptr)
        ::_exit(126);
      ::execl(LQ_CHAT_WINDOW, LQ_CHAT_WINDOW, "--caption", caption.c_str(), "--log", log_.c_str(), nullptr);
      ::_exit(127);
    }
  }
  ~QtChat() { lq::testing::EndChild(pid_); }
  QtChat(const QtChat&) = delete;
  QtChat& operator=(const QtChat&) = delete;
  // The texts of the log's lines that begin with `what` ("ready", "sent").
  std::vector<std::string> Lines(const std::string& what) const {
    std::vector<std::string> found;
    std::istringstream lines(ReadFile(log_));
    std::string line;
    while (std::getline(lines, line))
      if (line.compare(0, what.size() + 1, what + " ") == 0)
        found.push_back(Unescaped(line.substr(what.size() + 1)));
    return found;
  }

 private:
  std::filesystem::path log_;
  pid_t pid_ = -1;
};

}  // namespace lq::e2e
