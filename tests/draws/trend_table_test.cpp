#include "core/draws/trend_table.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace lq {
namespace {

using Draws = std::vector<std::pair<std::string, std::string>>;

DrawList ListOf(const Draws& oldest_first) {
  DrawList list;
  for (const auto& [period, number] : oldest_first) list.InsertDraw(0, Draw{period, number});
  return list;
}

// Worked by hand below: a year turn (181231120 → 190101001), a missing period (190101002) and a
// number that is not five digits.
const Draws kDraws = {
    {"181231119", "12345"}, {"181231120", "12345"}, {"190101001", "02345"},
    {"190101003", "92345"}, {"190101004", "1234x"}, {"190101005", "10000"},
};

TEST(TrendDigits, FiveAsciiDigitsOrNone) {
  const std::pair<const char*, std::array<std::int8_t, 5>> cases[] = {
      {"12345", {1, 2, 3, 4, 5}},       {"00009", {0, 0, 0, 0, 9}},      {"1234", {-1, -1, -1, -1, -1}},
      {"123456", {-1, -1, -1, -1, -1}}, {"12a45", {-1, -1, -1, -1, -1}}, {"", {-1, -1, -1, -1, -1}},
      {" 1234", {-1, -1, -1, -1, -1}},
  };
  for (const auto& [number, digits] : cases) EXPECT_EQ(TrendDigits(number), digits) << number;
}

TEST(FollowsDirectly, NextDrawOfTheDayOrFirstOfTheNextDay) {
  struct Case {
    const char* earlier;
    const char* later;
    bool follows;
  };
  const Case cases[] = {
      {"190101001", "190101002", true},   // the next draw of the day
      {"181231120", "190101001", true},   // the year turns
      {"180228059", "180301001", true},   // the month turns (no 29 February in 2018)
      {"200228120", "200301001", false},  // 2020 has a 29 February: a whole day is missing
      {"190101001", "190101003", false},  // one draw missing
      {"190101120", "190102002", false},  // the next day's first draw missing
      {"190101005", "190101005", false},  // the same period twice
      {"190102001", "190101120", false},  // back in time
      {"190101001", "190103001", false},  // a day skipped
      {"abc", "190101001", true},         // nothing can be said of a period that is no period
      {"191301001", "191301002", true},   // nor of a month 13
  };
  for (const Case& c : cases)
    EXPECT_EQ(FollowsDirectly(c.earlier, c.later), c.follows) << c.earlier << " " << c.later;
}

TEST(TrendTable, OmissionsCountRowsSinceTheDigitCameAtThePosition) {
  TrendTable table;
  EXPECT_EQ(table.Sync(ListOf(kDraws)), 6);  // all on top of the empty list
  ASSERT_EQ(table.RowCount(), 6);
  EXPECT_EQ(table.Period(0), "181231119");  // oldest first
  EXPECT_EQ(table.Number(5), "10000");
  // Position 万 (0): digits 1 1 0 9 - 1.   Position 个 (4): 5 5 5 5 - 0.
  struct Case {
    int position, digit;
    std::array<int, 6> omission;  // per chart row
  };
  const Case cases[] = {
      {0, 1, {0, 0, 1, 2, 3, 0}}, {0, 0, {1, 2, 0, 1, 2, 3}}, {0, 9, {1, 2, 3, 0, 1, 2}},
      {0, 5, {1, 2, 3, 4, 5, 6}}, {4, 5, {0, 0, 0, 0, 1, 2}}, {4, 0, {1, 2, 3, 4, 5, 0}},
  };
  for (const Case& c : cases)
    for (int row = 0; row < 6; ++row)
      EXPECT_EQ(table.Row(row).omission[c.position][c.digit], c.omission[row])
          << "position " << c.position << " digit " << c.digit << " row " << row;
  EXPECT_EQ(table.Row(4).digits, (std::array<std::int8_t, 5>{-1, -1, -1, -1, -1}));
  const bool gaps[] = {false, false, false, true, false, false};  // the year turn is no gap
  for (int row = 0; row < 6; ++row) EXPECT_EQ(table.Row(row).gap_before, gaps[row]) << row;
}

TEST(TrendStats, OverTheRowsShownOnly) {
  TrendTable table;
  table.Sync(ListOf(kDraws));
  struct Case {
    int first, last, position, digit;
    DigitStats expected;  // occurrences, mean omission, max omission, max consecutive
  };
  const Case cases[] = {
      {0, 5, 0, 1, {3, 0, 3, 2}},  // rows 1 2 6; missing in 3-5 (the bad number counts as a row)
      {0, 5, 0, 0, {1, 2, 3, 1}},  // row 3; (6-1)/(1+1) = 2
      {0, 5, 0, 9, {1, 2, 3, 1}},
      {0, 5, 0, 5, {0, 6, 6, 0}},  // never: every row a run of omissions
      {0, 5, 4, 5, {4, 0, 2, 4}},
      {3, 5, 0, 1, {1, 1, 2, 1}},  // the last three: the run before row 4 does not count
      {3, 5, 0, 9, {1, 1, 2, 1}},
      {3, 3, 0, 9, {1, 0, 0, 1}},
      {-4, 99, 0, 1, {3, 0, 3, 2}},  // clamped to the table
      {4, 3, 0, 1, {0, 0, 0, 0}},    // empty range
  };
  for (const Case& c : cases) {
    const DigitStats s = ComputeTrendStats(table, c.first, c.last)[c.position][c.digit];
    const auto where = ::testing::Message()
                       << c.first << ".." << c.last << " p" << c.position << " d" << c.digit;
    EXPECT_EQ(s.occurrences, c.expected.occurrences) << where;
    EXPECT_EQ(s.mean_omission, c.expected.mean_omission) << where;
    EXPECT_EQ(s.max_omission, c.expected.max_omission) << where;
    EXPECT_EQ(s.max_consecutive, c.expected.max_consecutive) << where;
  }
}

void ExpectSameRows(const TrendTable& a, const TrendTable& b) {
  ASSERT_EQ(a.RowCount(), b.RowCount());
  for (int row = 0; row < a.RowCount(); ++row) {
    EXPECT_EQ(a.Row(row).digits, b.Row(row).digits) << row;
    EXPECT_EQ(a.Row(row).omission, b.Row(row).omission) << row;
    EXPECT_EQ(a.Row(row).gap_before, b.Row(row).gap_before) << row;
    EXPECT_EQ(a.Period(row), b.Period(row)) << row;
  }
}

TEST(TrendTable, NewDrawsOnTopAreAddedAndAnyOtherChangeRebuilds) {
  DrawList list = ListOf(Draws(kDraws.begin(), kDraws.begin() + 3));
  TrendTable table;
  table.Sync(list);
  list.InsertDraw(0, Draw{kDraws[3].first, kDraws[3].second});
  EXPECT_EQ(table.Sync(list), 1);
  list.PutOnTop({Draw{kDraws[4].first, kDraws[4].second}, Draw{kDraws[5].first, kDraws[5].second}});
  EXPECT_EQ(table.Sync(list), 2);
  EXPECT_EQ(table.Sync(list), 0);
  TrendTable whole;
  whole.Sync(ListOf(kDraws));
  ExpectSameRows(table, whole);

  // A row deleted in the middle (the user's double-click): the omissions are counted again.
  list.DeleteRow(2);  // 190101003
  EXPECT_EQ(table.Sync(list), -1);
  Draws without = kDraws;
  without.erase(without.begin() + 3);
  TrendTable fresh;
  fresh.Sync(ListOf(without));
  ExpectSameRows(table, fresh);
  EXPECT_EQ(table.Row(3).omission[0][9], 4);  // 9 no longer came at 万
  EXPECT_TRUE(table.Row(3).gap_before);       // 190101004 after 190101001
}

}  // namespace
}  // namespace lq
