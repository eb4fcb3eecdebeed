// The formula-search run over an in-memory library: counters, the stop flag, changes made at
// a message step, unreadable fields, and results identical to the one-at-a-time run.
#include "orchestration/formula_search.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "core/jobs/thread_start.h"
#include "plans/compute_plan.h"
#include "search_fixture.h"

namespace lq {
namespace {

using test::FillDraws;
using test::LibraryFormulas;
using test::MemoryLibrary;
using test::RecordingHost;

const PlanKindInfo& Kind(std::string_view name) { return *FindPlanKindByName(name); }

// The result of the one-at-a-time run: formula f is scored with settings_at(f).
std::string ReferenceResult(const PlanKindInfo& kind, const AppState& state,
                            const std::vector<std::string>& library, long long n,
                            const std::function<ScoreSettings(long long)>& settings_at) {
  const StateData d = state.Snapshot();
  const int offset = FindStartOffset(d.draws, d.start_period);
  std::string result;
  for (long long f = 1; f <= n; ++f) {
    const std::string& formula =
        library[static_cast<std::size_t>(std::min<long long>(f, library.size()) - 1)];
    result += ScoreFormula(kind, d.draws, offset, formula, settings_at(f)).line;
  }
  return result;
}

class FormulaSearchRun : public ::testing::Test {
 protected:
  void SetUp() override {
    FillDraws(state_, 120);
    for (int record = 1; record <= kPlanKindCount; ++record) state_.SetAccuracyIndex(record, 0);  // "10"
  }
  SearchRunOutcome Run(const PlanKindInfo& kind, SettingsRecords& library, SearchRunOptions options = {}) {
    BeginSearch(state_, kind);
    return SearchFormulas(kind, state_, library, host_, cancel_, options);
  }
  void SetCount(std::string text) {
    SettingsMirrors m = state_.Mirrors();
    m.formula_count = std::move(text);
    state_.SetMirrors(m);
  }
  AppState state_;
  RecordingHost host_;
  CancelToken cancel_;
};

TEST_F(FormulaSearchRun, CountersAndFormulasShown) {
  struct Case {
    std::string count_text;
    long long tried;
    std::vector<std::pair<long long, std::string>> counters;  // f -> counter
    std::string last_counter;
  };
  const std::vector<Case> cases = {
      {"7", 7, {{1, "1/7"}, {6, "6/7"}}, "7/7"},
      {"50", 50, {{1, "01/50"}, {9, "09/50"}}, "50/50"},
      {"500", 500, {{1, "001/500"}, {7, "007/500"}, {77, "077/500"}}, "500/500"},
      {"0500", 500, {{1, "0001/0500"}, {7, "0007/0500"}}, "0500/0500"},
      {"50a", 50, {{1, "001/50a"}}, "050/50a"},  // the halves never become equal
  };
  const std::vector<std::string> library = LibraryFormulas(5);  // smaller than every count
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count_text);
    host_ = RecordingHost{};
    SetCount(c.count_text);
    MemoryLibrary db = MemoryLibrary::Of(library);
    const SearchRunOutcome outcome = Run(Kind("个位定位"), db);
    EXPECT_EQ(outcome.formulas_tried, c.tried);
    ASSERT_EQ(static_cast<long long>(host_.shown.size()), c.tried);
    for (const auto& [f, counter] : c.counters)
      EXPECT_EQ(host_.shown[static_cast<std::size_t>(f - 1)].counter, counter);
    EXPECT_EQ(host_.shown.back().counter, c.last_counter);
    // Formula f is record f's; past the library's end the last record's again.
    EXPECT_EQ(host_.shown[0].formula, library[0]);
    EXPECT_EQ(host_.shown[4].formula, library[4]);
    EXPECT_EQ(host_.shown.back().formula, library[4]);
    EXPECT_EQ(host_.best_opened, 1);
    EXPECT_EQ(host_.best_kind, "个位定位");
    EXPECT_EQ(host_.closes, 0);
    const ScoreSettings settings = KindScoreSettings(state_.Plan(1));
    EXPECT_EQ(host_.best_result, ReferenceResult(Kind("个位定位"), state_, library, c.tried,
                                                 [&](long long) { return settings; }));
    EXPECT_EQ(state_.Search().result, host_.best_result);
  }
}

