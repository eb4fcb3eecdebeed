// The draw update against the chart-site simulator: the program's settings name the simulator
// as both sources, and the updater runs its job on a real job runner.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "fixtures/chart_site/chart_site_server.h"
#include "orchestration/draw_updater.h"

namespace lq {
namespace {

using lq::testing::ChartSiteServer;
using namespace std::chrono_literals;

// Draws 180101001 .. 180101020, numbers made from the draw's index.
std::string SiteDraws(int first, int last) {
  std::string lines;
  for (int i = first; i <= last; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "180101%03d %05d\n", i, (i * 7919) % 100000);
    lines += line;
  }
  return lines;
}
std::string Period(int i) {
  char p[16];
  std::snprintf(p, sizeof p, "180101%03d", i);
  return p;
}
std::string Number(int i) {
  char n[8];
  std::snprintf(n, sizeof n, "%05d", (i * 7919) % 100000);
  return n;
}

// What the new-draw chain was asked to do, in order.
struct ChainLog final : NewDrawChain {
  std::mutex mutex;
  std::vector<std::string> calls;
  void Announce(const std::string& number) override { Add("announce " + number); }
  void LoadPlanSettings(const CancelToken&) override { Add("load"); }
  void StartRefreshAll() override { Add("refresh"); }
  void Add(std::string call) {
    std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
  }
  std::vector<std::string> Take() {
    std::lock_guard lock(mutex);
    return std::exchange(calls, {});
  }
};

class DrawUpdateTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { site_ = new ChartSiteServer({"--order", "oldest"}); }
  static void TearDownTestSuite() {
    delete site_;
    site_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(site_->Running());
    ASSERT_TRUE(site_->SetDraws(SiteDraws(1, 20)));
    ASSERT_TRUE(site_->Configure("order=oldest&period_style=full&source1=ok&source2=ok"));
    settings_.chart_page_host = site_->Host();
    settings_.chart_data_host = site_->Host();
    timer_listener_ = state_.AddListener([this](std::uint32_t changes) {
      if (changes & kChangeUpdateTimer) {
        std::lock_guard lock(timer_mutex_);
        timer_values_.push_back(state_.UpdateTimerMs());
      }
    });
    updater_ = std::make_unique<DrawUpdater>(
        state_, runner_, tasks_,
        [this](const CancelToken& cancel) { return FetchDrawSources(settings_, cancel); }, log_);
  }
  void TearDown() override {
    updater_.reset();
    runner_.Shutdown();
    state_.RemoveListener(timer_listener_);
  }
  void RunUpdate() {
    updater_->Start();
    ASSERT_TRUE(updater_->WaitIdle(20s));
  }
  std::vector<int> TakeTimerValues() {
    std::lock_guard lock(timer_mutex_);
    return std::exchange(timer_values_, {});
  }

  static ChartSiteServer* site_;
  ProgramSettings settings_;
  AppState state_;
  JobRunner runner_{[](std::function<void()>) {}};  // worker jobs only
  TaskRunner tasks_;
  ChainLog log_;
  std::unique_ptr<DrawUpdater> updater_;
  int timer_listener_ = 0;
  std::mutex timer_mutex_;
  std::vector<int> timer_values_;
};
ChartSiteServer* DrawUpdateTest::site_ = nullptr;

TEST_F(DrawUpdateTest, FirstUpdateFillsNewestFirstAndRunsTheChainOnce) {
  RunUpdate();
  const StateData d = state_.Snapshot();
  ASSERT_EQ(d.draws.RowCount(), 20);
  for (int row = 0; row < 20; ++row) {
    EXPECT_EQ(d.draws.Period(row), Period(20 - row)) << row;
    EXPECT_EQ(d.draws.Number(row), Number(20 - row)) << row;
  }
  EXPECT_EQ(d.status_period, Period(20));
  EXPECT_EQ(d.status_number, Number(20));
  EXPECT_EQ(d.last_seen_period, Period(20));
  EXPECT_EQ(d.start_period, Period(5));  // row 15
  EXPECT_EQ(log_.Take(), (std::vector<std::string>{"announce " + Number(20), "load", "refresh"}));
  EXPECT_EQ(TakeTimerValues(), (std::vector<int>{0, kDrawUpdateIntervalMs}));
}

