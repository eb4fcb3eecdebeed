// The real program end to end: a copy of lqplan in a folder of its own, with lqycq.ini naming
// the chart-site simulator as both draw sources, runs on an X server of its own. A probe
// loaded into it reports what the main window shows. Within seconds the list holds the site's
// draws newest first, the status bar the newest, and the plans of the built-in formulas fill
// their boxes; a draw added to the site comes in at the next tick of the 15-second timer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "fixtures/chart_site/chart_site_server.h"
#include "probe_report.h"
#include "program_run.h"
#include "site_draws.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using lq::e2e::Number;
using lq::e2e::Period;

using Report = lq::e2e::ProbeReport;

class LqplanEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(site_.Running());
    ASSERT_TRUE(site_.SetDraws(lq::e2e::SiteDraws(40)));
    run_ = lq::e2e::MakeProgramFolder(
        "/tmp/lqplan_e2e_XXXXXX", LQ_LQPLAN_PATH,
        "[sources]\nchart_page_host=" + site_.Host() + "\nchart_data_host=" + site_.Host() +
            "\n[maker]\nweb_server=" + site_.Host() + "\ndownload_server=" + site_.Host() + "\n");
    ASSERT_TRUE(run_.Made());
    folder_ = run_.folder;
  }
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(-pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    std::error_code ec;
    fs::remove_all(run_.root, ec);
  }
  void StartProgram() {
    pid_ = lq::e2e::StartProgramUnderXvfb(
        folder_, {{"LQ_E2E_REPORT", (folder_ / "report").string()}, {"LD_PRELOAD", LQ_PROBE_PATH}});
    ASSERT_GE(pid_, 0);
  }
  // Reads the probe's report until `done` holds; the last report either way.
  Report WaitFor(std::chrono::seconds limit, const std::function<bool(const Report&)>& done) {
    return lq::e2e::WaitForReport(folder_ / "report", limit, done);
  }
  std::string Log() {
    std::ifstream in(folder_ / "lqplan.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  lq::testing::ChartSiteServer site_{{"--order", "oldest"}};
  lq::e2e::ProgramFolder run_;
  fs::path folder_;
  pid_t pid_ = -1;
};

TEST_F(LqplanEndToEnd, DrawsFlowInAndPlansFill) {
  StartProgram();
  // The first update: 40 draws newest first, the newest in the status bar, every plan box of
  // a kind with a built-in formula filled.
  Report report =
      WaitFor(60s, [](const Report& r) { return r.rows.size() == 40 && r.plans_filled == r.plan_boxes; });
  ASSERT_EQ(report.rows.size(), 40u) << Log();
  EXPECT_EQ(report.window, "重庆时时彩计划");
  for (int row = 0; row < 40; ++row) {
    EXPECT_EQ(report.rows[row].first, Period(40 - row)) << row;
    EXPECT_EQ(report.rows[row].second, Number(40 - row)) << row;
  }
  EXPECT_EQ(report.status2, Period(40));
  EXPECT_EQ(report.status4, Number(40));
  EXPECT_EQ(report.plan_boxes, 45);
  EXPECT_EQ(report.plans_filled, 45);
  EXPECT_TRUE(fs::exists(folder_ / "lqycq.dll"));  // written from the built-in records

  // A draw added at the site arrives at the next tick, 15 seconds after the last update.
  const auto added = Clock::now();
  ASSERT_TRUE(site_.AddDraws(Period(41) + " " + Number(41) + "\n"));
  report = WaitFor(40s, [](const Report& r) { return !r.rows.empty() && r.rows[0].first == Period(41); });
  const auto waited = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - added).count();
  ASSERT_FALSE(report.rows.empty());
  EXPECT_EQ(report.rows[0].first, Period(41));
  EXPECT_EQ(report.rows[0].second, Number(41));
  EXPECT_EQ(report.rows.size(), 41u);
  EXPECT_LE(waited, 20);
  report = WaitFor(10s, [](const Report& r) { return r.status2 == Period(41); });
  EXPECT_EQ(report.status2, Period(41));
  EXPECT_EQ(report.status4, Number(41));
}

}  // namespace
