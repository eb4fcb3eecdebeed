/*
 * Checks AppState's starting values, its draw list operations, the change notices it sends and its
 * behaviour under several threads. The starting values are the settings mirrors, each plan kind's
 * settings and the globals a Snapshot copies out. Each setter, and Write with the mask the caller
 * passes, calls every listener once with the bits of what changed. Write also returns whatever its
 * lambda returns. Draws and Snapshot hand out copies, so a reader never sees a write half done.
 */
#include "core/state/app_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace lq {
namespace {

using namespace std::chrono_literals;

// The table pairs every mirror control name with its starting text. An empty text means the mirror
// starts blank.
TEST(AppStateStart, MirrorsHoldTheirStartingTexts) {
  AppState state;
  const SettingsMirrors mirrors = state.Mirrors();
  const std::pair<const char*, const char*> expected[] = {
      {"编辑框_进行中", "进行中..."}, {"编辑框_中", "中了√"},      {"编辑框_挂", "挂了×"},
      {"编辑框_左括号", ""},          {"编辑框_右括号", ""},       {"编辑框_公式数", "500"},
      {"编辑框_群发数量", "5"},       {"编辑框_五星参数", ""},     {"编辑框_万位参数", "万位"},
      {"编辑框_千位参数", "千位"},    {"编辑框_百位参数", "百位"}, {"编辑框_十位参数", "十位"},
      {"编辑框_个位参数", "个位"},    {"编辑框_后二参数", "后二"}, {"编辑框_前二参数", "前二"},
      {"编辑框_后三参数", "后三"},    {"编辑框_中三参数", "中三"}, {"编辑框_前三参数", "前三"},
  };
  // Comparing sizes first makes a name that ControlNames gives but the table lacks fail the test,
  // not slip past the loop.
  ASSERT_EQ(SettingsMirrors::ControlNames().size(), std::size(expected));
  for (const auto& [name, text] : expected) {
    const std::string* mirror = mirrors.ByControlName(name);
    ASSERT_NE(mirror, nullptr) << name;
    EXPECT_EQ(*mirror, text) << name;
  }
  // A name that is not a mirror gives nullptr rather than some field, so callers must check before
  // writing through it.
  EXPECT_EQ(mirrors.ByControlName("编辑框_不存在"), nullptr);
  // GroupLabel reads the same field that the group's control name reaches.
  EXPECT_EQ(mirrors.GroupLabel(PositionGroup::LastThree), "后三");
}

// Writing through the pointer ByControlName returns changes that field alone. The neighbouring
// group label and the other bracket keep their starting texts.
TEST(AppStateStart, MirrorNamesReachTheirOwnFields) {
  SettingsMirrors mirrors;
  *mirrors.ByControlName("编辑框_中三参数") = "M3";
  *mirrors.ByControlName("编辑框_左括号") = "【";
  EXPECT_EQ(mirrors.GroupLabel(PositionGroup::MiddleThree), "M3");
  EXPECT_EQ(mirrors.GroupLabel(PositionGroup::LastThree), "后三");
  EXPECT_EQ(mirrors.left_bracket, "【");
  EXPECT_EQ(mirrors.right_bracket, "");
}

// Every kind from PlanKinds starts on period index 2 and accuracy index 9, which read as 3 periods
// and 95%. The code index comes from the kind's own table.
TEST(AppStateStart, EveryKindStartsWithItsTableSelections) {
  AppState state;
  for (const auto& kind : PlanKinds()) {
    const PlanSettings plan = state.Plan(kind.record);
    EXPECT_EQ(plan.period_index, 2) << kind.name;
    EXPECT_EQ(plan.code_index, kind.start_code_index) << kind.name;
    EXPECT_EQ(plan.accuracy_index, 9) << kind.name;
    EXPECT_FALSE(plan.favourite) << kind.name;
    EXPECT_EQ(plan.applied_formula, "") << kind.name;
    EXPECT_EQ(state.PlanText(kind.record), "") << kind.name;
  }
  // A few code counts the kinds' tables give, by record.
  EXPECT_EQ(state.Plan(1).code_index, 4);   // 个位定位 "5"
  EXPECT_EQ(state.Plan(2).code_index, 0);   // 个位大小 "1"
  EXPECT_EQ(state.Plan(16).code_index, 6);  // 后二定位 "7"
  EXPECT_EQ(state.Plan(17).code_index, 2);  // 后二胆码 "3"
  EXPECT_EQ(state.Plan(32).code_index, 0);  // 后三杀码 "1"
  EXPECT_EQ(state.Plan(45).code_index, 4);  // 五星定位 "5"
}

// The indices are the combo boxes' rows. Periods read as row + 1, capped at 20, and codes as row +
// 1, capped at 9. Accuracy is 10 × (row + 1) up to 90, then 95 from row 9 on. For example, row 9
// gives 10 periods, 9 codes and 95%. A negative row reads as 0 everywhere.
TEST(PlanSettingsCounts, ReadAsTheComboBoxesShowThem) {
  struct Case {
    int index;
    int period_count, code_count, accuracy;
  };
  const Case cases[] = {
      {0, 1, 1, 10},   {2, 3, 3, 30},   {8, 9, 9, 90}, {9, 10, 9, 95},
      {19, 20, 9, 95}, {25, 20, 9, 95}, {-1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    PlanSettings plan;
    plan.period_index = plan.code_index = plan.accuracy_index = c.index;
    EXPECT_EQ(plan.PeriodCount(), c.period_count) << c.index;
    EXPECT_EQ(plan.CodeCount(), c.code_count) << c.index;
    EXPECT_EQ(plan.AccuracyPercent(), c.accuracy) << c.index;
  }
  // A default-constructed PlanSettings reads 95%, the value rows 9 and above give.
  EXPECT_EQ(PlanSettings{}.AccuracyPercent(), 95);
}

TEST(AppStateStart, GlobalsStartEmptyOrZero) {
  AppState state;
  // Snapshot copies the whole state at once, so every global is checked from one consistent copy.
  const StateData d = state.Snapshot();
  EXPECT_EQ(d.draws.RowCount(), 0);
  EXPECT_EQ(d.start_period, "");
  EXPECT_EQ(d.last_seen_period, "");
  EXPECT_EQ(d.search.searched_plan_kind, "");
  EXPECT_EQ(d.search.stop_flag, 0);
  EXPECT_EQ(d.search.result, "");
  EXPECT_TRUE(d.chat_handles.empty());
  // The six send flags are summed so that one check covers them all.
  EXPECT_EQ(d.send_flags.auto_send + d.send_flags.three_star + d.send_flags.two_star + d.send_flags.position +
                d.send_flags.draw_notice + d.send_flags.suffix,
            0);
  EXPECT_EQ(d.suffix_text, "");
  for (int i = 0; i < kFavouritesCount; ++i) {
    EXPECT_EQ(d.favourites_texts[static_cast<std::size_t>(i)], "");
    EXPECT_EQ(d.favourites_shown[static_cast<std::size_t>(i)], "");
  }
  EXPECT_EQ(d.lottery_text, "重庆时时彩");
  EXPECT_TRUE(d.announce_draws);
  EXPECT_EQ(d.update_timer_ms, 0);
}

// Row and column reads outside the list give an empty text rather than failing.
TEST(AppStateDraws, OperationsFollowTheListRules) {
  AppState state;
  EXPECT_EQ(state.DrawCell(0), "");
  EXPECT_EQ(state.DrawCell(-1), "");
  // Row 0 inserts at the top and -1 appends. After these three calls the rows read 002, 001, 000.
  state.InsertDraw(0, {"180101001", "12345"});
  state.InsertDraw(0, {"180101002", "67890"});
  state.InsertDraw(-1, {"180101000", "11111"});
  ASSERT_EQ(state.DrawCount(), 3);
  EXPECT_EQ(state.DrawCell(0, 0), "180101002");
  EXPECT_EQ(state.DrawCell(1, 1), "12345");
  EXPECT_EQ(state.DrawCell(2, 0), "180101000");
  EXPECT_EQ(state.DrawCell(15, 0), "");
  EXPECT_EQ(state.DrawCell(0, 2), "");
  // Deleting row -1, or the row one past the end, does nothing, so the count stays 3.
  state.DeleteDraw(-1);
  state.DeleteDraw(3);
  EXPECT_EQ(state.DrawCount(), 3);
  // Deleting row 1 removes 001, and 000 moves up into row 1.
  state.DeleteDraw(1);
  EXPECT_EQ(state.DrawCount(), 2);
  EXPECT_EQ(state.DrawCell(1, 0), "180101000");
  state.SetDrawCell(1, 1, "22222");
  EXPECT_EQ(state.DrawCell(1, 1), "22222");
  state.DeleteAllDraws();
  EXPECT_EQ(state.DrawCount(), 0);
}

// Each setter sends exactly one notice carrying its own change bit, in call order.
TEST(AppStateNotify, EachWriteTellsWhatChanged) {
  AppState state;
  std::vector<std::uint32_t> seen;
  const int id = state.AddListener([&](std::uint32_t changes) { seen.push_back(changes); });
  state.InsertDraw(0, {"1", "2"});
  state.SetPeriodIndex(5, 7);
  state.SetPlanText(5, "line");
  state.SetFavouritesShown(FavouritesText::TwoStar, "two");
  state.SetStatusDraw("1", "2");
  state.SetUpdateTimerMs(15000);
  // Write runs the lambda on the state and reports exactly the mask it was given, whatever fields
  // the lambda touched. The lambda's result comes back to the caller.
  const int written = state.Write(kChangeMirrors | kChangeSearch, [](StateData& d) {
    d.mirrors.hit = "中";
    d.search.result = "x";
    return 42;
  });
  EXPECT_EQ(written, 42);
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{kChangeDraws, kChangePlanSettings, kChangePlanTexts,
                                              kChangeFavourites, kChangeStatus, kChangeUpdateTimer,
                                              kChangeMirrors | kChangeSearch}));
  EXPECT_EQ(state.Plan(5).period_index, 7);
  EXPECT_EQ(state.FavouritesShown(FavouritesText::TwoStar), "two");
  EXPECT_EQ(state.FavouritesShown(FavouritesText::Position), "");
  // Once a listener is removed, later writes no longer reach it, so the count stays at 7.
  state.RemoveListener(id);
  state.SetStartPeriod("x");
  EXPECT_EQ(seen.size(), 7u);
}

