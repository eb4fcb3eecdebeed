#include "core/draws/draw_update.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace lq {
namespace {

std::string Lines(int first_number, int count, bool oldest_first) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const int k = oldest_first ? first_number + i : first_number + count - 1 - i;
    text += "181214" +
            std::string(k < 10    ? "00"
                        : k < 100 ? "0"
                                  : "") +
            std::to_string(k) + " " + std::to_string(10000 + k) + "\r\n";
  }
  return text;
}

TEST(PeriodGreater, BytewiseWithPrefixSmaller) {
  EXPECT_TRUE(PeriodGreater("181214002", "181214001"));
  EXPECT_TRUE(PeriodGreater("1", ""));
  EXPECT_FALSE(PeriodGreater("", ""));
  EXPECT_FALSE(PeriodGreater("18121400", "181214001"));
  EXPECT_TRUE(PeriodGreater("2000", "181214120"));
  EXPECT_TRUE(PeriodGreater("\xE4", "9"));  // unsigned bytes
}

TEST(InsertNewerDraws, OldestFirstFillsNewestFirst) {
  DrawList list;
  EXPECT_EQ(InsertNewerDraws(list, Lines(1, 20, true)), 20);
  EXPECT_EQ(list.Period(0), "181214020");
  EXPECT_EQ(list.Number(0), "10020");
  EXPECT_EQ(list.Period(19), "181214001");
  // Newest first: only the first line newer than row 0 goes in.
  EXPECT_EQ(InsertNewerDraws(list, Lines(19, 5, false)), 1);
  EXPECT_EQ(list.Period(0), "181214023");
  // Nothing new, the same draw twice, a gap never filled.
  EXPECT_EQ(InsertNewerDraws(list, Lines(1, 23, true)), 0);
  EXPECT_EQ(InsertNewerDraws(list, "181214024 11111\r\n181214024 11111\r\n"), 1);
  EXPECT_EQ(list.RowCount(), 22);
  EXPECT_EQ(InsertNewerDraws(list, ""), 0);
}

TEST(InsertNewerDraws, OddLines) {
  DrawList list;
  // A line without a number is no draw; a period of another length is compared like any other.
  EXPECT_EQ(InsertNewerDraws(list, "181214001\r\n2000 12345\r\n\r\n"), 1);
  EXPECT_EQ(list.Period(0), "2000");
  EXPECT_EQ(list.RowCount(), 1);
  EXPECT_EQ(InsertNewerDraws(list, "3 54321 2 3"), 1);
  EXPECT_EQ(list.Number(0), "54321");
  EXPECT_EQ(InsertNewerDraws(list, "4 1 2 3"), 0);
  EXPECT_EQ(list.Period(0), "3");
}

// A page may list the next draw before it is made, with empty or placeholder number cells:
// that line is no draw, and the draw goes in on top once a page gives its five digits.
TEST(InsertNewerDraws, PendingRowsAreSkippedUntilTheirNumberComes) {
  const char* const pending_numbers[] = {"",     "-",      "?",     "-----",     "?????",
                                         "1234", "123456", "1234a", "１２３４５"};
  for (const char* number : pending_numbers) {
    DrawList list;
    ASSERT_EQ(InsertNewerDraws(list, Lines(1, 20, true)), 20);
    const std::string pending = std::string("181214021 ") + number + "\r\n";
    EXPECT_EQ(InsertNewerDraws(list, pending), 0) << number;
    EXPECT_EQ(list.RowCount(), 20) << number;
    EXPECT_EQ(list.Period(0), "181214020") << number;

    // The pending line does not become the top that later lines are compared with.
    EXPECT_EQ(InsertNewerDraws(list, "181214022 " + std::string(number) + "\r\n181214021 10021\r\n"), 1)
        << number;
    EXPECT_EQ(list.Period(0), "181214021") << number;
    EXPECT_EQ(InsertNewerDraws(list, Lines(1, 22, true)), 1) << number;
    EXPECT_EQ(list.Period(0), "181214022") << number;
    EXPECT_EQ(list.Number(0), "10022") << number;
    EXPECT_EQ(list.Period(1), "181214021") << number;
  }
  EXPECT_TRUE(IsDrawNumber("00000"));
  EXPECT_TRUE(IsDrawNumber("90817"));
}

// How a source text's lines are split into period and number, and which go in, case by case:
// the rows the list holds afterwards, newest first.
struct SplitCase {
  const char* name;
  const char* start;  // the list before, as a source text (empty: an empty list)
  const char* text;
  int inserted;
  std::vector<std::pair<std::string, std::string>> rows;  // period, number; row 0 first
};

class LineSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(LineSplit, RowsAfterwards) {
  const SplitCase& c = GetParam();
  DrawList list;
  InsertNewerDraws(list, c.start);
  EXPECT_EQ(InsertNewerDraws(list, c.text), c.inserted);
  std::vector<std::pair<std::string, std::string>> rows;
  for (int i = 0; i < list.RowCount(); ++i) rows.emplace_back(list.Period(i), list.Number(i));
  EXPECT_EQ(rows, c.rows);
}

const char* const kTop = "181214007 77777\r\n";  // the list before most cases: one row

INSTANTIATE_TEST_SUITE_P(
    InsertNewerDraws, LineSplit,
    ::testing::Values(
        SplitCase{"LastLineWithoutLineEnd",
                  kTop,
                  "181214008 88888",
                  1,
                  {{"181214008", "88888"}, {"181214007", "77777"}}},
        SplitCase{"WordsAfterTheNumber",
                  kTop,
                  "181214008 88888 开奖 12:00\r\n",
                  1,
                  {{"181214008", "88888"}, {"181214007", "77777"}}},
        SplitCase{"BlankAfterTheNumber",
                  kTop,
                  "181214008 88888 \r\n",
                  1,
                  {{"181214008", "88888"}, {"181214007", "77777"}}},
        SplitCase{"TwoBlanksLeaveNoNumber", kTop, "181214008  88888\r\n", 0, {{"181214007", "77777"}}},
        SplitCase{"TabIsNoBlank", kTop, "181214008\t88888\r\n", 0, {{"181214007", "77777"}}},
        SplitCase{"LeadingBlankLeavesNoPeriod", kTop, " 88888\r\n", 0, {{"181214007", "77777"}}},
        SplitCase{"LoneLineFeedJoinsTwoLines",
                  kTop,
                  "181214008 88888\n181214009 99999\r\n",
                  0,
                  {{"181214007", "77777"}}},
        SplitCase{"CarriageReturnStaysInTheNumber", kTop, "181214008 88888\r", 0, {{"181214007", "77777"}}},
        SplitCase{"EmptyLinesBetween",
                  kTop,
                  "\r\n181214008 88888\r\n\r\n\r\n181214009 99999\r\n",
                  2,
                  {{"181214009", "99999"}, {"181214008", "88888"}, {"181214007", "77777"}}},
        SplitCase{"EachLineAgainstTheTopSoFar",
                  kTop,
                  "181214009 99999\r\n181214008 88888\r\n181214010 10101\r\n181214010 12121\r\n",
                  2,
                  {{"181214010", "10101"}, {"181214009", "99999"}, {"181214007", "77777"}}},
        SplitCase{"PeriodsComparedByteByByte",
                  kTop,
                  "2000 12345\r\n19 54321\r\n",
                  1,
                  {{"2000", "12345"}, {"181214007", "77777"}}},
        SplitCase{"PendingLineIsNotTheTop",
                  kTop,
                  "181214009 -\r\n181214008 88888\r\n",
                  1,
                  {{"181214008", "88888"}, {"181214007", "77777"}}},
        SplitCase{"EmptyListTakesTheFirstLine", "", "181214001 11111\r\n", 1, {{"181214001", "11111"}}},
        SplitCase{"OlderAndSameGoNowhere",
                  kTop,
                  "181214006 66666\r\n181214007 70707\r\n",
                  0,
                  {{"181214007", "77777"}}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST(CheckNewestDraw, StartPeriodFromRowFifteenOnce) {
  DrawList list;
  std::string last_seen, start;
  auto check = CheckNewestDraw(list, last_seen, start);
  EXPECT_FALSE(check.is_new);
  EXPECT_EQ(check.status_period, "");
  EXPECT_EQ(last_seen, "");

  InsertNewerDraws(list, Lines(1, 10, true));
  check = CheckNewestDraw(list, last_seen, start);
  EXPECT_TRUE(check.is_new);
  EXPECT_EQ(last_seen, "181214010");
  EXPECT_EQ(start, "");  // ten rows: no row 15 yet

  InsertNewerDraws(list, Lines(11, 10, true));
  check = CheckNewestDraw(list, last_seen, start);
  EXPECT_TRUE(check.is_new);
  EXPECT_EQ(check.status_period, "181214020");
  EXPECT_EQ(check.status_number, "10020");
  EXPECT_EQ(start, "181214005");

  InsertNewerDraws(list, Lines(21, 1, true));
  check = CheckNewestDraw(list, last_seen, start);
  EXPECT_TRUE(check.is_new);
  EXPECT_EQ(start, "181214005");  // set only while empty
  EXPECT_FALSE(CheckNewestDraw(list, last_seen, start).is_new);

  // A refill after "手动更新" bringing back the same newest period is not new.
  list.DeleteAll();
  InsertNewerDraws(list, Lines(1, 21, true));
  EXPECT_FALSE(CheckNewestDraw(list, last_seen, start).is_new);
}

}  // namespace
}  // namespace lq
