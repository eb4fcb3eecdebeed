#pragma once
// A Wayland compositor started headless for a test, with Xwayland, in a folder of the test's own
// that is also its runtime folder ($XDG_RUNTIME_DIR), inside a D-Bus session of its own
// (dbus-run-session). The compositor runs a command of the test's once Xwayland is up; that
// command writes what its environment names (the X display, the Wayland display, the session
// bus, ...) into the folder's "said" file, one word each, and the session is Ok() once it has.
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/compositor_session.h"
#include "e2e/eventually.h"
#include "e2e/files.h"

namespace lq::e2e {

// Moves this (still single-threaded) test process into a mount and network namespace of its
// own: a /tmp/.X11-unix of its own, so the compositor's Xwayland takes display :0 beside any
// other X server of the machine, and a loopback of its own. Whether it did; false leaves the
// process where it was (an unprivileged run), and the compositor then finds a free display.
inline bool EnterOwnDisplayNamespace() {
  if (::unshare(CLONE_NEWNS | CLONE_NEWNET) != 0) return false;
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  ::mkdir("/tmp/.X11-unix", 01777);
  if (::mount("tmpfs", "/tmp/.X11-unix", "tmpfs", 0, "mode=1777") != 0) return false;
  // The new network namespace's loopback starts down.
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  bool up = ::ioctl(s, SIOCGIFFLAGS, &request) == 0;
  request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_RUNNING);
  up = up && ::ioctl(s, SIOCSIFFLAGS, &request) == 0;
  ::close(s);
  return up;
}

class CompositorRun {
 public:
  // The folder, made from `pattern` (mkdtemp), private to the user.
  explicit CompositorRun(std::string pattern) {
    if (::mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    ::chmod(folder_.c_str(), 0700);
  }
  // Starts `argv` (the compositor, as dbus-run-session's command) in a session of its own, with
  // `environment` only besides PATH, and HOME and XDG_RUNTIME_DIR at the folder; `said_words` is
  // how many words its command says. `prefix` goes before it all (runuser and its user).
  void Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
             int said_words, const std::vector<std::string>& prefix = {}) {
    said_words_ = said_words;
    if (folder_.empty()) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      const std::string out = (folder_ / "compositor.log").string();
      if (std::freopen(out.c_str(), "w", stdout) == nullptr ||
          std::freopen(out.c_str(), "a", stderr) == nullptr)
        ::_exit(126);
      std::vector<std::string> args = prefix;
      args.insert(args.end(), {"env", "-i", "PATH=/usr/bin:/bin", "HOME=" + folder_.string(),
                               "XDG_RUNTIME_DIR=" + folder_.string()});
      args.insert(args.end(), environment.begin(), environment.end());
      args.insert(args.end(), {"dbus-run-session", "--"});
      args.insert(args.end(), argv.begin(), argv.end());
      std::vector<char*> pointers;
      for (std::string& arg : args) pointers.push_back(arg.data());
      pointers.push_back(nullptr);
      ::execvp(pointers[0], pointers.data());
      ::_exit(127);
    }
  }
  ~CompositorRun() {
    if (pid_ > 0) {
      ::kill(-pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    std::error_code error;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, error);
  }
  CompositorRun(const CompositorRun&) = delete;
  CompositorRun& operator=(const CompositorRun&) = delete;

  const std::filesystem::path& Folder() const { return folder_; }
  // The shell words of a command that writes `words` (shell expansions) into the said file.
  std::string SayCommand(const std::string& words) const {
    const std::string part = (folder_ / "said.part").string();
    return "echo \"" + words + "\" > " + part + " && mv " + part + " " + (folder_ / "said").string();
  }
  // Waits until the compositor's command has said its words (or the compositor ended, which
  // Ended() then tells).
  bool WaitUntilSaid(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return false;
    Eventually(limit, [&] {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        ended_ = true;
      }
      return ended_ || std::filesystem::exists(folder_ / "said");
    });
    if (!std::filesystem::exists(folder_ / "said")) return false;
    std::istringstream in(ReadFile(folder_ / "said"));
    for (std::string word; in >> word;) said_.push_back(word);
    return static_cast<int>(said_.size()) == said_words_;
  }
  bool Ended() const { return ended_; }
  // The said file's word `i` ("" when there is none).
  std::string Said(std::size_t i) const { return i < said_.size() ? said_[i] : std::string(); }
  std::string Log() const { return ReadFile(folder_ / "compositor.log"); }

  // A shell command's words that run it as a Wayland client of this compositor.
  std::string WaylandClient(const std::string& wayland_display, const std::string& command) const {
    return "XDG_RUNTIME_DIR=" + folder_.string() + " WAYLAND_DISPLAY=" + wayland_display + " " + command;
  }
  // The text of the Wayland clipboard, as a native Wayland program pastes it (wl-paste).
  std::string WaylandClipboard(const std::string& wayland_display) const {
    FILE* pipe = ::popen(WaylandClient(wayland_display, "wl-paste -n 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return {};
    std::string text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    ::pclose(pipe);
    return text;
  }

 private:
  std::filesystem::path folder_;
  pid_t pid_ = -1;
  int said_words_ = 0;
  bool ended_ = false;
  std::vector<std::string> said_;
};

}  // namespace lq::e2e
