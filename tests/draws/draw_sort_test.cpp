/*
 * Tests how draws are ordered by period: ComparePeriodsDescending gives the truncated difference
 * of two leading numbers, SortDrawList puts the newest first while keeping ties in their order,
 * BubbleSortRows sorts any column of plain rows, and ProposedNextPeriod adds one to row 0. The
 * helpers build lists in the order given and read back their periods.
 */
#include "core/draws/draw_sort.h"

#include <gtest/gtest.h>

#include <limits>

namespace lq {
namespace {

DrawList Listed(std::initializer_list<Draw> draws) {
  DrawList list;
  // Appending at -1 keeps the given order, so row 0 is the first draw listed.
  for (const auto& d : draws) list.InsertDraw(-1, d);
  return list;
}

std::vector<std::string> Periods(const DrawList& list) {
  std::vector<std::string> out;
  for (const auto& d : list.Rows()) out.push_back(d.period);
  return out;
}

TEST(ComparePeriods, TruncatedDifferenceOfLeadingNumbers) {
  struct Case {
    const char *first, *second;
    std::int64_t result;
  };
  // The result is the second number minus the first: "10.2" and "10.9" both read as 10, giving 0;
  // an empty period reads as 0, so "" against "3" gives 3.
  const Case cases[] = {
      {"180101001", "180101002", 1},
      {"180101002", "180101001", -1},
      {"5", "5", 0},
      {"10.2", "10.9", 0},
      {"", "3", 3},
      {"abc", "", 0},
      {"１８", "20", 2},
      {"7x", "9y", 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ComparePeriodsDescending(c.first, c.second), c.result) << c.first << " " << c.second;
  const std::string huge(400, '9');
  // Nine hundred-digit numbers of opposite sign clamp to the int64 maximum rather than wrap.
  EXPECT_EQ(ComparePeriodsDescending("-" + huge, huge), std::numeric_limits<std::int64_t>::max());
}

TEST(SortDrawList, NewerDrawRisesToTheTop) {
  DrawList list;
  for (int i = 0; i < 100; ++i) list.InsertDraw(-1, {std::to_string(180101100 - i), "12345"});
  auto before = Periods(list);
  list.InsertDraw(-1, {"180101101", "54321"});
  SortDrawList(list);
  EXPECT_EQ(list.Period(0), "180101101");
  EXPECT_EQ(list.Number(0), "54321");
  auto after = Periods(list);
  after.erase(after.begin());
  // Only the new row moved: the hundred older rows keep their order.
  EXPECT_EQ(after, before);
}

TEST(SortDrawList, OlderStaysEqualKeepOrderEmptySinks) {
  DrawList list = Listed({{"3", "a"}, {"2", "b"}, {"1", "c"}});
  list.InsertDraw(-1, {"0", "d"});
  SortDrawList(list);
  EXPECT_EQ(Periods(list), (std::vector<std::string>{"3", "2", "1", "0"}));

  list = Listed({{"", "e"}, {"2", "x"}, {"2.5", "y"}, {"2", "z"}, {"abc", "w"}, {"4", "v"}});
  SortDrawList(list);
  // "2", "2.5" and "2" all read as 2 and stay in input order, as do "" and "abc" below them.
  EXPECT_EQ(Periods(list), (std::vector<std::string>{"4", "2", "2.5", "2", "", "abc"}));
  EXPECT_EQ(list.Number(1), "x");
  EXPECT_EQ(list.Number(3), "z");
}

TEST(BubbleSortRows, GenericRowsByColumn) {
  std::vector<std::vector<std::string>> rows{{"1", "a"}, {"3", "b"}, {"2"}, {"3", "c"}};
  BubbleSortRows(rows, 0, ComparePeriodsDescending);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"3", "b"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"3", "c"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"2"}));
  // A missing cell counts as the empty text.
  BubbleSortRows(rows, 1, [](std::string_view a, std::string_view b) { return a.empty() - b.empty(); });
  EXPECT_EQ(rows.back(), (std::vector<std::string>{"2"}));
}

TEST(ProposedNextPeriod, RowZeroPlusOne) {
  // An empty list proposes "1".
  EXPECT_EQ(ProposedNextPeriod(DrawList{}), "1");
  EXPECT_EQ(ProposedNextPeriod(Listed({{"180101120", "1"}})), "180101121");
}

}  // namespace
}  // namespace lq
