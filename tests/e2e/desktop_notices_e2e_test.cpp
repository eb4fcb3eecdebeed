// Desktop notifications, end to end: a session bus of its own, a real notification server
// (dunst, printing what it receives) on a private X server, the real program against the
// chart-site simulator. A new draw is told with its period and number; switched off with
// 号码管理 → 桌面通知 the next one is not, and the switch is kept in lqycq.ini. A tray (trayer)
// started after the program still gets the program's icon.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "desktop_session.h"
#include "fixtures/chart_site/chart_site_server.h"
#include "fixtures/irc_chat/x_desktop.h"
#include "probe_report.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Report = lq::e2e::ProbeReport;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A child running `argv` with its output in `log`, ended with the test.
pid_t Spawn(const std::vector<std::string>& argv, const fs::path& log,
            const std::vector<std::pair<std::string, std::string>>& environment = {}) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
  std::freopen(log.c_str(), "w", stdout);
  std::freopen(log.c_str(), "a", stderr);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  ::_exit(127);
}

void End(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  pid = -1;
}

// A desktop whose panel comes up after the program (a session that starts its programs
// before its panel): the program's icon docks in the tray once trayer takes the tray; with
// 关闭时最小化到托盘 chosen, the close box then hides the window into it and asks nothing.
TEST(DesktopNoticesEndToEnd, ATrayStartedAfterTheProgramGetsItsIcon) {
  if (std::system("command -v trayer >/dev/null 2>&1") != 0) GTEST_SKIP() << "no trayer (scripts/setup.sh)";
  lq::e2e::DesktopSession desktop;
  ASSERT_TRUE(desktop.Ok());
  lq::e2e::ProgramFolder run = lq::e2e::MakeProgramFolder("/tmp/lqplan_tray_XXXXXX", LQ_LQPLAN_PATH,
                                                          "[tray]\nminimize_on_close=true\n");
  ASSERT_TRUE(run.Made());
  pid_t program = lq::e2e::StartProgramOnDisplay(
      run.folder, desktop.Display(),
      {{"LQ_E2E_REPORT", (run.folder / "report").string()}, {"LD_PRELOAD", LQ_PROBE_PATH}});
  const Report shown = lq::e2e::WaitForReport(run.folder / "report", 60s,
                                              [](const Report& r) { return r.Shows("MainWindow"); });
  ASSERT_TRUE(shown.Shows("MainWindow")) << ReadAll(run.folder / "lqplan.log");
  // No tray yet: nobody owns its selection.
  ASSERT_EQ(desktop.Run("xdotool search --classname '^panel$' 2>/dev/null"), "");

  pid_t tray = Spawn({"trayer", "--edge", "top", "--align", "right"}, run.root / "trayer.log",
                     {{"DISPLAY", desktop.Display()}});
  // The icon is a window of the program's inside trayer's panel.
  std::string panel_tree;
  EXPECT_TRUE(lq::e2e::Eventually(
      60s,
      [&] {
        const std::string panels = desktop.Run("xdotool search --classname '^panel$' 2>/dev/null");
        if (panels.empty()) return false;
        panel_tree = desktop.Run("xwininfo -tree -id " + panels.substr(0, panels.find('\n')));
        return panel_tree.find("(\"lqplan\" ") != std::string::npos;
      }))
      << panel_tree << ReadAll(run.root / "trayer.log");

  lq::e2e::EndProgramAndRemove(program, {});
  End(tray);
  std::error_code ec;
  fs::remove_all(run.root, ec);
}

