#include "core/draws/draw_list.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace lq