TEST_F(FormulaSearchRun, ChunksAndThreadsGiveTheOneAtATimeResult) {
  const std::vector<std::string> library = LibraryFormulas(60);
  SetCount("60");
  state_.SetStartPeriod(state_.DrawCell(80, 0));
  for (const char* name : {"个位定位", "千位大小", "万位单双", "五星定位", "后二胆码", "前三合尾"}) {
    const PlanKindInfo& kind = Kind(name);
    state_.SetPeriodIndex(kind.record, 1);
    state_.SetCodeIndex(kind.record, 4);
    const ScoreSettings settings = KindScoreSettings(state_.Plan(kind.record));
    const std::string expected =
        ReferenceResult(kind, state_, library, 60, [&](long long) { return settings; });
    EXPECT_FALSE(expected.empty()) << name;
    for (const SearchRunOptions options :
         {SearchRunOptions{1, 1}, SearchRunOptions{4, 7}, SearchRunOptions{0, 0}}) {
      host_ = RecordingHost{};
      MemoryLibrary db = MemoryLibrary::Of(library);
      Run(kind, db, options);
      EXPECT_EQ(state_.Search().result, expected)
          << name << " threads " << options.threads << " chunk " << options.chunk;
    }
  }
}

TEST_F(FormulaSearchRun, ComboChangeAtAMessageStepAppliesFromTheNextFormula) {
  const std::vector<std::string> library = LibraryFormulas(40);
  SetCount("40");
  const PlanKindInfo& kind = Kind("百位定位");
  state_.SetPeriodIndex(kind.record, 0);
  state_.SetCodeIndex(kind.record, 3);
  const ScoreSettings before = KindScoreSettings(state_.Plan(kind.record));
  ScoreSettings after = before;
  after.period_count = 3;
  after.code_count = 6;
  after.threshold = 60;
  const std::string expected =
      ReferenceResult(kind, state_, library, 40, [&](long long f) { return f <= 9 ? before : after; });
  host_.on_step = [&](long long f) {
    if (f == 9) {  // the user picks new items while formula 9's message step runs
      state_.SetPeriodIndex(kind.record, 2);
      state_.SetCodeIndex(kind.record, 5);
      state_.SetAccuracyIndex(kind.record, 5);
    }
    return true;
  };
  MemoryLibrary db = MemoryLibrary::Of(library);
  Run(kind, db, {4, 16});
  EXPECT_EQ(state_.Search().result, expected);
  // The lines after the change carry the new combo texts.
  EXPECT_NE(state_.Search().result.find(" 3 6 "), std::string::npos);
}

// With enough draws the formulas are scored ahead on worker threads while the run shows the
// ones before them: a change of the combo boxes at a message step drops what was scored ahead
// with the old items, a stop ends the run where it stands, and the lines are the one-at-a-time
// run's.
TEST_F(FormulaSearchRun, ScoredAheadOnWorkersLikeOneAtATime) {
  FillDraws(state_, 2000);
  const std::vector<std::string> library = LibraryFormulas(60);
  SetCount("60");
  const PlanKindInfo& kind = Kind("十位定位");
  state_.SetPeriodIndex(kind.record, 0);
  state_.SetCodeIndex(kind.record, 4);
  const ScoreSettings before = KindScoreSettings(state_.Plan(kind.record));
  struct Case {
    long long change_at;  // 0: no change
    long long stop_at;    // 0: no stop
  };
  for (const Case c : {Case{0, 0}, Case{5, 0}, Case{5, 23}, Case{0, 41}, Case{59, 0}}) {
    SCOPED_TRACE("change at " + std::to_string(c.change_at) + ", stop at " + std::to_string(c.stop_at));
    state_.SetPeriodIndex(kind.record, 0);
    state_.SetCodeIndex(kind.record, 4);
    state_.SetAccuracyIndex(kind.record, 0);
    host_ = RecordingHost{};
    host_.on_step = [&](long long f) {
      if (f == c.change_at) {
        state_.SetPeriodIndex(kind.record, 1);
        state_.SetCodeIndex(kind.record, 6);
        state_.SetAccuracyIndex(kind.record, 3);
      }
      if (f == c.stop_at) state_.SetSearchStopFlag(1);
      return true;
    };
    ScoreSettings after = before;
    after.period_count = 2;
    after.code_count = 7;
    after.threshold = 40;
    const long long tried = c.stop_at != 0 ? c.stop_at : 60;
    const std::string expected = ReferenceResult(kind, state_, library, tried, [&](long long f) {
      return c.change_at != 0 && f > c.change_at ? after : before;
    });
    MemoryLibrary db = MemoryLibrary::Of(library);
    const SearchRunOutcome outcome = Run(kind, db, {4, 7});
    EXPECT_EQ(outcome.formulas_tried, tried);
    EXPECT_EQ(outcome.stopped, c.stop_at != 0);
    EXPECT_EQ(state_.Search().result, expected);
    EXPECT_FALSE(expected.empty());
    ASSERT_EQ(static_cast<long long>(host_.shown.size()), tried);
    EXPECT_EQ(host_.shown.back().formula, library[static_cast<std::size_t>(tried - 1)]);
  }
}

