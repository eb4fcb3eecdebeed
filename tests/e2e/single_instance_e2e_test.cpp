// One copy per user and data folder, on a desktop with a window manager (Xvfb and openbox):
// a second start of the same copy brings the running copy's window to the front and ends with
// status 0, leaving one window; a copy killed outright leaves a lock that does not block the
// next start; a portable copy in another folder runs beside it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "desktop_session.h"
#include "probe_report.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Report = lq::e2e::ProbeReport;

class SingleInstanceEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(desktop_.Ok());
    run_ = lq::e2e::MakeProgramFolder("/tmp/lqplan_single_XXXXXX", LQ_LQPLAN_PATH, "[sources]\n");
    ASSERT_TRUE(run_.Made());
    runtime_ = run_.root / "runtime";
    fs::create_directories(runtime_);
    fs::permissions(runtime_, fs::perms::owner_all);
  }
  void TearDown() override {
    for (pid_t& pid : started_) lq::e2e::EndProgramAndRemove(pid, {});
    lq::e2e::EndProgramAndRemove(other_pid_, {});
    std::error_code ec;
    fs::remove_all(run_.root, ec);
  }

  // Starts the copy in `folder` on the desktop; with a probe reporting into `report` when given.
  pid_t Start(const fs::path& folder, const std::string& report = {}) {
    std::vector<std::pair<std::string, std::string>> environment = {{"XDG_RUNTIME_DIR", runtime_.string()},
                                                                    {"LC_ALL", "C.UTF-8"}};
    if (!report.empty()) {
      environment.emplace_back("LQ_E2E_REPORT", (folder / report).string());
      environment.emplace_back("LD_PRELOAD", LQ_PROBE_PATH);
    }
    const pid_t pid = lq::e2e::StartProgramOnDisplay(folder, desktop_.Display(), environment);
    started_.push_back(pid);
    return pid;
  }
  // The main window's X window once the copy reporting into `report` shows it.
  unsigned long MainWindowOf(const fs::path& folder, const std::string& report) {
    const Report r = lq::e2e::WaitForReport(
        folder / report, 60s, [](const Report& r) { return r.winid != 0 && r.Shows("MainWindow"); });
    return r.winid;
  }
  // Waits for `pid` to end; its exit status, -1 when it did not end within a minute.
  int ExitStatusOf(pid_t pid) {
    int status = 0;
    bool ended = lq::e2e::Eventually(60s, [&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
    if (!ended) return -1;
    for (pid_t& p : started_)
      if (p == pid) p = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::string Log(const fs::path& folder) {
    std::ifstream in(folder / "lqplan.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  lq::e2e::DesktopSession desktop_;
  lq::e2e::ProgramFolder run_;
  fs::path runtime_;
  std::vector<pid_t> started_;
  pid_t other_pid_ = -1;
};

TEST_F(SingleInstanceEndToEnd, ASecondStartRaisesTheFirstAndEnds) {
  Start(run_.folder, "report1");
  const unsigned long first = MainWindowOf(run_.folder, "report1");
  ASSERT_NE(first, 0u) << Log(run_.folder);
  ASSERT_TRUE(lq::e2e::Eventually(60s, [&] { return desktop_.Clients().size() == 1; }));

  // The user puts it away (minimised, no longer active), then starts the program again.
  desktop_.Run("xdotool windowminimize --sync " + std::to_string(first));
  ASSERT_TRUE(lq::e2e::Eventually(60s, [&] { return desktop_.Active() != first; }));
  const auto started = std::chrono::steady_clock::now();
  const pid_t second = Start(run_.folder);
  EXPECT_EQ(ExitStatusOf(second), 0) << Log(run_.folder);
  const auto took =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  std::printf("second start handed over and ended in %lld ms\n", static_cast<long long>(took.count()));
  EXPECT_NE(Log(run_.folder).find("already"), std::string::npos) << Log(run_.folder);

  // The first copy's window is back and active; it is still the only one.
  EXPECT_TRUE(lq::e2e::Eventually(60s, [&] { return desktop_.Active() == first; })) << desktop_.Active();
  const std::string state = desktop_.Run("xprop -id " + std::to_string(first) + " _NET_WM_STATE");
  EXPECT_EQ(state.find("_NET_WM_STATE_HIDDEN"), std::string::npos) << state;
  EXPECT_EQ(desktop_.Clients().size(), 1u);
}

TEST_F(SingleInstanceEndToEnd, AKilledCopysLockDoesNotBlockAndOtherFoldersRunBeside) {
  pid_t first = Start(run_.folder, "report1");
  ASSERT_NE(MainWindowOf(run_.folder, "report1"), 0u) << Log(run_.folder);
  // Killed outright: its lock file stays behind.
  lq::e2e::EndProgramAndRemove(first, {});
  started_.front() = -1;
  bool lock_left = false;
  for (const auto& entry : fs::recursive_directory_iterator(runtime_))
    lock_left = lock_left || entry.path().extension() == ".lock";
  EXPECT_TRUE(lock_left);
  ASSERT_TRUE(lq::e2e::Eventually(60s, [&] { return desktop_.Clients().empty(); }));

  // The next start runs and shows its window.
  Start(run_.folder, "report2");
  const unsigned long again = MainWindowOf(run_.folder, "report2");
  EXPECT_NE(again, 0u) << Log(run_.folder);

  // A portable copy in another folder runs beside it.
  const fs::path other = run_.root / "other";
  fs::create_directories(other);
  ASSERT_TRUE(lq::e2e::CopyPortableProgram(LQ_LQPLAN_PATH, other));
  Start(other, "report");
  EXPECT_NE(MainWindowOf(other, "report"), 0u) << Log(other);
  EXPECT_TRUE(lq::e2e::Eventually(60s, [&] { return desktop_.Clients().size() == 2; }));
}

}  // namespace

namespace {

// The window's size and place as the window manager has them, from xdotool.
std::pair<std::string, std::string> Geometry(const lq::e2e::DesktopSession& desktop, unsigned long window) {
  const std::string text = desktop.Run("xdotool getwindowgeometry " + std::to_string(window));
  auto after = [&](const std::string& label) {
    const std::size_t at = text.find(label);
    if (at == std::string::npos) return std::string();
    const std::size_t start = at + label.size();
    return text.substr(start, text.find_first_of(" \n", start) - start);
  };
  return {after("Position: "), after("Geometry: ")};
}

// Size and place moved by the user come back at the next start.
TEST_F(SingleInstanceEndToEnd, SizeAndPlaceAreKeptAcrossARestart) {
  pid_t first = Start(run_.folder, "report1");
  const unsigned long window = MainWindowOf(run_.folder, "report1");
  ASSERT_NE(window, 0u) << Log(run_.folder);
  desktop_.Run("xdotool windowsize --sync " + std::to_string(window) + " 1000 760");
  desktop_.Run("xdotool windowmove --sync " + std::to_string(window) + " 123 87");
  std::pair<std::string, std::string> before;
  ASSERT_TRUE(lq::e2e::Eventually(60s,
                                  [&] {
                                    before = Geometry(desktop_, window);
                                    return before.second == "1000x760";
                                  }))
      << before.first << " " << before.second;
  // Closed as a user closes it: its close box, then Yes.
  { std::ofstream(run_.folder / "report1.command") << "close\n"; }
  ASSERT_TRUE(lq::e2e::Eventually(60s, [&] {
    if (!fs::exists(run_.folder / "report1.command") &&
        !lq::e2e::ReadProbeReport(run_.folder / "report1").question.empty())
      std::ofstream(run_.folder / "report1.command") << "yes\n";
    return ::waitpid(first, nullptr, WNOHANG) == first;
  }));
  started_.front() = -1;
  EXPECT_TRUE(fs::exists(run_.folder / "lqplan-window.ini"));

  Start(run_.folder, "report2");
  const unsigned long again = MainWindowOf(run_.folder, "report2");
  ASSERT_NE(again, 0u) << Log(run_.folder);
  std::pair<std::string, std::string> after;
  EXPECT_TRUE(lq::e2e::Eventually(60s,
                                  [&] {
                                    after = Geometry(desktop_, again);
                                    return after == before;
                                  }))
      << before.first << " " << before.second << " / " << after.first << " " << after.second;
}

}  // namespace

namespace {

// The ends that come from outside (kill and a desktop's logout, Ctrl+C on the terminal, the
// terminal gone) end the program as 退出系统 does: status 0, and the size it was given kept.
TEST_F(SingleInstanceEndToEnd, EndSignalsEndInOrderAndKeepTheSizeAndPlace) {
  struct Case {
    int signal_number;
    const char* name;
    const char* size;  // the size the user gave the window
  };
  for (const Case c : {Case{SIGTERM, "SIGTERM", "1000 760"}, Case{SIGINT, "SIGINT", "980 740"},
                       Case{SIGHUP, "SIGHUP", "960 720"}}) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove(run_.folder / "lqplan-window.ini", ec);
    fs::remove(run_.folder / "report1", ec);
    const pid_t pid = Start(run_.folder, "report1");
    const unsigned long window = MainWindowOf(run_.folder, "report1");
    ASSERT_NE(window, 0u) << Log(run_.folder);
    desktop_.Run("xdotool windowsize --sync " + std::to_string(window) + " " + c.size);
    std::string wanted = c.size;
    wanted[wanted.find(' ')] = 'x';
    ASSERT_TRUE(lq::e2e::Eventually(60s, [&] { return Geometry(desktop_, window).second == wanted; }));
    ASSERT_EQ(::kill(pid, c.signal_number), 0);
    EXPECT_EQ(ExitStatusOf(pid), 0) << Log(run_.folder);
    std::ifstream kept(run_.folder / "lqplan-window.ini");
    const std::string ini(std::istreambuf_iterator<char>(kept), {});
    EXPECT_NE(ini.find(std::string(" ") + c.size + ")"), std::string::npos) << ini;
    ASSERT_TRUE(lq::e2e::Eventually(60s, [&] { return desktop_.Clients().empty(); }));
  }
}

}  // namespace
