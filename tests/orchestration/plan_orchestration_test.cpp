// Loading the plan settings, recomputing all plans, rebuilding the favourites, the save of a
// kind and a formula applied from the best-formula list, over a recording database.
#include "orchestration/plan_orchestration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "plans/compute_plan.h"
#include "recording_records.h"

namespace lq {
namespace {

using test::FillPlanRecords;
using test::RecordingRecords;
using test::SampleDraws;

// The automatic send as the tests see it: what it does is the test's.
struct TestAutoSend final : AutoSend {
  // Tests set this to see each automatic send; while it is empty, Send does nothing, so tests that
  // never set it see no sends.
  std::function<void()> on_send;
  void Send() override {
    if (on_send) on_send();
  }
};

// Each test starts with db_ holding the 45 records from FillPlanRecords and the state holding the
// 24 draws from SampleDraws, so stored values follow r % 5, r % 7 and r % 4.
class PlanOrchestrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FillPlanRecords(db_);
    SetDraws(SampleDraws());
  }

  // Goes through Write with kChangeDraws so listeners hear of the new list. The list is moved in.
  void SetDraws(DrawList draws) {
    state_.Write(kChangeDraws, [&](StateData& d) { d.draws = std::move(draws); });
  }
  // Sets each record's favourite flag, as a tick in its box would.
  void Tick(std::initializer_list<int> records) {
    for (int r : records) state_.SetFavourite(r, true);
  }
  std::array<std::string, kPlanKindCount> PlanTexts() const {
    return state_.Read([](const StateData& d) { return d.plan_texts; });
  }
  std::array<std::string, kFavouritesCount> Shown() const {
    return state_.Read([](const StateData& d) { return d.favourites_shown; });
  }
  // Empties all three text arrays in one write, so a later refresh or rebuild must write them all
  // again before the comparisons can match.
  void ClearBoxes() {
    state_.Write(kChangeAll, [](StateData& d) {
      for (auto& t : d.plan_texts) t.clear();
      for (auto& t : d.favourites_shown) t.clear();
      for (auto& t : d.favourites_texts) t.clear();
    });
  }
  // The plan of `record` computed directly with the inputs given here.
  std::string DirectPlan(int record, int periods, int codes, const std::string& formula,
                         const std::string& label, const PlanTextWords& words) const {
    // Builds the input by hand with the same send count text "3" that FillPlanRecords stores in
    // 群发数量, so its result can be compared with what the orchestration computed.
    PlanInput input;
    input.applied_formula = formula;
    input.period_count = periods;
    input.code_count = codes;
    input.words = words;
    input.group_label = label;
    input.group_send_count_text = "3";
    // Uses the draws the state holds now, so a test that changed them with SetDraws gets plans
    // computed from the new list.
    const DrawList draws = state_.Draws();
    return ComputePlan(PlanKindByRecord(record), draws, input).plan_text;
  }

  AppState state_;
  RecordingRecords db_;
  TestAutoSend auto_send_;
};

// The fields of a record in the order the load reads them.
std::vector<std::string> FieldsOf(int record) {
  // Record 1 carries the words and its label, records 2 to 10 read 参数 third, record 11 reads it
  // first and records 12 on read no label. The expected trace depends on this exact order.
  if (record == 1)
    return {"期数",   "码数",   "应用的公式", "进行",   "中",      "挂",
            "左括号", "右括号", "参数",       "公式数", "群发数量"};
  if (record <= 10) return {"期数", "码数", "参数", "应用的公式"};
  if (record == 11) return {"参数", "期数", "码数", "应用的公式"};
  return {"期数", "码数", "应用的公式"};
}

