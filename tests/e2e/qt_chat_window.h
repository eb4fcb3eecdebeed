#pragma once
// One window of the suite's Qt chat (tests/fixtures/chat_window) on a desktop of a test's own,
// with its log: as an X11 client of `display`, or with `environment` naming another platform
// (QT_QPA_PLATFORM=wayland and the compositor's socket: a native Wayland program); `options`
// go to the chat besides its caption and log ("--class", "--close-after", ...).
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e/chat_log.h"
#include "fixtures/irc_chat/x_desktop.h"

namespace lq::e2e {

class QtChat {
 public:
  QtChat(const std::string& display, const std::filesystem::path& folder, const std::string& caption,
         const std::vector<std::pair<std::string, std::string>>& environment = {},
         const std::vector<std::string>& options = {})
      : log_(folder / (caption + ".log")) {
    std::vector<std::string> argv = {LQ_CHAT_WINDOW, "--caption", caption, "--log", log_.string()};
    argv.insert(argv.end(), options.begin(), options.end());
    std::vector<std::pair<std::string, std::string>> with_display = {{"DISPLAY", display},
                                                                     {"QT_QPA_PLATFORM", "xcb"}};
    with_display.insert(with_display.end(), environment.begin(), environment.end());
    pid_ = lq::testing::StartChild(argv, log_.string() + ".out", with_display);
  }
  ~QtChat() { lq::testing::EndChild(pid_); }
  QtChat(const QtChat&) = delete;
  QtChat& operator=(const QtChat&) = delete;
  // The texts of the log's lines that begin with `what` ("ready", "sent").
  std::vector<std::string> Lines(const std::string& what) const { return LogLines(log_, what); }
  // Waits until the chat has ended (a window closing itself ends it), at most `limit`: a pidfd
  // becomes readable at the end. Whether it has.
  bool WaitEnded(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return true;
    const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (ended < 0) return false;
    pollfd fd{ended, POLLIN, 0};
    const bool gone = ::poll(&fd, 1, static_cast<int>(limit.count())) == 1;
    ::close(ended);
    if (gone && ::waitpid(pid_, nullptr, 0) == pid_) pid_ = -1;
    return pid_ <= 0;
  }

 private:
  std::filesystem::path log_;
  pid_t pid_ = -1;
};

}  // namespace lq::e2e
