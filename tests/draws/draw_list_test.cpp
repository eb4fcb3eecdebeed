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

}  // namespace
}  // namespace lq
