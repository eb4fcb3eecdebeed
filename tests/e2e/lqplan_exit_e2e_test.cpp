// The real program against hostile sites: a copy of lqplan in a folder of its own runs on an X
// server of its own, with lqycq.ini naming the chart-site simulator as both draw sources and
// as the version server. A probe loaded into it reports what the main window shows and acts
// as the user on the test's command (closing the main window, answering Yes).
//
// Whatever the sites do (say nothing, drip a byte a second, send 200 MB or without end, or send
// an answer under the size cap whose rows differ in shape), the close box answered Yes ends the
// process within 2 s and no request starts after the answer, whatever windows are left open and
// whether or not a group send waits on chats that answer slowly or not at all; a
// dripping site ends at its deadline and the draw updates go on; the program's memory stays
// within its idle size + 100 MB under a 200 MB and an endless answer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "fixtures/chart_site/chart_site_server.h"
#include "probe_report.h"
#include "program_run.h"
#include "site_draws.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;  // CLOCK_MONOTONIC, as the probe's click time

using lq::e2e::Number;
using lq::e2e::Period;

using Report = lq::e2e::ProbeReport;

// A field of /proc/<pid>/status in kB ("VmRSS", "VmHWM"); -1 when the process is gone.
long long StatusKb(long long pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, field.size() + 1, field + ":") == 0)
      return std::atoll(line.c_str() + field.size() + 1);
  }
  return -1;
}

// Gone: no such process, or a zombie waiting to be reaped.
bool ProcessGone(long long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return true;
  const std::size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z';
}