TEST_F(DrawUpdateTest, NothingNewChangesNothingAndRearmsTheTimer) {
  RunUpdate();
  log_.Take();
  TakeTimerValues();
  const StateData before = state_.Snapshot();
  RunUpdate();
  const StateData after = state_.Snapshot();
  EXPECT_EQ(after.draws.Rows().size(), before.draws.Rows().size());
  EXPECT_EQ(after.draws.Period(0), before.draws.Period(0));
  EXPECT_EQ(after.last_seen_period, before.last_seen_period);
  EXPECT_EQ(after.start_period, before.start_period);
  EXPECT_TRUE(log_.Take().empty());
  EXPECT_EQ(TakeTimerValues(), (std::vector<int>{0, kDrawUpdateIntervalMs}));

  // A newer draw at the site comes in on the next update; StartPeriod keeps its first value.
  ASSERT_TRUE(site_->AddDraws(SiteDraws(21, 21)));
  RunUpdate();
  EXPECT_EQ(state_.DrawCell(0, 0), Period(21));
  EXPECT_EQ(state_.DrawCount(), 21);
  EXPECT_EQ(state_.StartPeriod(), Period(5));
  EXPECT_EQ(log_.Take(), (std::vector<std::string>{"announce " + Number(21), "load", "refresh"}));
}

TEST_F(DrawUpdateTest, VoiceUntickedSilencesOnlyTheAnnouncement) {
  state_.SetAnnounceDraws(false);
  RunUpdate();
  EXPECT_EQ(state_.DrawCount(), 20);
  EXPECT_EQ(state_.LastSeenPeriod(), Period(20));
  EXPECT_EQ(state_.StatusDraw().first, Period(20));
  EXPECT_EQ(state_.StartPeriod(), Period(5));
  // The plans still follow the new draw: settings reloaded and everything recomputed.
  EXPECT_EQ(log_.Take(), (std::vector<std::string>{"load", "refresh"}));
  // Ticking the box later does not replay that draw.
  state_.SetAnnounceDraws(true);
  RunUpdate();
  EXPECT_TRUE(log_.Take().empty());
  EXPECT_EQ(state_.UpdateTimerMs(), kDrawUpdateIntervalMs);
  // The next new draw with the box ticked is announced as well.
  ASSERT_TRUE(site_->AddDraws(SiteDraws(21, 21)));
  RunUpdate();
  EXPECT_EQ(log_.Take(), (std::vector<std::string>{"announce " + Number(21), "load", "refresh"}));
}

TEST_F(DrawUpdateTest, BothSourcesFailingOnAnEmptyList) {
  ASSERT_TRUE(site_->Configure("source1=down&source2=down"));
  state_.SetStatusDraw("x", "y");  // whatever was shown is replaced by row 0's empty cells
  RunUpdate();
  const StateData d = state_.Snapshot();
  EXPECT_EQ(d.draws.RowCount(), 0);
  EXPECT_EQ(d.status_period, "");
  EXPECT_EQ(d.status_number, "");
  EXPECT_EQ(d.last_seen_period, "");
  EXPECT_EQ(d.start_period, "");
  EXPECT_TRUE(log_.Take().empty());
  EXPECT_EQ(d.update_timer_ms, kDrawUpdateIntervalMs);
}

TEST_F(DrawUpdateTest, SourceTwoAloneFillsTheListWhenSourceOneFails) {
  ASSERT_TRUE(site_->Configure("source1=broken"));
  RunUpdate();
  EXPECT_EQ(state_.DrawCount(), 20);
  EXPECT_EQ(state_.DrawCell(0, 0), Period(20));
  EXPECT_EQ(state_.DrawCell(19, 0), Period(1));
}

TEST_F(DrawUpdateTest, TenRowsLeaveStartPeriodEmptyUntilSixteenArePresent) {
  ASSERT_TRUE(site_->SetDraws(SiteDraws(1, 10)));
  RunUpdate();
  EXPECT_EQ(state_.DrawCount(), 10);
  EXPECT_EQ(state_.StartPeriod(), "");
  ASSERT_TRUE(site_->AddDraws(SiteDraws(11, 16)));
  RunUpdate();
  EXPECT_EQ(state_.DrawCount(), 16);
  EXPECT_EQ(state_.StartPeriod(), Period(1));
}