TEST_F(PlanOrchestrationTest, LoadReadsRecordsInOrderStoresEachValueAtOnceAndComputesEachPlanAfterItsRecord) {
  // Turns each change notification into a trace entry in db_.trace, so state changes and database
  // reads land in one list in call order. A notification carrying several flags is recorded once,
  // by the first match in the order favourites, plan texts, settings.
  const int listener = state_.AddListener([this](std::uint32_t changes) {
    if (changes & kChangeFavourites)
      db_.trace.push_back("boxes");
    else if (changes & kChangePlanTexts)
      db_.trace.push_back("plan");
    else if (changes & (kChangePlanSettings | kChangeMirrors))
      db_.trace.push_back("store");
  });
  LoadPlanSettings(state_, db_);
  // Removed before the checks so no later change adds to the trace.
  state_.RemoveListener(listener);

  // One read call per record, naming its fields in order; then each value stored.
  std::vector<std::string> expected;
  // Per record the expected trace is one read naming its fields, one "store" per field and one
  // "plan". After all 45 records comes a single "boxes".
  for (int r = 1; r <= 45; ++r) {
    std::string read = "read " + std::to_string(r);
    for (const std::string& field : FieldsOf(r)) read += " " + field;
    expected.push_back(read);
    for (std::size_t i = 0; i < FieldsOf(r).size(); ++i) expected.push_back("store");
    expected.push_back("plan");
  }
  expected.push_back("boxes");
  EXPECT_EQ(db_.trace, expected);
  EXPECT_EQ(db_.Current(), 45) << "the load leaves record 45 current";

  const SettingsMirrors m = state_.Mirrors();
  EXPECT_EQ(m.in_progress, "进行");
  EXPECT_EQ(m.hit, "中");
  EXPECT_EQ(m.miss, "挂");
  EXPECT_EQ(m.left_bracket, "[");
  EXPECT_EQ(m.right_bracket, "]");
  EXPECT_EQ(m.formula_count, "300");
  EXPECT_EQ(m.send_count, "3");
  for (int r = 1; r <= 45; ++r) {
    SCOPED_TRACE(r);
    // The indexes come straight from the stored numbers: record 7 has 期数 7 % 5 = 2 and 码数 7 % 7 =
    // 0.
    EXPECT_EQ(state_.Plan(r).period_index, r % 5);
    EXPECT_EQ(state_.Plan(r).code_index, r % 7);
    EXPECT_EQ(state_.AppliedFormula(r), "A+B*3+" + std::to_string(r % 4));
    EXPECT_FALSE(state_.PlanText(r).empty());
  }
}

TEST_F(PlanOrchestrationTest, LabelOfRecordNGoesToTheNthGroupWhateverKindTheRecordHolds) {
  LoadPlanSettings(state_, db_);
  const SettingsMirrors m = state_.Mirrors();
  // The control names are in group order, so the r-th name must hold "Lr", the 参数 of record r.
  const char* mirrors[] = {"编辑框_个位参数", "编辑框_十位参数", "编辑框_百位参数", "编辑框_千位参数",
                           "编辑框_万位参数", "编辑框_后二参数", "编辑框_前二参数", "编辑框_后三参数",
                           "编辑框_中三参数", "编辑框_前三参数", "编辑框_五星参数"};
  for (int r = 1; r <= 11; ++r) EXPECT_EQ(*m.ByControlName(mirrors[r - 1]), "L" + std::to_string(r)) << r;
  // Record 2 is 个位大小, yet its 参数 is the 十位 label: 十位定位's lines carry it.
  EXPECT_NE(state_.PlanText(4).find("L2"), std::string::npos);
  EXPECT_EQ(state_.PlanText(2).find("L2"), std::string::npos);
  // Record 2's own plan carries L1, the label of record 1, and not its own 参数.
  EXPECT_NE(state_.PlanText(2).find("L1"), std::string::npos);
}

TEST_F(PlanOrchestrationTest, EachPlanRunsWithItsOwnRecordWordsAndGroupLabel) {
  LoadPlanSettings(state_, db_);
  const PlanTextWords words{"进行", "中", "挂", "[", "]"};
  // A spread of records over the kinds; 1 to 11 read 参数, 12 and after do not.
  const int records[] = {1, 2, 4, 11, 15, 16, 23, 29, 30, 35, 40, 44, 45};
  for (int r : records) {
    SCOPED_TRACE(r);
    const int label_record = GroupOf(PlanKindByRecord(r).group).label_record;
    // Lines up with the stored settings: for record 11 that is 2 periods (11 % 5 + 1), 5 codes (11
    // % 7 + 1), formula "A+B*3+3" and the label of the record its group names.
    EXPECT_EQ(state_.PlanText(r), DirectPlan(r, r % 5 + 1, r % 7 + 1, "A+B*3+" + std::to_string(r % 4),
                                             "L" + std::to_string(label_record), words));
  }
}