// The request lines of the program (the test's own control requests left out).
std::string ProgramRequests(lq::testing::ChartSiteServer& site) {
  std::istringstream lines(site.Requests());
  std::string line, kept;
  while (std::getline(lines, line)) {
    if (line.find(" /_control/") == std::string::npos) kept += line + "\n";
  }
  return kept;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class LqplanHostileSites : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(site_.Running());
    ASSERT_TRUE(site_.SetDraws(lq::e2e::SiteDraws(40)));
    run_ = lq::e2e::MakeProgramFolder(
        "/tmp/lqplan_exit_e2e_XXXXXX", LQ_LQPLAN_PATH,
        "[sources]\nchart_page_host=" + site_.Host() + "\nchart_data_host=" + site_.Host() +
            "\n[maker]\nweb_server=" + site_.Url("") + "\ndownload_server=" + site_.Url("") + "\n");
    ASSERT_TRUE(run_.Made());
    folder_ = run_.folder;
  }
  void TearDown() override {
    StopProgram();
    std::error_code ec;
    fs::remove_all(run_.root, ec);
  }
  // Starts the program on an X server of its own, or on the test's `display` when one is named.
  void StartProgram(const std::string& display = "") {
    std::error_code ec;
    fs::remove(folder_ / "report", ec);
    fs::remove(folder_ / "lqycq.dll", ec);
    const std::vector<std::pair<std::string, std::string>> environment = {
        {"LQ_E2E_REPORT", (folder_ / "report").string()}, {"LD_PRELOAD", LQ_PROBE_PATH}};
    pid_ = display.empty() ? lq::e2e::StartProgramUnderXvfb(folder_, environment)
                           : lq::e2e::StartProgramOnDisplay(folder_, display, environment);
    ASSERT_GE(pid_, 0);
  }
  void StopProgram() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  // How the program ended; one still running a minute on is ended by the test (its end then
  // names the signal).
  lq::e2e::ProgramEnd ReapProgram() {
    int status = 0;
    if (pid_ <= 0) return {};
    if (!lq::e2e::Eventually(60s, [&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; })) {
      ::kill(-pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    return lq::e2e::ProgramEndOf(status);
  }
  // Reads the probe's report until `done` holds; the last report either way.
  Report WaitFor(std::chrono::seconds limit, const std::function<bool(const Report&)>& done) {
    return lq::e2e::WaitForReport(folder_ / "report", limit, done);
  }
  // Waits until the site has seen `count` requests whose line holds `target`.
  bool WaitForRequests(const std::string& target, int count, std::chrono::seconds limit) {
    return lq::e2e::Eventually(limit, [&] { return Count(ProgramRequests(site_), target) >= count; });
  }
  // Leaves a command for the probe, once it has taken the one before.
  void Command(const std::string& command) {
    EXPECT_TRUE(lq::e2e::Eventually(60s, [&] { return !fs::exists(folder_ / "report.command"); })) << Log();
    const fs::path part = folder_ / "report.command.part";
    {
      std::ofstream out(part);
      out << command << "\n";
    }
    fs::rename(part, folder_ / "report.command");
  }
  std::string Log() {
    std::ifstream in(folder_ / "lqplan.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Takes a way of closing (a probe command), answers Yes to each of its questions in turn (the
  // site's request log is cleared just before the last answer), and returns how long the
  // process took to end after the last click (-1 s when it did not end within a minute).
  std::chrono::milliseconds CloseAnsweringYes(const std::string& way,
                                              const std::vector<std::string>& questions) {
    Command(way);
    Report report;
    long long pid = 0;
    long long last_answer = 0;
    for (std::size_t k = 0; k < questions.size(); ++k) {
      report = WaitFor(60s, [&](const Report& r) { return r.question == questions[k]; });
      EXPECT_EQ(report.question, questions[k]) << Log();
      pid = report.pid;
      if (k + 1 == questions.size()) site_.ClearRequests();
      Command("yes");
      report = WaitFor(60s, [&](const Report& r) { return r.answered_ns != last_answer; });
      EXPECT_NE(report.answered_ns, last_answer) << Log();
      last_answer = report.answered_ns;
    }
    EXPECT_GT(pid, 0);
    const auto end = Clock::now() + 60s;
    while (!ProcessGone(pid) && Clock::now() < end) std::this_thread::sleep_for(5ms);
    const long long gone_ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    if (!ProcessGone(pid)) return -1s;
    return std::chrono::milliseconds((gone_ns - last_answer) / 1'000'000);
  }
  std::chrono::milliseconds CloseAnsweringYes() { return CloseAnsweringYes("close", {"您确定关闭程序？"}); }

  lq::testing::ChartSiteServer site_{{"--order", "oldest"}};
  lq::e2e::ProgramFolder run_;
  fs::path folder_;
  pid_t pid_ = -1;
};

// Closing while the draw update waits on a silent or dripping site, or after a huge answer:
// the process ends within 2 s of the answer, and no request starts after it.
TEST_F(LqplanHostileSites, CloseAnsweredYesEndsTheProgramWhateverTheSites) {
  for (const char* mode : {"silent", "drip", "huge"}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(site_.Configure(std::string("source1=") + mode + "&source2=" + mode));
    site_.ClearRequests();
    StartProgram();
    // the update is under way: source 1 has been asked (a huge answer ends at its size cap
    // at once, and source 2 is asked next)
    ASSERT_TRUE(WaitForRequests(std::string(mode) == "huge" ? "/zst/" : "/gaopin_cqssc/", 1, 60s)) << Log();
    const std::chrono::milliseconds took = CloseAnsweringYes();
    std::printf("[ exit after Yes, %s site ] %lld ms\n", mode, static_cast<long long>(took.count()));
    EXPECT_GE(took.count(), 0) << "still running a minute after the answer\n" << Log();
    EXPECT_LT(took, 2000ms) << Log();
    EXPECT_EQ(ProgramRequests(site_), "");  // nothing asked after the answer
    StopProgram();
  }
}

// Closing while the draw update parses a chart-data answer of 54,000 rows just under the size
// cap whose first row differs in shape (a four-digit number): the process ends within 2 s of the
// answer. The rows run newest first, so the update adds one draw at most.
TEST_F(LqplanHostileSites, CloseAnsweredYesEndsTheProgramWhileAnOddAnswerIsParsed) {
  std::string draws;
  for (int i = 0; i < 54'000; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "18%07d %s\n", i, i == 53'999 ? "1234" : Number(i).c_str());
    draws += line;
  }
  ASSERT_TRUE(site_.SetDraws(draws));
  ASSERT_TRUE(site_.Configure("order=newest&source1=down&source2=ok"));
  site_.ClearRequests();
  StartProgram();
  // the whole answer has gone out: the program reads its end and parses it
  ASSERT_TRUE(lq::e2e::Eventually(60s, [&] { return site_.Answered().find("/zst/") != std::string::npos; }))
      << Log();
  const std::chrono::milliseconds took = CloseAnsweringYes();
  std::printf("[ exit after Yes, odd-row answer ] %lld ms\n", static_cast<long long>(took.count()));
  EXPECT_GE(took.count(), 0) << "still running a minute after the answer\n" << Log();
  EXPECT_LT(took, 2000ms) << Log();
  EXPECT_EQ(ProgramRequests(site_), "");
}

// Closing during a version check that drips: the process ends within 2 s, and the start-up
// steps after the check (the settings database, the first draw update) never run.
TEST_F(LqplanHostileSites, CloseDuringASlowVersionCheckEndsTheProgram) {
  ASSERT_TRUE(site_.Configure("version=drip&source1=ok&source2=ok"));
  site_.ClearRequests();
  StartProgram();
  ASSERT_TRUE(WaitForRequests("/cq/gx.txt", 1, 60s)) << Log();
  const std::chrono::milliseconds took = CloseAnsweringYes();
  std::printf("[ exit after Yes, dripping version server ] %lld ms\n", static_cast<long long>(took.count()));
  EXPECT_GE(took.count(), 0) << Log();
  EXPECT_LT(took, 2000ms) << Log();
  EXPECT_EQ(ProgramRequests(site_), "");
  EXPECT_FALSE(fs::exists(folder_ / "lqycq.dll"));  // the database step never came
  ASSERT_TRUE(site_.Configure("version=missing"));
}

// A redirect, then an answer whose first header line is folded, from the version server and
// from source 1: the program goes on (the other source fills the list) through several such
// answers, and then ends as the user asks.
TEST_F(LqplanHostileSites, ARedirectToAFoldedAnswerEndsNothing) {
  ASSERT_TRUE(site_.Configure("version=folded&source1=folded&source2=ok"));
  site_.ClearRequests();
  StartProgram();
  // the version check's chain and two draw updates' chains have met the folded answer, and
  // the program (with its X server) is still there
  int status = 0;
  bool ended = false;
  ASSERT_TRUE(lq::e2e::Eventually(120s, [&] {
    ended = ::waitpid(pid_, &status, WNOHANG) == pid_;
    return ended || Count(ProgramRequests(site_), "/test/folded-answer") >= 3;
  })) << Log();
  if (ended) pid_ = -1;
  ASSERT_FALSE(ended) << "ended by signal " << lq::e2e::ProgramEndOf(status).signal << "\n" << Log();
  const Report report = WaitFor(60s, [](const Report& r) { return r.rows.size() == 40; });
  EXPECT_EQ(report.rows.size(), 40u) << Log();
  EXPECT_FALSE(ProcessGone(report.pid)) << Log();
  const std::chrono::milliseconds took = CloseAnsweringYes();
  EXPECT_GE(took.count(), 0) << Log();
  EXPECT_LT(took, 2000ms) << Log();
  ASSERT_TRUE(site_.Configure("version=missing&source1=ok"));
}

// The other two ways of closing, taken while the draw update waits on a silent site.
TEST_F(LqplanHostileSites, MenuAndToolbarExitEndTheProgramWhileASiteIsSilent) {
  struct CloseWay {
    const char* command;
    std::vector<std::string> questions;
  } ways[] = {
      {"menu-exit", {"您确定退出程序？", "您确定关闭程序？"}},
      {"toolbar-exit", {"您确定退出程序？"}},
  };
  ASSERT_TRUE(site_.Configure("source1=silent&source2=silent"));
  for (const CloseWay& way : ways) {
    SCOPED_TRACE(way.command);
    site_.ClearRequests();
    StartProgram();
    ASSERT_TRUE(WaitForRequests("/gaopin_cqssc/", 1, 60s)) << Log();
    const std::chrono::milliseconds took = CloseAnsweringYes(way.command, way.questions);
    std::printf("[ exit after Yes, %s ] %lld ms\n", way.command, static_cast<long long>(took.count()));
    EXPECT_GE(took.count(), 0) << Log();
    EXPECT_LT(took, 2000ms) << Log();
    EXPECT_EQ(ProgramRequests(site_), "");
    StopProgram();
  }
}

// The close box answered Yes ends the program with every window of it: a best-formula list
// left open after a search and a tool window without an owner do not keep the process alive.
TEST_F(LqplanHostileSites, YesEndsTheProgramWhateverWindowsAreLeftOpen) {
  StartProgram();
  Report report = WaitFor(60s, [](const Report& r) { return r.rows.size() == 40 && r.timer == 1; });
  ASSERT_EQ(report.rows.size(), 40u) << Log();
  Command("click 按钮_搜索公式_");
  report = WaitFor(120s, [](const Report& r) {
    return r.Shows("BestFormulaWindow") && !r.Shows("SearchProgressWindow") && r.question.empty();
  });
  ASSERT_TRUE(report.Shows("BestFormulaWindow")) << Log();
  Command("action 交集工具");
  report = WaitFor(60s, [](const Report& r) { return r.Shows("ConversionWindow"); });
  ASSERT_TRUE(report.Shows("ConversionWindow")) << Log();
  ASSERT_TRUE(report.Shows("BestFormulaWindow"));
  const std::chrono::milliseconds took = CloseAnsweringYes();
  std::printf("[ exit after Yes, best formulas and a tool window open ] %lld ms\n",
              static_cast<long long>(took.count()));
  EXPECT_GE(took.count(), 0) << "still running a minute after the answer\n" << Log();
  EXPECT_LT(took, 2000ms) << Log();
}

// A dripping version server holds the start-up only until the version text's deadline: then
// the settings database is opened and the first draw update fills the list.
TEST_F(LqplanHostileSites, ADrippingVersionServerDelaysTheStartUpOnlyToItsDeadline) {
  ASSERT_TRUE(site_.Configure("version=drip"));
  StartProgram();
  const Report report = WaitFor(90s, [](const Report& r) { return r.rows.size() == 40; });
  EXPECT_EQ(report.rows.size(), 40u) << Log();
  EXPECT_TRUE(fs::exists(folder_ / "lqycq.dll"));
  ASSERT_TRUE(site_.Configure("version=missing"));
}

// A dripping source ends at its deadline: the update ends, the timer runs again, and once the
// site is sound the next update brings the new draw.
TEST_F(LqplanHostileSites, UpdatesGoOnAfterADrippingSite) {
  StartProgram();
  Report report = WaitFor(60s, [](const Report& r) { return r.rows.size() == 40 && r.timer == 1; });
  ASSERT_EQ(report.rows.size(), 40u) << Log();
  ASSERT_TRUE(site_.Configure("source1=drip&source2=drip"));
  site_.ClearRequests();
  // the next tick asks source 1, which drips; at its deadline source 2 is asked, which drips too
  ASSERT_TRUE(WaitForRequests("/zst/", 1, 60s)) << Log();
  EXPECT_EQ(Count(ProgramRequests(site_), "/gaopin_cqssc/"), 1);
  ASSERT_TRUE(site_.Configure("source1=ok&source2=ok"));
  ASSERT_TRUE(site_.AddDraws(Period(41) + " " + Number(41) + "\n"));
  report = WaitFor(90s, [](const Report& r) { return !r.rows.empty() && r.rows[0].first == Period(41); });
  ASSERT_FALSE(report.rows.empty());
  EXPECT_EQ(report.rows[0].first, Period(41)) << Log();
  EXPECT_EQ(report.rows.size(), 41u);
}

// A 200 MB answer from source 1 and an endless one from source 2: the program's peak memory
// stays within its idle size + 100 MB, and the update after them runs.
TEST_F(LqplanHostileSites, MemoryStaysBoundedUnderHugeAndEndlessAnswers) {
  StartProgram();
  Report report = WaitFor(60s, [](const Report& r) { return r.rows.size() == 40 && r.timer == 1; });
  ASSERT_EQ(report.rows.size(), 40u) << Log();
  const long long pid = report.pid;
  const long long idle_kb = StatusKb(pid, "VmRSS");
  ASSERT_GT(idle_kb, 0);
  ASSERT_TRUE(site_.Configure("source1=huge&source2=endless"));
  site_.ClearRequests();
  // one whole hostile update, seen to have ended when the next tick asks source 1 again
  ASSERT_TRUE(WaitForRequests("/zst/", 1, 60s)) << Log();
  ASSERT_TRUE(WaitForRequests("/gaopin_cqssc/", 2, 60s)) << Log();
  const long long peak_kb = StatusKb(pid, "VmHWM");
  std::printf("[ memory ] idle %lld MB, peak %lld MB\n", idle_kb / 1024, peak_kb / 1024);
  ASSERT_GT(peak_kb, 0) << Log();
  EXPECT_LE(peak_kb, idle_kb + 100 * 1024) << Log();
}

}  // namespace
