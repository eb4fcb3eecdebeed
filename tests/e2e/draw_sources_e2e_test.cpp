// The chart sites set in the window, end to end: the real program with no site set says so in
// its status bar; the sites typed into 数据源设置 and saved bring the simulator's draws without a
// restart and are kept in lqycq.ini; a site that refuses is named with the reason; a value with
// a comment after the port is refused in the window, before anything is asked; a chart page
// answered with an error status gives its draws, the status named. Besides, what the start
// tells: a settings folder that cannot be written, a full disk, a settings file of junk; and F1
// in a portable copy.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "e2e/command_output.h"
#include "fixtures/chart_site/chart_site_server.h"
#include "fixtures/loopback_port.h"
#include "probe_report.h"
#include "program_run.h"
#include "site_draws.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Report = lq::e2e::ProbeReport;

class DrawSourcesEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(site_.Running());
    ASSERT_TRUE(site_.SetDraws(lq::e2e::SiteDraws(40)));
    // A fresh install's file: every key there, no site set; a note of the user's own.
    run_ =
        lq::e2e::MakeProgramFolder("/tmp/lqplan_sources_XXXXXX", LQ_LQPLAN_PATH,
                                   "; my own note\n[database]\npassword=mzk\n\n[sources]\nchart_page_host=\n"
                                   "chart_data_host=\n\n[maker]\nweb_server=\n");
    ASSERT_TRUE(run_.Made());
    pid_ = lq::e2e::StartProgramUnderXvfb(
        run_.folder, {{"LQ_E2E_REPORT", (run_.folder / "report").string()}, {"LD_PRELOAD", LQ_PROBE_PATH}});
    ASSERT_GT(pid_, 0);
  }
  void TearDown() override { lq::e2e::EndProgramAndRemove(pid_, run_.root); }

  Report WaitFor(std::chrono::seconds limit, const std::function<bool(const Report&)>& done) {
    return lq::e2e::WaitForReport(run_.folder / "report", limit, done);
  }
  void Command(const std::string& command) {
    ASSERT_TRUE(lq::e2e::Eventually(60s, [&] { return !fs::exists(run_.folder / "report.command"); }));
    const fs::path part = run_.folder / "report.command.part";
    std::ofstream(part) << command << "\n";
    fs::rename(part, run_.folder / "report.command");
  }
  // Opens 数据源设置 from the menu, types both sites and saves.
  void SetSitesInWindow(const std::string& page, const std::string& data) {
    Command("action 数据源设置");
    WaitFor(60s, [](const Report& r) { return r.Shows("DrawSourcesWindow"); });
    Command("set-text 编辑框_图表页网站 " + page);
    Command("set-text 编辑框_图表数据网站 " + data);
    Command("click-exact 按钮_保存数据源");
  }
  std::string Ini() {
    std::ifstream in(run_.Ini());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string Log() {
    std::ifstream in(run_.folder / "lqplan.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  lq::testing::ChartSiteServer site_{{"--order", "oldest"}};
  lq::e2e::ProgramFolder run_;
  pid_t pid_ = -1;
};

TEST_F(DrawSourcesEndToEnd, SitesSetInTheWindowBringDrawsWithoutARestart) {
  const std::string kLine = "状态条1_数据源";
  // A first start with no site: the window says why no draw comes and where to set them.
  Report report = WaitFor(
      60s, [&](const Report& r) { return r.Text(kLine).find("未设置开奖网站") != std::string::npos; });
  ASSERT_NE(report.Text(kLine).find("未设置开奖网站"), std::string::npos) << Log();
  EXPECT_NE(report.Text(kLine).find("数据源设置"), std::string::npos);
  EXPECT_EQ(report.row_count, 0);
  const long long pid = report.pid;

  // A comment after the port is refused in the window: nothing saved, nothing asked.
  Command("action 数据源设置");
  WaitFor(60s, [](const Report& r) { return r.Shows("DrawSourcesWindow"); });
  Command("set-text 编辑框_图表页网站 " + site_.Host() + " # test site");
  Command("click-exact 按钮_保存数据源");
  Command("close-window DrawSourcesWindow");
  report = WaitFor(60s, [](const Report& r) { return !r.Shows("DrawSourcesWindow"); });
  EXPECT_FALSE(report.Shows("DrawSourcesWindow"));
  EXPECT_EQ(Ini().find("# test site"), std::string::npos) << Ini();
  EXPECT_EQ(site_.Requests().find("/gaopin_cqssc/"), std::string::npos);

  // Both sites typed and saved: the simulator's draws come, the same process still running.
  SetSitesInWindow(site_.Host(), site_.Host());
  report = WaitFor(60s, [](const Report& r) { return r.row_count == 40; });
  ASSERT_EQ(report.row_count, 40) << Log();
  EXPECT_EQ(report.pid, pid);
  EXPECT_EQ(report.TopPeriod(), "180101040");
  report = WaitFor(
      30s, [&](const Report& r) { return r.Text(kLine).find("开奖网站已应答 40 期") != std::string::npos; });
  EXPECT_NE(report.Text(kLine).find("开奖网站已应答 40 期（"), std::string::npos) << report.Text(kLine);
  const std::string ini = Ini();
  EXPECT_NE(ini.find("chart_page_host=" + site_.Host() + "\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("chart_data_host=" + site_.Host() + "\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("; my own note\n"), std::string::npos) << ini;

  // A site that refuses: its address and the reason in the status bar.
  const std::string refusing = "127.0.0.1:" + std::to_string(lq::testing::FreeLoopbackPort());
  SetSitesInWindow(refusing, "");
  report = WaitFor(60s, [&](const Report& r) { return r.Text(kLine).find("拒绝连接") != std::string::npos; });
  EXPECT_NE(report.Text(kLine).find("没有收到开奖号码"), std::string::npos) << report.Text(kLine);
  EXPECT_NE(report.Text(kLine).find("网站1拒绝连接（" + refusing), std::string::npos) << report.Text(kLine);
}

// A chart page answered with status 500: its draws come all the same, and the line above the
// status bar names the 500 beside the draws read.
TEST_F(DrawSourcesEndToEnd, AChartPageAnsweredWithStatus500GivesItsDrawsAndTheLineNamesIt) {
  const std::string kLine = "状态条1_数据源";
  ASSERT_TRUE(site_.Configure("status1=500"));
  WaitFor(60s, [&](const Report& r) { return r.Text(kLine).find("未设置开奖网站") != std::string::npos; });
  SetSitesInWindow(site_.Host(), "");
  Report report = WaitFor(60s, [](const Report& r) { return r.row_count == 40; });
  ASSERT_EQ(report.row_count, 40) << Log();
  EXPECT_EQ(report.TopPeriod(), "180101040");
  report = WaitFor(30s, [&](const Report& r) { return r.Text(kLine).find("500") != std::string::npos; });
  const std::string line = report.Text(kLine);
  EXPECT_NE(line.find("开奖网站已应答 40 期（"), std::string::npos) << line;
  EXPECT_NE(line.find("网站1已应答 40 期（回答状态 500 "), std::string::npos) << line;
}

}  // namespace

namespace {

// An installed copy (no portable marker) whose settings folder cannot be made: the window says
// which folder and what to do, and the program runs on its defaults.
TEST(StartNoticesEndToEnd, AnUnwritableSettingsFolderIsSaidInTheWindow) {
  char pattern[] = "/tmp/lqplan_notice_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  const fs::path bin = root / "bin";
  fs::create_directories(bin);
  fs::copy_file(LQ_LQPLAN_PATH, bin / "lqplan");
  std::ofstream(root / "not-a-folder") << "a file where the settings folder would go\n";
  const fs::path config = root / "not-a-folder" / "config";
  pid_t pid = lq::e2e::StartProgramUnderXvfb(bin, {{"HOME", (root / "home").string()},
                                                   {"XDG_CONFIG_HOME", config.string()},
                                                   {"XDG_DATA_HOME", (root / "data").string()},
                                                   {"XDG_CACHE_HOME", (root / "cache").string()},
                                                   {"XDG_RUNTIME_DIR", ""},
                                                   {"LQ_E2E_REPORT", (root / "report").string()},
                                                   {"LD_PRELOAD", LQ_PROBE_PATH}});
  ASSERT_GT(pid, 0);
  const Report report =
      lq::e2e::WaitForReport(root / "report", 60s, [](const Report& r) { return !r.question.empty(); });
  EXPECT_NE(report.question.find("设置文件夹 " + (config / "lqplan").string() + " 无法写入"),
            std::string::npos)
      << report.question;
  EXPECT_NE(report.question.find("路径中有同名的文件"), std::string::npos) << report.question;
  EXPECT_TRUE(report.Shows("MainWindow"));
  lq::e2e::EndProgramAndRemove(pid, root);
}

}  // namespace

namespace {

// An installed copy whose home is on a full disk: one box at start names the full disk, for the
// settings file and the settings database alike.
TEST(StartNoticesEndToEnd, AFullDiskIsNamedInOneBox) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  char pattern[] = "/tmp/lqplan_full_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  const fs::path bin = root / "bin";
  const fs::path disk = root / "disk";
  fs::create_directories(bin);
  fs::create_directories(disk);
  fs::copy_file(LQ_LQPLAN_PATH, bin / "lqplan");
  ASSERT_EQ(lq::e2e::CommandStatus(("mount -t tmpfs -o size=256k tmpfs " + disk.string())), 0);
  const fs::path home = disk / "home";
  fs::create_directories(home);
  // The disk filled up, as a user's home gets.
  const int filled =
      lq::e2e::CommandStatus(("dd if=/dev/zero of=" + (home / "filler").string() + " bs=4k 2>/dev/null"));
  EXPECT_NE(filled, 0);  // dd ends when no room is left
  pid_t pid = lq::e2e::StartProgramUnderXvfb(bin, {{"HOME", home.string()},
                                                   {"XDG_CONFIG_HOME", ""},
                                                   {"XDG_DATA_HOME", ""},
                                                   {"XDG_CACHE_HOME", (root / "cache").string()},
                                                   {"XDG_RUNTIME_DIR", ""},
                                                   {"LQ_E2E_REPORT", (root / "report").string()},
                                                   {"LD_PRELOAD", LQ_PROBE_PATH}});
  ASSERT_GT(pid, 0);
  const Report report =
      lq::e2e::WaitForReport(root / "report", 60s, [](const Report& r) { return !r.question.empty(); });
  EXPECT_NE(report.question.find("磁盘空间不足"), std::string::npos) << report.question;
  EXPECT_NE(report.question.find((home / ".config/lqplan").string()), std::string::npos) << report.question;
  EXPECT_NE(report.question.find((home / ".local/share/lqplan/lqycq.dll").string()), std::string::npos)
      << report.question;
  // No empty database is left that a later start, with room again, would take for the settings.
  EXPECT_FALSE(fs::exists(home / ".local/share/lqplan/lqycq.dll"));
  lq::e2e::EndProgramAndRemove(pid, {});
  // A process the program started may still be letting go of its files on the disk.
  EXPECT_TRUE(lq::e2e::Eventually(60s, [&] {
    return lq::e2e::CommandStatus(("umount " + disk.string() + " 2>/dev/null")) == 0;
  })) << "the small file system stays busy after the program ended";
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace

namespace {

// A settings file overwritten with binary junk: the start says so once, naming the file.
TEST(StartNoticesEndToEnd, ASettingsFileOfJunkIsToldAtStart) {
  lq::e2e::ProgramFolder run = lq::e2e::MakeProgramFolder("/tmp/lqplan_junk_XXXXXX", LQ_LQPLAN_PATH, "");
  ASSERT_TRUE(run.Made());
  static const char kJunk[] =
      "\x7f"
      "ELF\x02\x01\x01\x00\x00\x00\n[database]\npassword=mzk\n";
  std::ofstream(run.Ini(), std::ios::binary | std::ios::trunc).write(kJunk, sizeof kJunk - 1);
  pid_t pid = lq::e2e::StartProgramUnderXvfb(
      run.folder, {{"LQ_E2E_REPORT", (run.folder / "report").string()}, {"LD_PRELOAD", LQ_PROBE_PATH}});
  ASSERT_GT(pid, 0);
  const Report report =
      lq::e2e::WaitForReport(run.folder / "report", 60s, [](const Report& r) { return !r.question.empty(); });
  EXPECT_NE(report.question.find("设置文件 " + run.Ini().string() + " 中有无法识别的内容"), std::string::npos)
      << report.question;
  EXPECT_TRUE(report.Shows("MainWindow"));
  lq::e2e::EndProgramAndRemove(pid, run.root);
}

}  // namespace

namespace {

// A portable copy made of the build folder's program, on a desktop where no browser can start
// (the real xdg-open finds none): F1 finds the guide beside the copy and says no browser started.
TEST(StartNoticesEndToEnd, F1InAPortableCopyFindsTheGuideAndSaysWhenNoBrowserStarts) {
  lq::e2e::ProgramFolder run = lq::e2e::MakeProgramFolder("/tmp/lqplan_guide_XXXXXX", LQ_LQPLAN_PATH, "");
  ASSERT_TRUE(run.Made());
  fs::copy_file(fs::path(LQ_LQPLAN_PATH).parent_path() / "user-guide.html", run.folder / "user-guide.html");
  const fs::path empty = run.root / "empty";
  fs::create_directories(empty);
  pid_t pid = lq::e2e::StartProgramUnderXvfb(run.folder, {{"LQ_E2E_REPORT", (run.folder / "report").string()},
                                                          {"LD_PRELOAD", LQ_PROBE_PATH},
                                                          {"XDG_CURRENT_DESKTOP", ""},
                                                          {"DESKTOP_SESSION", ""},
                                                          {"KDE_FULL_SESSION", ""},
                                                          {"BROWSER", (empty / "no-such-browser").string()},
                                                          {"XDG_DATA_HOME", empty.string()},
                                                          {"XDG_DATA_DIRS", empty.string()},
                                                          {"XDG_CONFIG_DIRS", empty.string()}});
  ASSERT_GT(pid, 0);
  lq::e2e::WaitForReport(run.folder / "report", 60s, [](const Report& r) { return r.Shows("MainWindow"); });
  std::ofstream(run.folder / "report.command") << "action 快捷键_帮助\n";
  const Report report =
      lq::e2e::WaitForReport(run.folder / "report", 60s, [](const Report& r) { return !r.question.empty(); });
  EXPECT_NE(report.question.find("没有可以启动的浏览器"), std::string::npos) << report.question;
  EXPECT_NE(report.question.find((run.folder / "user-guide.html").string()), std::string::npos)
      << report.question;
  lq::e2e::EndProgramAndRemove(pid, run.root);
}

}  // namespace