TEST_F(PlanOrchestrationTest, StoredIndexesAreTruncatedAndKeptWithinTheItems) {
  struct Case {
    FieldValue stored;
    int period_index;  // what 组合框_期数 selects
    int code_index;    // what 组合框_码数 selects
  };
  // Both fields of record 7 get the same value. The value is truncated toward zero and kept within
  // the items: 期数 has indexes 0 to 19 and 码数 0 to 8. So -0.5 becomes 0, while -1 and below select
  // nothing.
  const Case cases[] = {
      {FieldValue{4.7}, 4, 4},
      {FieldValue{std::int64_t{4}}, 4, 4},
      {FieldValue{std::int64_t{0}}, 0, 0},
      {FieldValue{-0.5}, 0, 0},
      {FieldValue{std::int64_t{8}}, 8, 8},
      {FieldValue{8.99}, 8, 8},
      {FieldValue{std::int64_t{9}}, 9, 8},  // past the last 码数 item: the last
      {FieldValue{std::int64_t{19}}, 19, 8},
      {FieldValue{std::int64_t{20}}, 19, 8},  // past the last 期数 item: the last
      {FieldValue{1e12}, 19, 8},
      {FieldValue{std::int64_t{-1}}, -1, -1},  // below 0: nothing selected
      {FieldValue{-7.9}, -1, -1},
      // At and past the ends of the 64-bit range: positive selects the last item, negative none.
      {FieldValue{0x1p40}, 19, 8},
      {FieldValue{9.2e18}, 19, 8},
      {FieldValue{9.3e18}, 19, 8},
      {FieldValue{0x1p63}, 19, 8},
      {FieldValue{1e19}, 19, 8},
      {FieldValue{1e300}, 19, 8},
      {FieldValue{std::numeric_limits<double>::max()}, 19, 8},
      {FieldValue{std::numeric_limits<double>::infinity()}, 19, 8},
      {FieldValue{std::int64_t{std::numeric_limits<std::int64_t>::max()}}, 19, 8},
      {FieldValue{-9.2e18}, -1, -1},
      {FieldValue{-1e19}, -1, -1},
      {FieldValue{-1e300}, -1, -1},
      {FieldValue{-std::numeric_limits<double>::infinity()}, -1, -1},
      {FieldValue{std::int64_t{std::numeric_limits<std::int64_t>::min()}}, -1, -1},
      {FieldValue{std::numeric_limits<double>::quiet_NaN()}, 0, 0},  // no number: index 0
  };
  // Each case reloads everything, so the later cases show that no earlier value is left behind.
  for (const Case& c : cases) {
    // Show makes the failing case readable, as in "4.700000".
    SCOPED_TRACE(RecordingRecords::Show(c.stored));
    db_.Set(7, "期数", c.stored);
    db_.Set(7, "码数", c.stored);
    LoadPlanSettings(state_, db_);
    EXPECT_EQ(state_.Plan(7).period_index, c.period_index);
    EXPECT_EQ(state_.Plan(7).code_index, c.code_index);
  }
}

TEST_F(PlanOrchestrationTest, StoredPeriodIndexFourRunsThePlanWithFivePeriods) {
  // 4.7 truncates to index 4, and index 4 means 5 periods.
  db_.Set(13, "期数", FieldValue{4.7});
  LoadPlanSettings(state_, db_);
  const PlanTextWords words{"进行", "中", "挂", "[", "]"};
  const std::string five = DirectPlan(13, 5, 13 % 7 + 1, "A+B*3+1", "L5", words);
  const std::string four = DirectPlan(13, 4, 13 % 7 + 1, "A+B*3+1", "L5", words);
  // Without this guard the last check would pass even if the index were used as the count.
  ASSERT_NE(five, four) << "the fixture must tell 4 periods from 5";
  EXPECT_EQ(state_.PlanText(13), five);
}

