#pragma once
// What the tests that start a Wayland compositor headless share: whether a program is on the
// PATH, and the compositor started in a session (process group) of its own with its output in
// a log, so that ending it ends what it started (Xwayland, its D-Bus session, its clients).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/eventually.h"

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

}  // namespace lq::e2e
