// The real program when its own threads cannot start (the system has no thread to give): a
// module loaded into it makes the first, the second or a later start fail with EAGAIN, and a
// probe reports what the user sees. Without the clipboard's thread (the first) the program runs
// on and 群发设置 says why no chat can be reached; without the job runner's worker (the second)
// it says so in a box and ends with status 71; a draw fetch that cannot start (the third) is
// tried again at the update timer's next tick.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "files.h"
#include "fixtures/chart_site/chart_site_server.h"
#include "probe_report.h"
#include "program_run.h"
#include "site_draws.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Report = lq::e2e::ProbeReport;

long long Ms(Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }

class ThreadStartEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(site_.Running());
    ASSERT_TRUE(site_.SetDraws(lq::e2e::SiteDraws(40)));
    const lq::e2e::ProgramFolder run = lq::e2e::MakeProgramFolder(
        "/tmp/lqplan_threads_XXXXXX", LQ_LQPLAN_PATH,
        "[sources]\nchart_page_host=" + site_.Host() + "\nchart_data_host=" + site_.Host() + "\n");
    ASSERT_TRUE(run.Made());
    root_ = run.root;
    folder_ = run.folder;
  }
  void TearDown() override { lq::e2e::EndProgramAndRemove(pid_, root_); }

  // The program with the starts `fail_starts` names failing (see thread_start_fault.cpp).
  void StartProgram(const std::string& fail_starts) {
    started_ = Clock::now();
    pid_ = lq::e2e::StartProgramUnderXvfb(
        folder_, {{"LQ_E2E_REPORT", (folder_ / "report").string()},
                  {"LQ_E2E_FAIL_STARTS", fail_starts},
                  {"LD_PRELOAD", std::string(LQ_PROBE_PATH) + ":" + LQ_THREAD_START_FAULT_PATH}});
    ASSERT_GT(pid_, 0);
  }
  Report WaitFor(std::chrono::seconds limit, const std::function<bool(const Report&)>& done) {
    return lq::e2e::WaitForReport(folder_ / "report", limit, done);
  }
  void Command(const std::string& command) {
    lq::e2e::WriteFile(folder_ / "report.command.part", command);
    fs::rename(folder_ / "report.command.part", folder_ / "report.command");
  }
  // How the program ended, waited for at most `limit`; exit code -2 when it did not end.
  lq::e2e::ProgramEnd WaitForEnd(std::chrono::seconds limit) {
    int status = 0;
    bool ended = lq::e2e::Eventually(limit, [&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; });
    if (!ended) return {-2, 0};
    pid_ = -1;
    return lq::e2e::ProgramEndOf(status);
  }
  std::string Log() { return lq::e2e::ReadFile(folder_ / "lqplan.log"); }
  bool LogHas(const std::string& part) { return Log().find(part) != std::string::npos; }
  // The requests of the draw sources the site has seen (its control requests left out).
  int SourceRequests() {
    int asked = 0;
    std::istringstream lines(site_.Requests());
    for (std::string line; std::getline(lines, line);)
      if (line.find("/_control/") == std::string::npos) ++asked;
    return asked;
  }

  lq::testing::ChartSiteServer site_{{"--order", "oldest"}};
  fs::path root_, folder_;
  pid_t pid_ = -1;
  Clock::time_point started_;
};

TEST_F(ThreadStartEndToEnd, WithoutTheJobRunnersWorkerTheProgramSaysSoAndEnds) {
  StartProgram("3");
  const Report report = WaitFor(60s, [](const Report& r) { return !r.question.empty(); });
  const auto box_at = Clock::now();
  EXPECT_EQ(report.question,
            "系统暂时无法为本软件启动工作线程，软件无法运行，即将退出。\n请关闭一些程序后再启动本软件。")
      << Log();
  EXPECT_EQ(report.window, "none") << "no main window behind the box";
  Command("ok");
  const lq::e2e::ProgramEnd end = WaitForEnd(30s);
  EXPECT_EQ(end.signal, 0) << Log();
  EXPECT_EQ(end.exit_code, 71) << Log();
  EXPECT_TRUE(LogHas("thread start 3 failed")) << Log();
  EXPECT_TRUE(LogHas("thread \"job runner\" failed: Resource temporarily unavailable")) << Log();
  EXPECT_TRUE(LogHas("系统暂时无法为本软件启动工作线程")) << Log();
  std::printf("[ figures ] box %lld ms after start; ended %lld ms after OK\n", Ms(box_at - started_),
              Ms(Clock::now() - box_at));
}

TEST_F(ThreadStartEndToEnd, WithoutTheClipboardsThreadTheProgramRunsOnAndTheGroupSendSaysWhy) {
  StartProgram("2");
  Report report = WaitFor(60s, [](const Report& r) { return r.rows.size() == 40; });
  ASSERT_EQ(report.rows.size(), 40u) << Log();
  EXPECT_TRUE(LogHas("thread start 2 failed")) << Log();
  EXPECT_TRUE(LogHas("thread \"剪贴板\" failed: ")) << Log();
  EXPECT_TRUE(LogHas("剪贴板的线程无法启动，群发无法把文字送到聊天窗口；其余功能照常")) << Log();
  // 群发设置 says in its one line why no chat can be found, and the window stays usable.
  Command("action 群发设置");
  const std::string said = "无法查找聊天窗口：剪贴板的线程无法启动";
  report = WaitFor(30s, [&said](const Report& r) { return r.Text("标签_会话状态") == said; });
  EXPECT_TRUE(report.Shows("GroupSendWindow"));
  EXPECT_EQ(report.Text("标签_会话状态"), said);
  EXPECT_TRUE(report.question.empty()) << "no box in the way";
  Command("close-window GroupSendWindow");
  report = WaitFor(30s, [](const Report& r) { return !r.Shows("GroupSendWindow"); });
  // The rest runs as ever, up to its end by the user's Yes.
  Command("close");
  report = WaitFor(30s, [](const Report& r) { return !r.question.empty(); });
  ASSERT_FALSE(report.question.empty());
  Command("yes");
  const lq::e2e::ProgramEnd end = WaitForEnd(30s);
  EXPECT_EQ(end.signal, 0) << Log();
  EXPECT_EQ(end.exit_code, 0) << Log();
}

TEST_F(ThreadStartEndToEnd, ADrawFetchThatCannotStartIsTriedAgainAtTheNextTick) {
  StartProgram("4");
  Report report = WaitFor(60s, [](const Report& r) { return r.timer == 1; });
  const auto failed_at = Clock::now();
  ASSERT_EQ(report.timer, 1) << Log();
  EXPECT_TRUE(LogHas("thread start 4 failed")) << Log();
  EXPECT_TRUE(LogHas("task \"开奖抓取\" failed: Resource temporarily unavailable")) << Log();
  EXPECT_EQ(report.row_count, 0);
  EXPECT_EQ(SourceRequests(), 0);
  // The next tick of the 15-second timer asks the site again, and the draws come in.
  ASSERT_TRUE(lq::e2e::Eventually(60s, [&] { return SourceRequests() > 0; })) << Log();
  const auto asked_at = Clock::now();
  report = WaitFor(60s, [](const Report& r) { return r.rows.size() == 40 && r.timer == 1; });
  EXPECT_EQ(report.rows.size(), 40u) << Log();
  EXPECT_EQ(report.timer, 1);
  std::printf("[ figures ] the site asked %lld ms after the failed start was seen\n",
              Ms(asked_at - failed_at));
}

}  // namespace