TEST_F(DrawUpdateTest, ManualRefillAfterEmptyingDoesNotReplayTheChain) {
  RunUpdate();
  log_.Take();
  state_.DeleteAllDraws();  // "手动更新" empties the list, then starts an update
  RunUpdate();
  EXPECT_EQ(state_.DrawCount(), 20);
  EXPECT_TRUE(log_.Take().empty());  // LastSeenPeriod already holds the newest period
}

// The site lists the next draw before it is made, its number cells empty or "-": that row is not
// inserted, announced or recomputed, and once the site gives the number the draw goes in on top.
TEST_F(DrawUpdateTest, PendingRowIsSkippedAndFillsInOnceDrawn) {
  RunUpdate();
  log_.Take();
  for (const char* pending : {"-", "?"}) {
    SCOPED_TRACE(pending);
    ASSERT_TRUE(site_->SetDraws(SiteDraws(1, 20) + Period(21) + " " + pending + "\n"));
    RunUpdate();
    const StateData d = state_.Snapshot();
    EXPECT_EQ(d.draws.RowCount(), 20);
    EXPECT_EQ(d.draws.Period(0), Period(20));
    EXPECT_EQ(d.status_period, Period(20));
    EXPECT_EQ(d.status_number, Number(20));
    EXPECT_EQ(d.last_seen_period, Period(20));
    EXPECT_TRUE(log_.Take().empty());
  }
  ASSERT_TRUE(site_->SetDraws(SiteDraws(1, 21)));
  RunUpdate();
  const StateData d = state_.Snapshot();
  EXPECT_EQ(d.draws.RowCount(), 21);
  EXPECT_EQ(d.draws.Period(0), Period(21));
  EXPECT_EQ(d.draws.Number(0), Number(21));
  EXPECT_EQ(d.status_number, Number(21));
  EXPECT_EQ(log_.Take(), (std::vector<std::string>{"announce " + Number(21), "load", "refresh"}));
}

// The list rules on source texts the simulator does not produce.
// Counts the site's requests whose line holds `target`.
int RequestsFor(ChartSiteServer& site, const std::string& target) {
  const std::string seen = site.Requests();
  int n = 0;
  for (std::size_t at = seen.find(target); at != std::string::npos; at = seen.find(target, at + 1)) ++n;
  return n;
}

// A source that drips (or says nothing) ends at the chart pages' deadline; the update still
// ends, rearms the timer and takes the other source's rows, and once the site is sound again
// the next update reads it.
TEST_F(DrawUpdateTest, HostileSourceEndsAtItsDeadlineAndTheNextUpdateReadsTheSoundSite) {
  for (const char* mode : {"drip", "silent", "huge", "endless", "redirect-loop"}) {
    SCOPED_TRACE(mode);
    state_.DeleteAllDraws();
    ASSERT_TRUE(site_->SetDraws(SiteDraws(1, 20)));
    ASSERT_TRUE(site_->Configure(std::string("source1=") + mode + "&source2=down"));
    TakeTimerValues();
    updater_->Start();
    ASSERT_TRUE(updater_->WaitIdle(60s));  // the deadline is 8 s: far within this bound
    EXPECT_EQ(state_.DrawCount(), 0);
    EXPECT_EQ(TakeTimerValues(), (std::vector<int>{0, kDrawUpdateIntervalMs}));
    ASSERT_TRUE(site_->Configure("source1=ok&source2=ok"));
    RunUpdate();
    EXPECT_EQ(state_.DrawCount(), 20);
    EXPECT_EQ(state_.DrawCell(0, 0), "180101020");
  }
}

