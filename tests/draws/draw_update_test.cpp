#include "core/draws/draw_update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/text/crlf_lines.h"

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

// The rule as the draw update applied it line by line, each newer draw inserted at row 0.
int InsertOneByOne(DrawList& list, std::string_view text) {
  int inserted = 0;
  for (const std::string_view line : SplitCrLfLines(text)) {
    const auto blank = line.find(' ');
    const std::string_view period = line.substr(0, blank);
    std::string_view number;
    if (blank != std::string_view::npos) {
      number = line.substr(blank + 1);
      number = number.substr(0, number.find(' '));
    }
    if (IsDrawNumber(number) && PeriodGreater(period, list.Period(0))) {
      list.InsertDraw(0, Draw{std::string(period), std::string(number)});
      ++inserted;
    }
  }
  return inserted;
}

// The one pass gives the list row for row as the line-by-line rule does, whatever the
// order, duplicates, gaps, pending rows and odd periods of the texts.
TEST(InsertNewerDraws, OnePassMatchesTheLineByLineRule) {
  std::mt19937 random(29);
  const char* const odd_lines[] = {"181214500 -",      "181214501 ", "2000 12345", "181214 77777",
                                   "1812149999 13579", "181214050",  "",           "181214060 12345 9"};
  for (int round = 0; round < 200; ++round) {
    DrawList one_pass;
    DrawList reference;
    const int start_rows = static_cast<int>(random() % 30);
    InsertNewerDraws(one_pass, Lines(1, start_rows, true));
    InsertOneByOne(reference, Lines(1, start_rows, true));
    for (int source = 0; source < 2; ++source) {
      std::vector<std::string> lines;
      const int count = static_cast<int>(random() % 60);
      for (int i = 0; i < count; ++i) {
        if (random() % 8 == 0) {
          lines.push_back(odd_lines[random() % std::size(odd_lines)]);
          continue;
        }
        const int k = 1 + static_cast<int>(random() % 120);
        std::string line = Lines(k, 1, true);
        lines.push_back(line.substr(0, line.size() - 2));
      }
      if (random() % 2 == 0) std::sort(lines.begin(), lines.end());
      std::string text;
      for (const std::string& line : lines) text += line + "\r\n";
      EXPECT_EQ(InsertNewerDraws(one_pass, text), InsertOneByOne(reference, text)) << round;
    }
    ASSERT_EQ(one_pass.Rows(), reference.Rows()) << round;
  }
}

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
