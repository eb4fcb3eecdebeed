#include "core/draws/draw_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace lq {
namespace {

TEST(DrawList, CellsOutsideTheListReadEmpty) {
  DrawList list;
  EXPECT_EQ(list.CellText(0), "");
  list.InsertDraw(0, {"180101001", "12345"});
  list.InsertDraw(0, {"180101002", "54321"});
  list.InsertDraw(-1, {"180101000", "00000"});
  EXPECT_EQ(list.RowCount(), 3);
  EXPECT_EQ(list.CellText(0, 0), "180101002");
  EXPECT_EQ(list.CellText(2, 1), "00000");
  EXPECT_EQ(list.CellText(15, 0), "");
  EXPECT_EQ(list.CellText(-1, 0), "");
  EXPECT_EQ(list.CellText(0, 2), "");
  list.DeleteRow(-1);
  list.DeleteRow(3);
  EXPECT_EQ(list.RowCount(), 3);
  list.DeleteRow(1);
  EXPECT_EQ(list.CellText(1, 0), "180101000");
  const int row = list.InsertRow(0);
  EXPECT_EQ(row, 0);
  list.SetCellText(0, 1, "99999");
  EXPECT_EQ(list.Number(0), "99999");
  EXPECT_EQ(list.Period(0), "");
  list.DeleteAll();
  EXPECT_EQ(list.RowCount(), 0);
}

// A copy keeps the rows it was taken with, whichever side changes afterwards and however.
TEST(DrawList, CopiesKeepTheirRowsWhicheverSideChanges) {
  using Change = void (*)(DrawList&);
  const Change changes[] = {
      [](DrawList& l) {
        l.InsertDraw(0, {"180101009", "99999"});
      },
      [](DrawList& l) { l.InsertRow(-1); },
      [](DrawList& l) { l.SetCellText(0, 1, "00000"); },
      [](DrawList& l) { l.DeleteRow(0); },
      [](DrawList& l) { l.DeleteAll(); },
      [](DrawList& l) { l.MutableRows().front().period = "x"; },
  };
  for (const Change change : changes) {
    DrawList original;
    original.InsertDraw(0, {"180101001", "12345"});
    original.InsertDraw(0, {"180101002", "54321"});
    DrawList copy = original;
    change(original);
    EXPECT_EQ(copy.RowCount(), 2);
    EXPECT_EQ(copy.Number(0), "54321");
    EXPECT_EQ(copy.Period(1), "180101001");

    DrawList other = copy;
    change(copy);
    EXPECT_EQ(other.RowCount(), 2);
    EXPECT_EQ(other.Number(0), "54321");
    EXPECT_EQ(other.Period(0), "180101002");
  }
  DrawList moved_from;
  moved_from.InsertDraw(0, {"180101001", "12345"});
  DrawList taken = std::move(moved_from);
  EXPECT_EQ(taken.RowCount(), 1);
}

TEST(DrawList, PutOnTopStacksTheDrawsInTheirOrder) {
  DrawList list;
  list.PutOnTop({});
  EXPECT_EQ(list.RowCount(), 0);
  list.PutOnTop({{"180101001", "11111"}, {"180101002", "22222"}});
  const DrawList copy = list;
  list.PutOnTop({{"180101003", "33333"}, {"180101004", "44444"}, {"180101005", "55555"}});
  const std::vector<Draw> expected = {{"180101005", "55555"},
                                      {"180101004", "44444"},
                                      {"180101003", "33333"},
                                      {"180101002", "22222"},
                                      {"180101001", "11111"}};
  EXPECT_EQ(list.Rows(), expected);
  EXPECT_EQ(copy.RowCount(), 2);  // the copy keeps its rows
  EXPECT_EQ(copy.Period(0), "180101002");
}

// Whoever shows an earlier copy learns how many rows came in on top, and only when nothing
// else changed: any other change, or rows on top of a diverging copy, tells nothing.
TEST(DrawList, RowsOnTopSinceAnEarlierCopy) {
  DrawList list;
  const DrawList empty = list;
  list.PutOnTop({{"180101001", "11111"}, {"180101002", "22222"}});
  EXPECT_EQ(list.RowsOnTopSince(empty), 2);
  EXPECT_EQ(list.RowsOnTopSince(list), 0);
  const DrawList shown = list;
  EXPECT_EQ(shown.RowsOnTopSince(list), 0);
  EXPECT_TRUE(shown.SameRevision(list));
  list.InsertDraw(0, {"180101003", "33333"});
  list.PutOnTop({{"180101004", "44444"}});
  EXPECT_EQ(list.RowsOnTopSince(shown), 2);
  EXPECT_EQ(list.RowsOnTopSince(empty), 4);
  EXPECT_FALSE(list.SameRevision(shown));
  EXPECT_EQ(shown.RowsOnTopSince(list), std::nullopt);  // the other way round: rows went

  using Change = void (*)(DrawList&);
  const Change other_changes[] = {
      [](DrawList& l) {
        l.InsertDraw(-1, {"180101000", "00000"});
      },
      [](DrawList& l) {
        l.InsertDraw(1, {"180101000", "00000"});
      },
      [](DrawList& l) { l.SetCellText(0, 1, "00000"); },
      [](DrawList& l) { l.DeleteRow(0); },
      [](DrawList& l) { l.DeleteAll(); },
      [](DrawList& l) { l.MutableRows(); },
  };
  for (const Change change : other_changes) {
    DrawList changed = shown;
    change(changed);
    changed.PutOnTop({{"180101009", "99999"}});
    EXPECT_EQ(changed.RowsOnTopSince(shown), std::nullopt);
  }

  // Two copies of one list, each with its own row on top.
  DrawList first = shown;
  DrawList second = shown;
  first.PutOnTop({{"180101005", "55555"}});
  second.PutOnTop({{"180101006", "66666"}});
  EXPECT_EQ(second.RowsOnTopSince(first), std::nullopt);
  EXPECT_EQ(second.RowsOnTopSince(shown), 1);

  // A list moved from is empty and tells nothing of the list it was.
  DrawList moved = first;
  const DrawList taken = std::move(moved);
  EXPECT_EQ(taken.RowsOnTopSince(first), 0);
  EXPECT_FALSE(moved.SameRevision(first));

  // Too many separate insertions to tell.
  DrawList grown = shown;
  for (int i = 0; i < 100; ++i) grown.InsertDraw(0, {"18010200" + std::to_string(i), "12345"});
  EXPECT_EQ(grown.RowsOnTopSince(shown), std::nullopt);
}

}  // namespace
}  // namespace lq
