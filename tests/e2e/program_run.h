#pragma once
// What the end-to-end tests share: the real program started in a folder of its own on an X
// server of its own, and waiting for a condition within a generous bound.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace lq::e2e {

// Polls `done` until it holds or `limit` has passed; whether it held. The bound is generous: a
// loaded machine only makes the wait longer, never the outcome different.
inline bool Eventually(std::chrono::milliseconds limit, const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

// The child's part of starting `folder`/lqplan: a process group of its own (so the test ends
// the program and what it started together), the browser engine off, `environment` set, its
// output in `folder`/lqplan.log, and the folder as its current one when `in_folder`.
inline void PrepareProgramChild(const std::filesystem::path& folder,
                                const std::vector<std::pair<std::string, std::string>>& environment,
                                bool in_folder) {
  ::setsid();
  for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  ::setenv("LQ_NO_WEB_ENGINE", "1", 1);
  if (in_folder && ::chdir(folder.c_str()) != 0) ::_exit(127);
  const std::string log = (folder / "lqplan.log").string();
  std::freopen(log.c_str(), "w", stdout);
  std::freopen(log.c_str(), "a", stderr);
}

// Starts `folder`/lqplan under xvfb-run (an X server of its own, ended with it), prepared as
// PrepareProgramChild says. The child's id, or -1 when it could not be made.
inline pid_t StartProgramUnderXvfb(const std::filesystem::path& folder,
                                   const std::vector<std::pair<std::string, std::string>>& environment,
                                   bool in_folder = false) {
  std::fflush(stdout);  // the child would write out what is buffered once more
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  PrepareProgramChild(folder, environment, in_folder);
  const std::string program = (folder / "lqplan").string();
  ::execlp("xvfb-run", "xvfb-run", "-a", "-s", "-screen 0 1600x1200x24", program.c_str(),
           static_cast<char*>(nullptr));
  ::_exit(127);
}

// Starts `folder`/lqplan itself on the X server `display` the test runs (beside other X
// clients of the test, such as the fake messenger), prepared as PrepareProgramChild says. The
// program's id, or -1 when it could not be made.
inline pid_t StartProgramOnDisplay(const std::filesystem::path& folder, const std::string& display,
                                   const std::vector<std::pair<std::string, std::string>>& environment) {
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::setenv("DISPLAY", display.c_str(), 1);
  PrepareProgramChild(folder, environment, false);
  const std::string program = (folder / "lqplan").string();
  ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
  ::_exit(127);
}

// How the program started by StartProgramUnderXvfb or StartProgramOnDisplay ended, read from
// its wait status: xvfb-run passes the program's exit code on, and a program ended by signal N
// as 128 + N (the shell's way).
struct ProgramEnd {
  int exit_code = -1;  // -1 when a signal ended it
  int signal = 0;      // the signal that ended the program (or xvfb-run), 0 for none
};
inline ProgramEnd ProgramEndOf(int wait_status) {
  ProgramEnd end;
  if (WIFSIGNALED(wait_status)) {
    end.signal = WTERMSIG(wait_status);
  } else if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) > 128) {
    end.signal = WEXITSTATUS(wait_status) - 128;
  } else if (WIFEXITED(wait_status)) {
    end.exit_code = WEXITSTATUS(wait_status);
  }
  return end;
}

}  // namespace lq::e2e