TEST_F(PlanOrchestrationTest, LoadRefreshAndRebuildGiveTheSameTexts) {
  // The ticks fill every favourites box, which the emptiness check below relies on.
  Tick({1, 2, 14, 45, 16, 22, 29, 30, 44});
  LoadPlanSettings(state_, db_);
  const auto plans = PlanTexts();
  const auto shown = Shown();
  for (const std::string& text : shown) EXPECT_FALSE(text.empty());

  ClearBoxes();
  // After ClearBoxes, the refresh and then the rebuild must each rebuild the same plan and box
  // texts from the state alone.
  RefreshAllPlans(state_, &auto_send_);
  EXPECT_EQ(PlanTexts(), plans);
  EXPECT_EQ(Shown(), shown);

  ClearBoxes();
  RebuildFavourites(state_);
  EXPECT_EQ(PlanTexts(), plans);
  EXPECT_EQ(Shown(), shown);

  // The 定位 text holds its blocks in the fixed order: records 1, 2, 14, then 45 (五星).
  std::string expected_position;
  for (int r : {1, 2, 14, 45})
    expected_position += FavouritesBlock(plans[static_cast<std::size_t>(r - 1)], "3");
  EXPECT_EQ(shown[0], expected_position);
  std::string expected_three;
  for (int r : {30, 44}) expected_three += FavouritesBlock(plans[static_cast<std::size_t>(r - 1)], "3");
  // Of all the ticks, only records 30 and 44 go into the third box.
  EXPECT_EQ(shown[2], expected_three);
}

TEST_F(PlanOrchestrationTest, NothingAccumulatesOverTwoLoadsOrTwoRebuilds) {
  Tick({3, 17, 33});
  LoadPlanSettings(state_, db_);
  const auto first = Shown();
  const auto first_plans = PlanTexts();
  // A second load and two rebuilds must replace the box texts, not append to them.
  LoadPlanSettings(state_, db_);
  EXPECT_EQ(Shown(), first);
  EXPECT_EQ(PlanTexts(), first_plans);
  RebuildFavourites(state_);
  RebuildFavourites(state_);
  EXPECT_EQ(Shown(), first);
}

TEST_F(PlanOrchestrationTest, NoTickLeavesEveryFavouritesBoxEmpty) {
  // A stale text is cleared even though nothing is ticked.
  state_.SetFavouritesShown(FavouritesText::TwoStar, "old");
  LoadPlanSettings(state_, db_);
  for (const std::string& text : Shown()) EXPECT_EQ(text, "");
  RefreshAllPlans(state_, &auto_send_);
  for (const std::string& text : Shown()) EXPECT_EQ(text, "");
}

TEST_F(PlanOrchestrationTest, AutoSendFollowsTheBoxesOnlyForRefreshWithFlagOne) {
  Tick({1});
  LoadPlanSettings(state_, db_);
  std::vector<std::string> sent;
  auto_send_.on_send = [&] { sent.push_back(state_.FavouritesShown(FavouritesText::Position)); };
  const std::string expected = state_.FavouritesShown(FavouritesText::Position);
  ASSERT_FALSE(expected.empty());

  // Only a flag of exactly 1 sends; 0, 2 and -1 must not.
  for (int flag : {0, 2, -1}) {
    // kChangeNone changes the flag without notifying listeners.
    state_.Write(kChangeNone, [&](StateData& d) { d.send_flags.auto_send = flag; });
    RefreshAllPlans(state_, &auto_send_);
  }
  EXPECT_TRUE(sent.empty());

  state_.Write(kChangeNone, [](StateData& d) { d.send_flags.auto_send = 1; });
  RebuildFavourites(state_);
  EXPECT_TRUE(sent.empty()) << "a rebuild never sends";
  // The box is emptied before the refresh, so a send that sees the expected text proves the
  // refresh wrote the boxes before it called Send.
  state_.SetFavouritesShown(FavouritesText::Position, "");
  RefreshAllPlans(state_, &auto_send_);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], expected) << "the send reads the boxes just written";
}