TEST(DesktopNoticesEndToEnd, ANewDrawIsToldUnlessSwitchedOff) {
  lq::e2e::DesktopSession desktop;
  ASSERT_TRUE(desktop.Ok());
  lq::testing::ChartSiteServer site({"--order", "oldest"});
  ASSERT_TRUE(site.Running());
  std::string draws;
  for (int i = 1; i <= 20; ++i)
    draws += "1801010" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " 1234" +
             std::to_string(i % 10) + "\n";
  ASSERT_TRUE(site.SetDraws(draws));
  lq::e2e::ProgramFolder run = lq::e2e::MakeProgramFolder(
      "/tmp/lqplan_notices_XXXXXX", LQ_LQPLAN_PATH,
      "[sources]\nchart_page_host=" + site.Host() + "\nchart_data_host=" + site.Host() + "\n");
  ASSERT_TRUE(run.Made());

  // The session bus and the notification server on it.
  pid_t bus = Spawn({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, run.root / "bus.log");
  std::string address;
  ASSERT_TRUE(lq::e2e::Eventually(60s, [&] {
    const std::string text = ReadAll(run.root / "bus.log");
    if (text.find('\n') == std::string::npos) return false;
    address = text.substr(0, text.find('\n'));
    return true;
  }));
  const std::vector<std::pair<std::string, std::string>> on_bus = {{"DBUS_SESSION_BUS_ADDRESS", address},
                                                                   {"DISPLAY", desktop.Display()}};
  pid_t server = Spawn({"dunst", "-print"}, run.root / "dunst.log", on_bus);
  ASSERT_TRUE(lq::e2e::Eventually(60s, [&] {
    return desktop
               .Run("DBUS_SESSION_BUS_ADDRESS='" + address +
                    "' dbus-send --session --print-reply --dest=org.freedesktop.DBus / "
                    "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications")
               .find("boolean true") != std::string::npos;
  })) << ReadAll(run.root / "dunst.log");

  pid_t program = lq::e2e::StartProgramOnDisplay(run.folder, desktop.Display(),
                                                 {{"DBUS_SESSION_BUS_ADDRESS", address},
                                                  {"LQ_E2E_REPORT", (run.folder / "report").string()},
                                                  {"LD_PRELOAD", LQ_PROBE_PATH}});
  const fs::path report_file = run.folder / "report";
  Report report = lq::e2e::WaitForReport(report_file, 60s, [](const Report& r) { return r.row_count == 20; });
  ASSERT_EQ(report.row_count, 20) << ReadAll(run.folder / "lqplan.log");
  // Filling the list at start is no new draw to tell.
  EXPECT_EQ(ReadAll(run.root / "dunst.log").find("新开奖"), std::string::npos);

  auto command = [&](const std::string& line) {
    ASSERT_TRUE(lq::e2e::Eventually(60s, [&] { return !fs::exists(run.folder / "report.command"); }));
    std::ofstream(run.folder / "report.command.part") << line << "\n";
    fs::rename(run.folder / "report.command.part", run.folder / "report.command");
  };
  // A new draw at the site, asked for at once (F5's action).
  ASSERT_TRUE(site.AddDraws("180101021 56789\n"));
  command("action 快捷键_立即更新");
  EXPECT_TRUE(lq::e2e::Eventually(60s, [&] {
    return ReadAll(run.root / "dunst.log").find("新开奖：第 180101021 期") != std::string::npos;
  })) << ReadAll(run.root / "dunst.log");
  const std::string told = ReadAll(run.root / "dunst.log");
  EXPECT_NE(told.find("开奖号码 56789"), std::string::npos) << told;
  EXPECT_NE(told.find("重庆时时彩计划"), std::string::npos) << told;

  // Switched off: kept in the file, and the next draw is not told.
  command("action 桌面通知");
  ASSERT_TRUE(lq::e2e::Eventually(60s, [&] {
    return ReadAll(run.Ini()).find("[notices]\ndesktop=false") != std::string::npos;
  })) << ReadAll(run.Ini());
  ASSERT_TRUE(site.AddDraws("180101022 01234\n"));
  command("action 快捷键_立即更新");
  report =
      lq::e2e::WaitForReport(report_file, 60s, [](const Report& r) { return r.TopPeriod() == "180101022"; });
  ASSERT_EQ(report.TopPeriod(), "180101022");
  // Switched on again, the next draw is told; notifications go over one connection in order,
  // so one for the draw before would have come first.
  command("action 桌面通知");
  ASSERT_TRUE(site.AddDraws("180101023 43210\n"));
  command("action 快捷键_立即更新");
  EXPECT_TRUE(lq::e2e::Eventually(60s, [&] {
    return ReadAll(run.root / "dunst.log").find("新开奖：第 180101023 期") != std::string::npos;
  })) << ReadAll(run.root / "dunst.log");
  EXPECT_EQ(ReadAll(run.root / "dunst.log").find("180101022"), std::string::npos)
      << ReadAll(run.root / "dunst.log");
  EXPECT_NE(ReadAll(run.Ini()).find("[notices]\ndesktop=true"), std::string::npos) << ReadAll(run.Ini());

  lq::e2e::EndProgramAndRemove(program, {});
  End(server);
  End(bus);
  std::error_code ec;
  fs::remove_all(run.root, ec);
}

}  // namespace