// Stop cancels a fetch that waits on a silent site: the update posts nothing, source 2 is
// never asked, and no update starts afterwards.
TEST_F(DrawUpdateTest, StopCancelsTheFetchAndNoRequestFollows) {
  ASSERT_TRUE(site_->Configure("source1=silent&source2=ok"));
  site_->ClearRequests();
  updater_->Start();
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (RequestsFor(*site_, "/gaopin_cqssc/") == 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_EQ(RequestsFor(*site_, "/gaopin_cqssc/"), 1);
  updater_->Stop();
  ASSERT_TRUE(updater_->WaitIdle(5s));  // well before the 8 s deadline could have ended it
  updater_->Start();
  EXPECT_FALSE(updater_->Busy());
  EXPECT_EQ(RequestsFor(*site_, "/zst/"), 0);
  EXPECT_EQ(updater_->UpdatesRun(), 0);
  EXPECT_EQ(state_.DrawCount(), 0);
  ASSERT_TRUE(site_->Configure("source1=ok"));
}

TEST(UpdateDrawsRules, SourceTexts) {
  struct Case {
    const char* name;
    std::vector<Draw> before;
    DrawSourceTexts sources;
    std::vector<std::string> periods_after;
    std::string number_row0;
  };
  const std::vector<Case> cases = {
      {"same draw from both sources goes in once",
       {},
       {"180101001 11111\r\n", "180101001 11111\r\n"},
       {"180101001"},
       "11111"},
      {"four-character period beginning with 2 goes to row 0",
       {{"180101009", "12345"}},
       {"2001 54321\r\n", ""},
       {"2001", "180101009"},
       "54321"},
      {"newest-first source adds only its first newer line",
       {{"180101001", "1"}},
       {"180101003 33333\r\n180101002 22222\r\n", ""},
       {"180101003", "180101001"},
       "33333"},
      {"an older draw never fills a gap",
       {{"180101005", "5"}},
       {"180101004 44444\r\n", "180101004 44444\r\n"},
       {"180101005"},
       "5"},
      {"a line without a number is no draw", {}, {"180101007\r\n", ""}, {}, ""},
      {"a line whose number is not five digits is no draw",
       {{"180101005", "55555"}},
       {"180101006 -\r\n180101007 \r\n", "180101008 ?\r\n180101009 1234\r\n"},
       {"180101005"},
       "55555"},
      {"source 2 adds only what is newer than source 1's newest",
       {},
       {"180101001 11111\r\n180101002 22222\r\n", "180101001 11111\r\n180101003 33333\r\n"},
       {"180101003", "180101002", "180101001"},
       "33333"},
  };
  for (const Case& c : cases) {
    AppState state;
    for (const Draw& draw : c.before) state.InsertDraw(-1, draw);
    CancelToken cancel;
    UpdateDraws(state, c.sources, nullptr, cancel);
    const StateData d = state.Snapshot();
    std::vector<std::string> periods;
    for (const Draw& draw : d.draws.Rows()) periods.push_back(draw.period);
    EXPECT_EQ(periods, c.periods_after) << c.name;
    EXPECT_EQ(d.draws.Number(0), c.number_row0) << c.name;
    EXPECT_EQ(d.status_number, c.number_row0) << c.name;
  }
}

// Two updates never run at once: triggers while one runs make exactly one more update.
TEST(DrawUpdaterTriggers, TriggersDuringAnUpdateMakeOneMoreUpdate) {
  AppState state;
  ChainLog chain;
  JobRunner runner([](std::function<void()>) {});
  std::mutex mutex;
  std::condition_variable cv;
  bool release = false;
  std::atomic<int> fetches{0}, inside{0}, most_inside{0};
  auto fetch = [&](const CancelToken&) {
    const int now = ++inside;
    int seen = most_inside.load();
    while (now > seen && !most_inside.compare_exchange_weak(seen, now)) {
    }
    const int n = ++fetches;
    if (n == 1) {
      std::unique_lock lock(mutex);
      cv.wait(lock, [&] { return release; });
    }
    --inside;
    return DrawSourceTexts{"18010100" + std::to_string(n) + " 12345\r\n", ""};
  };
  TaskRunner tasks;
  DrawUpdater updater(state, runner, tasks, fetch, chain);
  updater.Start();
  while (fetches.load() == 0) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(updater.Busy());
  EXPECT_EQ(state.UpdateTimerMs(), 0);  // stopped while the update runs
  updater.Start();
  updater.Start();
  updater.Start();
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  cv.notify_all();
  ASSERT_TRUE(updater.WaitIdle(10s));
  EXPECT_EQ(fetches.load(), 2);
  EXPECT_EQ(updater.UpdatesRun(), 2);
  EXPECT_EQ(most_inside.load(), 1);
  EXPECT_EQ(state.DrawCell(0, 0), "180101002");
  EXPECT_EQ(state.UpdateTimerMs(), kDrawUpdateIntervalMs);
  runner.Shutdown();
}

}  // namespace
}  // namespace lq