// The listener writes the state from inside its own notice. That nested write must go through and
// send a second notice, hence two calls.
TEST(AppStateNotify, AListenerMayWriteTheStateItself) {
  AppState state;
  int calls = 0;
  state.AddListener([&](std::uint32_t changes) {
    ++calls;
    if (changes & kChangeDraws) state.SetStatusDraw(state.DrawCell(0, 0), state.DrawCell(0, 1));
  });
  state.InsertDraw(0, {"180101001", "12345"});
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(state.StatusDraw().first, "180101001");
}

// The listener runs on the writer thread and sleeps 50 ms. RemoveListener, called while it runs,
// must not return before the call ends, so call_done is already true.
TEST(AppStateNotify, RemovingAListenerWaitsForItsRunningCall) {
  AppState state;
  std::atomic<bool> in_call{false};
  std::atomic<bool> call_done{false};
  const int id = state.AddListener([&](std::uint32_t) {
    in_call = true;
    std::this_thread::sleep_for(50ms);
    call_done = true;
  });
  std::thread writer([&] { state.SetStartPeriod("180101001"); });
  while (!in_call) std::this_thread::sleep_for(1ms);
  state.RemoveListener(id);
  EXPECT_TRUE(call_done.load());
  writer.join();
}

// Six threads each append 500 rows. The reader keeps copying the list, and every row of every copy
// must be complete, so no copy shows a half-written row.
TEST(AppStateThreads, ConcurrentWritersLoseNoChange) {
  AppState state;
  std::vector<std::thread> writers;
  for (int t = 0; t < 6; ++t)
    writers.emplace_back([&] {
      for (int i = 0; i < 500; ++i) state.InsertDraw(-1, {"p", "n"});
    });
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) {
      const DrawList copy = state.Draws();
      for (int row = 0; row < copy.RowCount(); ++row) ASSERT_EQ(copy.CellText(row, 0), "p");
    }
  });
  for (auto& w : writers) w.join();
  stop = true;
  reader.join();
  // 6 × 500 = 3000: no append may be lost to a race.
  EXPECT_EQ(state.DrawCount(), 3000);
}

}  // namespace
}  // namespace lq
