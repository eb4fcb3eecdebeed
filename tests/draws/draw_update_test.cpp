#include "core/draws/draw_update.h"

#include <gtest/gtest.h>

namespace lq {
namespace {

std::string Lines(int first_number, int count, bool oldest_first) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const int k = oldest_first ? first_number + i : first_number + count - 1 - i;
    text += "181214" + std::string(k < 10 ? "00" : k < 100 ? "0" : "") + std::to_string(k) + " " +
            std::to_string(10000 + k) + "\r\n";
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
  EXPECT_EQ(InsertNewerDraws(list, "181214001\r\n2000 12345\r\n\r\n"), 2);
  EXPECT_EQ(list.Period(0), "2000");
  EXPECT_EQ(list.Period(1), "181214001");
  EXPECT_EQ(list.Number(1), "");
  EXPECT_EQ(InsertNewerDraws(list, "3 1 2 3"), 1);
  EXPECT_EQ(list.Number(0), "1");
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
