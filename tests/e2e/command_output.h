#pragma once
// The helper programs a test runs (wl-paste, wl-copy, xclip, swaymsg, dbus-send, ...), each
// within a time limit: one that hangs (a clipboard owner that never answers, a compositor that
// stopped serving) fails the test that ran it, naming the command, and is ended with all it
// started, instead of holding the test until ctest's timeout.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "e2e/eventually.h"

namespace lq::e2e {

// How long a helper program gets unless its caller says otherwise: far longer than any of them
// takes on a loaded machine, short of ctest's timeout.
inline constexpr std::chrono::seconds kHelperLimit{300};

struct CommandRun {
  std::string out;     // what it wrote to its standard output (when it was read)
  int status = -1;     // its exit status; -1 when it could not start, was killed or did not end
  bool ended = false;  // whether it ended within its limit (else it and its group were killed)
};

// Runs the shell command `command` (sh -c) in a process group of its own; its standard output
// is read whole when `capture` (a command that leaves a process behind holding it, as wl-copy
// does, must not be captured), else it goes to the test's. When it has not ended within
// `limit`, its group is killed and the test fails, naming it.
inline CommandRun RunCommand(const std::string& command, std::chrono::milliseconds limit, bool capture) {
  CommandRun run;
  int pipe[2] = {-1, -1};
  if (capture && ::pipe2(pipe, O_CLOEXEC) != 0) return run;
  std::fflush(stdout);  // the child would write out what is buffered once more
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    if (capture) ::dup2(pipe[1], STDOUT_FILENO);
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (capture) ::close(pipe[1]);
  if (pid < 0) {
    if (capture) ::close(pipe[0]);
    return run;
  }
  ::setpgid(pid, pid);  // (also here: the group exists before it is killed, whoever runs first)
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const auto left = [&] {
    return std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
               .count());
  };
  bool open = capture;
  while (open && left() > 0) {
    pollfd p{pipe[0], POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(std::min<long long>(left(), 1000))) <= 0) continue;
    char buffer[65536];
    const ssize_t got = ::read(pipe[0], buffer, sizeof buffer);
    if (got > 0)
      run.out.append(buffer, static_cast<std::size_t>(got));
    else
      open = false;  // the end of its output (or an error reading it)
  }
  if (capture) ::close(pipe[0]);
  int status = 0;
  run.ended = !open && Eventually(std::chrono::milliseconds(left()),
                                  [&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
  if (!run.ended) {
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    ADD_FAILURE() << "`" << command << "` did not end within "
                  << std::chrono::duration_cast<std::chrono::seconds>(limit).count() << " s: ended";
    return run;
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// What a shell command writes to its standard output, whole; empty when it cannot start or does
// not end within `limit` (the test then fails, naming it).
inline std::string CommandOutput(const std::string& command, std::chrono::milliseconds limit = kHelperLimit) {
  return RunCommand(command, limit, true).out;
}

// A shell command's exit status, its output the test's; -1 when it cannot start, is killed or
// does not end within `limit` (the test then fails, naming it).
inline int CommandStatus(const std::string& command, std::chrono::milliseconds limit = kHelperLimit) {
  return RunCommand(command, limit, false).status;
}

}  // namespace lq::e2e
