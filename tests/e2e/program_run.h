#pragma once
// What the end-to-end tests share: the real program started in a folder of its own on an X
// server of its own, waiting for a condition within a generous bound, and a file server.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "eventually.h"
#include "probe_report.h"

namespace lq::e2e {

// Reads the probe's report in `report_file` until `done` holds, for at most `limit`; the last
// report either way.
inline ProbeReport WaitForReport(const std::filesystem::path& report_file, std::chrono::milliseconds limit,
                                 const std::function<bool(const ProbeReport&)>& done) {
  ProbeReport report;
  Eventually(limit, [&] {
    report = ReadProbeReport(report_file);
    return done(report);
  });
  return report;
}

// The child's part of starting `folder`/lqplan: a process group of its own (so the caller ends
// the program, and the X server started for it, together), the browser engine off (unless
// `environment` sets LQ_NO_WEB_ENGINE=0), Qt on X (unless it sets QT_QPA_PLATFORM), `environment`
// set, its output in `folder`/lqplan.log, and the folder as its current one when `in_folder`.
inline void PrepareProgramChild(const std::filesystem::path& folder,
                                const std::vector<std::pair<std::string, std::string>>& environment,
                                bool in_folder) {
  ::setsid();
  ::setenv("LQ_NO_WEB_ENGINE", "1", 1);   // unless `environment` turns it on ("0")
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);  // unless `environment` names another (wayland)
  for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
  if (in_folder && ::chdir(folder.c_str()) != 0) ::_exit(127);
  const std::string log = (folder / "lqplan.log").string();
  std::freopen(log.c_str(), "w", stdout);
  std::freopen(log.c_str(), "a", stderr);
}

// Starts `folder`/lqplan, prepared as PrepareProgramChild says: under xvfb-run when
// `own_x_server`, else on the caller's display. The child's id, or -1 when it could not be made.
inline pid_t StartProgram(const std::filesystem::path& folder,
                          const std::vector<std::pair<std::string, std::string>>& environment, bool in_folder,
                          bool own_x_server) {
  std::fflush(stdout);  // the child would write out what is buffered once more
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  PrepareProgramChild(folder, environment, in_folder);
  const std::string program = (folder / "lqplan").string();
  if (own_x_server) {
    ::execlp("xvfb-run", "xvfb-run", "-a", "-s", "-screen 0 1600x1200x24", program.c_str(),
             static_cast<char*>(nullptr));
  } else {
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
  }
  ::_exit(127);
}

// The program on an X server of its own (see StartProgram).
inline pid_t StartProgramUnderXvfb(const std::filesystem::path& folder,
                                   const std::vector<std::pair<std::string, std::string>>& environment,
                                   bool in_folder = false) {
  return StartProgram(folder, environment, in_folder, true);
}

// The program on the X server `display` the test runs (beside other X clients of the test, such
// as the chat windows of the group-send tests); see StartProgram.
inline pid_t StartProgramOnDisplay(const std::filesystem::path& folder, const std::string& display,
                                   std::vector<std::pair<std::string, std::string>> environment) {
  environment.emplace_back("DISPLAY", display);
  return StartProgram(folder, environment, false, false);
}

// A portable copy of `lqplan` in `folder`: the program, the programs it starts from beside it
// (the bet calculator's window, lqplan-calculator, and the accessibility reader a send asks,
// lqplan-atspi-reader) and the marker that keeps its files (lqycq.ini, lqycq.dll, ...) beside
// it, as in the build folder.
inline bool CopyPortableProgram(const std::filesystem::path& lqplan, const std::filesystem::path& folder) {
  std::error_code error;
  if (!std::filesystem::copy_file(lqplan, folder / "lqplan", error)) return false;
  for (const char* name : {"lqplan-calculator", "lqplan-atspi-reader"}) {
    const std::filesystem::path beside = lqplan.parent_path() / name;
    if (std::filesystem::exists(beside) && !std::filesystem::copy_file(beside, folder / name, error))
      return false;
  }
  std::ofstream(folder / "lqplan.portable") << "portable copy for a test\n";
  return true;
}

// The folders of one test run (MakeProgramFolder): the run's own folder, and in it the
// program's folder with its copy of lqplan and its lqycq.ini.
struct ProgramFolder {
  std::filesystem::path root;    // the run's folder: what the test keeps beside the program
  std::filesystem::path folder;  // root/program: lqplan, lqycq.ini and what the program writes
  std::filesystem::path Program() const { return folder / "lqplan"; }
  std::filesystem::path Ini() const { return folder / "lqycq.ini"; }
  bool Made() const { return !root.empty(); }
};

// `ini` as the whole of the program folder's lqycq.ini.
inline void WriteIni(const ProgramFolder& run, const std::string& ini) {
  std::ofstream(run.Ini(), std::ios::binary | std::ios::trunc) << ini;
}

// A folder of its own for one test run, made from `pattern` (a mkdtemp pattern): in it
// program/ holding a portable copy of `lqplan` as program/lqplan and, when `ini` is given,
// program/lqycq.ini holding it (without one the program writes its own). Not Made() when the
// folder could not be made.
inline ProgramFolder MakeProgramFolder(std::string pattern, const std::filesystem::path& lqplan,
                                       const std::optional<std::string>& ini = std::nullopt) {
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  ProgramFolder run{pattern, std::filesystem::path(pattern) / "program"};
  std::error_code error;
  std::filesystem::create_directories(run.folder, error);
  if (error || !CopyPortableProgram(lqplan, run.folder)) {
    std::filesystem::remove_all(run.root, error);
    return {};
  }
  if (ini) WriteIni(run, *ini);
  return run;
}

// Ends the program started by StartProgram (its whole process group, with its X server) when
// `pid` is one, then removes `root` and everything in it. Only the group's leader is ours to
// wait for; the others (the program under xvfb-run, the X server) are gone, with the files they
// held, once the group answers no signal.
inline void EndProgramAndRemove(pid_t& pid, const std::filesystem::path& root) {
  if (pid > 0) {
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    const pid_t group = pid;
    Eventually(std::chrono::seconds(60), [group] { return ::kill(-group, 0) != 0 && errno == ESRCH; });
    pid = -1;
  }
  std::error_code ec;
  if (!root.empty()) std::filesystem::remove_all(root, ec);
}

// How the program started by StartProgram ended, read from its wait status: xvfb-run passes the
// program's exit code on, and a program ended by signal N as 128 + N (the shell's way).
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

// python3's own file server over a folder, on an ephemeral port of 127.0.0.1.
class FileServer {
 public:
  explicit FileServer(const std::filesystem::path& root) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::dup2(out[1], 2);
      ::close(out[0]);
      if (::chdir(root.c_str()) != 0) ::_exit(127);
      ::execlp("python3", "python3", "-u", "-m", "http.server", "--bind", "127.0.0.1", "0",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[256];
    while (text.find("port ") == std::string::npos ||
           text.find(' ', text.find("port ") + 5) == std::string::npos) {
      const ssize_t got = ::read(out[0], buffer, sizeof buffer);
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    output_ = out[0];
    const auto at = text.find("port ");
    if (at != std::string::npos) port_ = std::atoi(text.c_str() + at + 5);
  }
  ~FileServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) ::close(output_);
  }
  bool Running() const { return port_ > 0; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  int port_ = 0;
};

}  // namespace lq::e2e
