#pragma once
// A Wayland compositor started headless for a test, with Xwayland: what the tests that start
// mutter, sway or KWin share. Each runs in a folder of the test's own that is also its runtime
// folder ($XDG_RUNTIME_DIR) and home, with nothing of the test's environment but PATH and what
// the test names, inside a D-Bus session of its own (dbus-run-session), in a session (process
// group) of its own with its output in a log, so that ending it ends what it started (Xwayland,
// its D-Bus session, its clients). Where the compositor can run a command once Xwayland is up
// (sway's exec, KWin's last argument), that command writes what its environment names (the X
// display, the Wayland display, ...) into the folder's "said" file, one word each.
#include <fcntl.h>
#include <net/if.h>
#include <pwd.h>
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
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/command_output.h"
#include "e2e/eventually.h"
#include "e2e/files.h"

namespace lq::e2e {

inline bool OnPath(const char* program) {
  const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Runs `argv` (looked for on the PATH) in a session of its own, its output in `log`; its id, or
// -1 when it could not be started.
inline pid_t StartInSession(std::vector<std::string> argv, const std::filesystem::path& log) {
  std::fflush(stdout);  // the child would write out what is buffered once more
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::setsid();
  if (std::freopen(log.c_str(), "w", stdout) == nullptr || std::freopen(log.c_str(), "a", stderr) == nullptr)
    ::_exit(126);
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  ::_exit(127);
}

// Ends the session StartInSession began (every process of its group) and waits for its leader
// and then for the rest of the group (Xwayland, the D-Bus daemon), which may still be writing
// into the compositor's folder.
inline void EndSession(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(-pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  const pid_t group = pid;
  if (!Eventually(std::chrono::seconds(30), [group] { return ::kill(-group, 0) != 0; }))
    ::kill(-group, SIGKILL);
  pid = -1;
}

// Moves this (still single-threaded) test process into a mount and network namespace of its
// own: a /tmp/.X11-unix of its own and a loopback of its own, so no other X server of the
// machine can take or remove the sockets of the compositor's Xwayland. The display's number is
// still taken through the lock files in the machine's /tmp (/tmp/.X<n>-lock). Whether it did;
// false leaves the process where it was (an unprivileged run).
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

// The names a desktop session gives the programs started in it. A test run from a desktop (a
// user's Wayland session, a CI runner's) has them for that desktop, and every program the test
// starts would take that desktop for its own session's: Wayland's clipboard and keyboard, the
// session and accessibility buses of another session than the compositor the test started.
inline constexpr const char* kSessionNames[] = {
    "WAYLAND_DISPLAY",     "WAYLAND_SOCKET",     "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS",
    "AT_SPI_BUS_ADDRESS",  "SWAYSOCK",           "I3SOCK",          "XDG_SESSION_TYPE",
    "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP"};

// The session names of the test's own compositor for what the test starts from here on, in
// place of the desktop's the test runs in: `values` set (NAME, value), every other session name
// unset. The test's environment as it was comes back at the end.
class OwnSessionEnvironment {
 public:
  explicit OwnSessionEnvironment(const std::vector<std::pair<std::string, std::string>>& values) {
    for (const char* name : kSessionNames) {
      const char* value = std::getenv(name);
      before_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
    for (const auto& [name, value] : values) Set(name, value);
  }
  ~OwnSessionEnvironment() {
    for (const auto& [name, value] : before_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }
  OwnSessionEnvironment(const OwnSessionEnvironment&) = delete;
  OwnSessionEnvironment& operator=(const OwnSessionEnvironment&) = delete;
  // Sets `name` (one of kSessionNames) for what is started from here on; "" unsets it.
  void Set(const std::string& name, const std::string& value) {
    if (value.empty())
      ::unsetenv(name.c_str());
    else
      ::setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> before_;
};

// What differs from one compositor to the next.
struct CompositorStart {
  std::vector<std::string> argv;         // the compositor and its arguments
  std::vector<std::string> environment;  // NAME=value, besides PATH, HOME and XDG_RUNTIME_DIR
  // A mount namespace of the compositor's alone, with a /tmp/.X11-unix of its own, where the
  // machine lets it: Xwayland's socket files stay there, and the test's X clients reach it by
  // its abstract socket (the network namespace stays the test's).
  bool own_mounts = false;
};

class CompositorRun {
 public:
  // The folder, made from `pattern` (mkdtemp), private to the user the compositor runs as:
  // the test's, or nobody when `ordinary_user` and the test runs as root (sway refuses root).
  CompositorRun(std::string pattern, bool ordinary_user = false) {
    if (::mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    if (ordinary_user && ::geteuid() == 0) {
      const passwd* user = ::getpwnam("nobody");
      if (user == nullptr) return;
      uid_ = user->pw_uid;
      gid_ = user->pw_gid;
      if (::chown(folder_.c_str(), uid_, gid_) != 0) return;
      runuser_ = true;
    }
    ::chmod(folder_.c_str(), 0700);
  }
  ~CompositorRun() {
    EndSession(pid_);
    std::error_code error;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, error);
  }
  CompositorRun(const CompositorRun&) = delete;
  CompositorRun& operator=(const CompositorRun&) = delete;

  const std::filesystem::path& Folder() const { return folder_; }
  // `text` as the folder's file `name`, the compositor's user's; `mode` its permissions.
  std::filesystem::path Write(const std::string& name, const std::string& text, mode_t mode = 0600) const {
    const std::filesystem::path path = folder_ / name;
    WriteFile(path, text);
    ::chmod(path.c_str(), mode);
    if (runuser_ && ::chown(path.c_str(), uid_, gid_) != 0) return {};
    return path;
  }
  // The shell words of a command that writes `words` (shell expansions) into the said file.
  std::string SayCommand(const std::string& words) const {
    const std::string part = (folder_ / "said.part").string();
    return "echo \"" + words + "\" > " + part + " && mv " + part + " " + (folder_ / "said").string();
  }

  // Starts the compositor; whether it could be.
  bool Start(const CompositorStart& start) {
    if (folder_.empty()) return false;
    std::vector<std::string> argv;
    if (runuser_) argv = {"runuser", "-u", "nobody", "--"};
    argv.insert(argv.end(), {"env", "-i", "PATH=/usr/bin:/bin", "HOME=" + folder_.string(),
                             "XDG_RUNTIME_DIR=" + folder_.string()});
    argv.insert(argv.end(), start.environment.begin(), start.environment.end());
    own_mounts_ = start.own_mounts && CommandStatus("unshare -m true >/dev/null 2>&1") == 0;
    if (own_mounts_)
      argv.insert(
          argv.end(),
          {"unshare", "-m", "sh", "-c",
           "mkdir -p /tmp/.X11-unix && mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix && exec \"$@\"",
           "sh"});
    argv.insert(argv.end(), {"dbus-run-session", "--"});
    argv.insert(argv.end(), start.argv.begin(), start.argv.end());
    pid_ = StartInSession(argv, folder_ / "compositor.log");
    return pid_ > 0;
  }
  // Waits until `ready` holds, or the compositor ended (which Ended() then tells); whether
  // `ready` held.
  bool WaitFor(std::chrono::milliseconds limit, const std::function<bool()>& ready) {
    if (pid_ <= 0) return false;
    bool held = false;
    Eventually(limit, [&] {
      held = ready();
      if (!held && ::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        ended_ = true;
      }
      return held || ended_;
    });
    return held;
  }
  // Waits until the compositor's command has said its words; whether it said `words` of them.
  bool WaitUntilSaid(std::chrono::milliseconds limit, std::size_t words) {
    const std::filesystem::path said = folder_ / "said";
    if (!WaitFor(limit, [&] { return std::filesystem::exists(said); })) return false;
    std::istringstream in(ReadFile(said));
    for (std::string word; in >> word;) said_.push_back(word);
    return said_.size() == words;
  }
  bool Ended() const { return ended_; }
  bool OwnMounts() const { return own_mounts_; }
  // The said file's word `i` ("" when there is none).
  std::string Said(std::size_t i) const { return i < said_.size() ? said_[i] : std::string(); }
  std::string Log() const { return ReadFile(folder_ / "compositor.log"); }

  // A shell command's words that run it as a Wayland client of this compositor.
  std::string WaylandClient(const std::string& wayland_display, const std::string& command) const {
    return "XDG_RUNTIME_DIR=" + folder_.string() + " WAYLAND_DISPLAY=" + wayland_display + " " + command;
  }
  // The text of the Wayland clipboard, as a native Wayland program pastes it (wl-paste).
  std::string WaylandClipboard(const std::string& wayland_display) const {
    return CommandOutput(WaylandClient(wayland_display, "wl-paste -n 2>/dev/null"));
  }

 private:
  std::filesystem::path folder_;
  bool runuser_ = false;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  pid_t pid_ = -1;
  bool own_mounts_ = false;
  bool ended_ = false;
  std::vector<std::string> said_;
};

}  // namespace lq::e2e