TEST_F(PlanOrchestrationTest, AppliedUnsavedFormulaSurvivesRefreshAndGoesAtTheNextLoad) {
  LoadPlanSettings(state_, db_);
  const std::string before = state_.PlanText(19);
  // The kind name selects record 19; the formula is set in the state only, not saved.
  ApplyBestFormula(state_, "后二跨度", "C*7+E");
  EXPECT_EQ(state_.AppliedFormula(19), "C*7+E");
  EXPECT_NE(state_.PlanText(19), before) << "the plan is computed at once";
  const std::string applied = state_.PlanText(19);
  RefreshAllPlans(state_, &auto_send_);
  RebuildFavourites(state_);
  EXPECT_EQ(state_.AppliedFormula(19), "C*7+E");
  EXPECT_EQ(state_.PlanText(19), applied);
  LoadPlanSettings(state_, db_);
  // The load replaces the applied formula with the stored one, "A+B*3+3" (19 % 4 = 3), and the
  // plan goes back to its first text.
  EXPECT_EQ(state_.AppliedFormula(19), "A+B*3+3");
  EXPECT_EQ(state_.PlanText(19), before);

  const auto plans = PlanTexts();
  // The name differs from "后二跨度" by one character, so nothing matches and every plan stays as it
  // was.
  ApplyBestFormula(state_, "后二跨", "D");  // no kind has that name
  EXPECT_EQ(PlanTexts(), plans);
  for (int r = 1; r <= 45; ++r) EXPECT_NE(state_.AppliedFormula(r), "D");
}

TEST_F(PlanOrchestrationTest, LoadWithoutAnOpenDatabaseKeepsTheSettingsAndStillComputesEveryPlan) {
  LoadPlanSettings(state_, db_);
  const std::array<std::string, kPlanKindCount> loaded = PlanTexts();
  const SettingsMirrors mirrors = state_.Mirrors();
  ClearBoxes();
  // With the database closed, each read is traced as "read closed" and returns no values.
  db_.open = false;
  db_.trace.clear();
  LoadPlanSettings(state_, db_);
  // The load still tries every kind's record once.
  EXPECT_EQ(std::count(db_.trace.begin(), db_.trace.end(), std::string("read closed")), kPlanKindCount);
  EXPECT_EQ(PlanTexts(), loaded) << "the plans ran with the settings the state held";
  EXPECT_EQ(state_.Mirrors().hit, mirrors.hit);
  EXPECT_EQ(state_.Mirrors().group_labels, mirrors.group_labels);
  for (int r = 1; r <= 45; ++r) EXPECT_EQ(state_.AppliedFormula(r), "A+B*3+" + std::to_string(r % 4)) << r;
}

TEST_F(PlanOrchestrationTest, ShortDatabaseGivesMissingKindsTheLastRecord) {
  // The database has only 20 records. ReadFields clamps records 21 to 45 to record 20, so they
  // take its values: 20 % 5 = 0 and formula suffix 20 % 4 = 0.
  RecordingRecords short_db(20);
  FillPlanRecords(short_db);
  LoadPlanSettings(state_, short_db);
  for (int r = 21; r <= 45; ++r) {
    EXPECT_EQ(state_.Plan(r).period_index, 20 % 5) << r;
    EXPECT_EQ(state_.AppliedFormula(r), "A+B*3+0") << r;
  }
}

TEST_F(PlanOrchestrationTest, RebuildPostedWhileARefreshRunsRunsAfterItAndWins) {
  // A long list so that the refresh is still running when the rebuild is posted.
  SetDraws(SampleDraws(3000));
  LoadPlanSettings(state_, db_);
  JobRunner runner([](std::function<void()>) {});
  std::atomic<int> refresh_ends{0};
  std::atomic<bool> overlapped{false};
  std::atomic<bool> send_running{false};
  state_.Write(kChangeNone, [](StateData& d) { d.send_flags.auto_send = 1; });
  // The send sleeps 50 ms while flagged as running. Any favourites change in that window means the
  // rebuild overlapped the refresh.
  auto_send_.on_send = [&] {
    send_running = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    send_running = false;
    // Only a refresh sends, so a count of 1 means exactly one refresh reached its end.
    ++refresh_ends;
  };
  const int listener = state_.AddListener([&](std::uint32_t changes) {
    if ((changes & kChangeFavourites) && send_running) overlapped = true;
  });
  ASSERT_TRUE(PostRefreshAllPlansThread(runner, state_, &auto_send_));
  // The tick comes before the rebuild is posted, so the rebuild must see record 31 ticked. The
  // third box must end up holding only its block.
  state_.SetFavourite(31, true);  // the click: the tick, then the rebuild
  ASSERT_TRUE(PostRebuildFavouritesThread(runner, state_));
  ASSERT_TRUE(runner.WaitIdle(std::chrono::seconds(60)));
  state_.RemoveListener(listener);
  EXPECT_EQ(refresh_ends, 1);
  EXPECT_FALSE(overlapped) << "the rebuild wrote its boxes while the refresh was still running";
  const std::string three = state_.FavouritesShown(FavouritesText::ThreeStar);
  EXPECT_EQ(three, FavouritesBlock(state_.PlanText(31), "3"));
  runner.Shutdown();
  // Once the runner is shut down, posting fails.
  EXPECT_FALSE(PostRebuildFavouritesThread(runner, state_));
}