// A scoring worker that cannot start (the system has no thread to give) is reported, and the
// run scores with the workers it has, or alone, to the one-at-a-time result.
TEST_F(FormulaSearchRun, WorkersThatCannotStartAreReportedAndTheResultStands) {
  FillDraws(state_, 2000);
  const std::vector<std::string> library = LibraryFormulas(40);
  SetCount("40");
  const PlanKindInfo& kind = Kind("百位定位");
  state_.SetPeriodIndex(kind.record, 0);
  state_.SetCodeIndex(kind.record, 4);
  const ScoreSettings settings = KindScoreSettings(state_.Plan(kind.record));
  const std::string expected =
      ReferenceResult(kind, state_, library, 40, [&](long long) { return settings; });
  ASSERT_FALSE(expected.empty());
  for (const int allowed : {0, 2}) {
    SCOPED_TRACE(allowed);
    std::atomic<int> starts{0};
    const std::function<bool()> previous =
        SetThreadStartFault([&starts, allowed] { return starts.fetch_add(1) >= allowed; });
    ::testing::internal::CaptureStderr();
    MemoryLibrary db = MemoryLibrary::Of(library);
    const SearchRunOutcome outcome = Run(kind, db, {4, 7});
    const std::string err = ::testing::internal::GetCapturedStderr();
    SetThreadStartFault(previous);
    EXPECT_EQ(outcome.formulas_tried, 40);
    EXPECT_TRUE(outcome.best_window_opened);
    EXPECT_EQ(state_.Search().result, expected);
    EXPECT_EQ(starts.load(), allowed + 1);
    EXPECT_NE(err.find("thread \"look-ahead scoring\" failed: "), std::string::npos) << err;
  }
}

TEST_F(FormulaSearchRun, StopConfirmedAtFormula37EndsBeforeFormula38) {
  const std::vector<std::string> library = LibraryFormulas(500);
  SetCount("500");
  host_.on_step = [&](long long f) {
    if (f == 37) state_.SetSearchStopFlag(1);
    return true;
  };
  MemoryLibrary db = MemoryLibrary::Of(library);
  const SearchRunOutcome outcome = Run(Kind("十位单双"), db);
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(outcome.formulas_tried, 37);
  EXPECT_EQ(host_.shown.back().counter, "037/500");
  const ScoreSettings settings = KindScoreSettings(state_.Plan(Kind("十位单双").record));
  EXPECT_EQ(host_.best_result,
            ReferenceResult(Kind("十位单双"), state_, library, 37, [&](long long) { return settings; }));
  EXPECT_EQ(host_.best_opened, 1);
  EXPECT_EQ(state_.SearchStopFlag(), 1);
  // The next search starts with the flag down and an empty result.
  BeginSearch(state_, Kind("十位单双"));
  EXPECT_EQ(state_.SearchStopFlag(), 0);
  EXPECT_EQ(state_.Search().result, "");
}

TEST_F(FormulaSearchRun, NothingToTry) {
  struct Case {
    const char* kind;
    int draws;
    const char* count;
    int best_opened;
    int closes;
  };
  // Empty list: no best-formula window; count 0: an empty one. The two- and three-star runs
  // close the progress window themselves, the single-position ones leave it to its timer.
  const Case cases[] = {
      {"个位定位", 0, "500", 0, 0}, {"后二胆码", 0, "500", 0, 1}, {"前三合尾", 0, "500", 0, 1},
      {"五星定位", 30, "0", 1, 0},  {"后二胆码", 30, "0", 1, 1},  {"后三定位", 30, "", 1, 1},
      {"万位大小", 30, "-3", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " draws " + std::to_string(c.draws) + " count " + c.count);
    host_ = RecordingHost{};
    FillDraws(state_, c.draws);
    SetCount(c.count);
    MemoryLibrary db = MemoryLibrary::Of(LibraryFormulas(10));
    const SearchRunOutcome outcome = Run(Kind(c.kind), db);
    EXPECT_EQ(outcome.formulas_tried, 0);
    EXPECT_TRUE(host_.shown.empty());
    EXPECT_EQ(host_.best_opened, c.best_opened);
    EXPECT_EQ(host_.best_result, "");
    EXPECT_EQ(host_.closes, c.closes);
    EXPECT_EQ(db.reads_, 0);
  }
}

TEST_F(FormulaSearchRun, UnreadableFieldsAreSkipped) {
  // Record 2 holds a number, record 3 nothing (the empty formula, scored), the rest formulas.
  std::vector<std::string> texts = LibraryFormulas(4);
  std::vector<FieldValue> values = {texts[0], std::int64_t{5}, std::monostate{}, texts[3]};
  SetCount("4");
  state_.SetPeriodIndex(1, 19);  // 20 periods: nearly every round hits, every formula passes 10
  MemoryLibrary db(values);
  Run(Kind("个位定位"), db);
  ASSERT_EQ(host_.shown.size(), 4u);
  EXPECT_EQ(host_.shown[1].formula, "");
  const std::string result = state_.Search().result;
  const std::vector<SearchResultRow> rows = ParseSearchResult(result);
  ASSERT_EQ(rows.size(), 3u) << result;
  EXPECT_EQ(rows[0].formula, texts[0]);
  EXPECT_EQ(rows[1].formula, "");  // record 3: the empty formula, its line begins with the blank
  EXPECT_EQ(rows[2].formula, texts[3]);

  // No database open: every formula is skipped, the counters still run.
  host_ = RecordingHost{};
  db.DbClose();
  Run(Kind("个位定位"), db);
  EXPECT_EQ(host_.shown.size(), 4u);
  EXPECT_EQ(state_.Search().result, "");
  EXPECT_EQ(host_.best_opened, 1);
}

TEST_F(FormulaSearchRun, MainWindowGoneEndsTheRunWithoutTheBestWindow) {
  SetCount("50");
  host_.on_step = [](long long f) { return f < 5; };
  MemoryLibrary db = MemoryLibrary::Of(LibraryFormulas(50));
  const SearchRunOutcome outcome = Run(Kind("个位单双"), db);
  EXPECT_TRUE(outcome.main_window_gone);
  EXPECT_EQ(outcome.formulas_tried, 5);
  EXPECT_EQ(host_.best_opened, 0);
  EXPECT_EQ(host_.closes, 1);
}

TEST(KindScoreSettings, ComboTexts) {
  PlanSettings plan;
  plan.period_index = 4;
  plan.code_index = 0;
  plan.accuracy_index = 9;
  EXPECT_EQ(KindScoreSettings(plan).period_count, 5);
  EXPECT_EQ(KindScoreSettings(plan).code_count, 1);
  EXPECT_EQ(KindScoreSettings(plan).threshold, 95);
  plan.accuracy_index = 0;
  plan.period_index = -1;
  EXPECT_EQ(KindScoreSettings(plan).threshold, 10);
  EXPECT_EQ(KindScoreSettings(plan).period_count, 0);
  plan.accuracy_index = -1;
  EXPECT_EQ(KindScoreSettings(plan).threshold, 0);
}

}  // namespace
}  // namespace lq