TEST_F(PlanOrchestrationTest, SaveWritesTheThreeFieldsOfItsRecordInOneTransaction) {
  // The comments give the shown items. The save stores the indexes 4 and 1, not the counts.
  state_.SetPeriodIndex(18, 4);  // "5"
  state_.SetCodeIndex(18, 1);    // "2"
  state_.SetAppliedFormula(18, "A*B");
  db_.trace.clear();
  EXPECT_TRUE(SavePlanSettings(state_, db_, 18));
  EXPECT_EQ(db_.trace,
            (std::vector<std::string>{"begin", "write 18 期数=4 码数=1 应用的公式=\"A*B\"", "commit"}));

  // An empty formula is saved as an empty string.
  state_.SetAppliedFormula(45, "");
  EXPECT_TRUE(SavePlanSettings(state_, db_, 45));
  EXPECT_EQ(db_.Get(45, "应用的公式"), FieldValue{std::string()});
  // Only record 45 is written; record 16 keeps its fill value "A+B*3+0" (16 % 4 = 0).
  EXPECT_EQ(db_.Get(16, "应用的公式"), FieldValue{std::string("A+B*3+0")}) << "五星定位 saves record 45";
}

TEST_F(PlanOrchestrationTest, SaveThatFailsReportsFalseAndNeverWritesAnotherRecord) {
  db_.fail_writes = true;
  // With fail_writes set, the recording database rolls the write back and the save reports false.
  EXPECT_FALSE(SavePlanSettings(state_, db_, 3));

  RecordingRecords short_db(20);
  FillPlanRecords(short_db);
  // Records 21 and 44 are past the 20 records, so these saves fail. The checks below show no write
  // was accepted and record 20 was not written in their place.
  EXPECT_FALSE(SavePlanSettings(state_, short_db, 21));
  EXPECT_FALSE(SavePlanSettings(state_, short_db, 44));
  EXPECT_EQ(short_db.writes_accepted, 0);
  EXPECT_EQ(short_db.Get(20, "应用的公式"), FieldValue{std::string("A+B*3+0")})
      << "a save landed on the last record";
  EXPECT_TRUE(SavePlanSettings(state_, short_db, 20));

  short_db.open = false;
  EXPECT_FALSE(SavePlanSettings(state_, short_db, 5));
  // Records 0 and 46 fall outside 1 to 45, so the save reports false even with db_ open.
  EXPECT_FALSE(SavePlanSettings(state_, db_, 0));
  EXPECT_FALSE(SavePlanSettings(state_, db_, 46));
}

TEST_F(PlanOrchestrationTest, StoredSettingsAtStartFillTheStateWithoutComputing) {
  // The start load fills indexes and formulas but computes no plan and leaves the mirrors at their
  // defaults.
  LoadStoredPlanSettingsAtStart(state_, db_);
  for (int r = 1; r <= 45; ++r) {
    EXPECT_EQ(state_.Plan(r).period_index, r % 5);
    EXPECT_EQ(state_.AppliedFormula(r), "A+B*3+" + std::to_string(r % 4));
    EXPECT_EQ(state_.PlanText(r), "") << r;
  }
  EXPECT_EQ(state_.Mirrors().hit, "中了√") << "the mirrors wait for the first load";
  // A save right after start keeps the stored formula.
  EXPECT_TRUE(SavePlanSettings(state_, db_, 9));
  // The formula is the stored one for record 9, "A+B*3+1" (9 % 4 = 1).
  EXPECT_EQ(db_.Get(9, "应用的公式"), FieldValue{std::string("A+B*3+1")});

  AppState fresh;
  // A fresh state reading from a closed database falls back to the kind's own start index for 码数.
  db_.open = false;
  LoadStoredPlanSettingsAtStart(fresh, db_);
  EXPECT_EQ(fresh.Plan(16).code_index, PlanKindByRecord(16).start_code_index);
}

}  // namespace
}  // namespace lq
