#pragma once
// The list of past draws: row 0 is the newest. Held only in memory; the list view of
// MainWindow shows it.
#include <string>
#include <string_view>
#include <vector>

namespace lq {

struct Draw {
  std::string period;  // 期号: yymmdd + three-digit number of the draw in the day
  std::string number;  // 号码: five digits 万 千 百 十 个
};

class DrawList {
 public:
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // "" for a row or column outside the list (negative rows included).
  const std::string& CellText(int row, int column = 0) const;
  const std::string& Period(int row) const { return CellText(row, 0); }
  const std::string& Number(int row) const { return CellText(row, 1); }
  // position 0 inserts at the top; negative appends. Returns the new row's index.
  int InsertRow(int position = -1);
  // Inserts a whole draw at `position` (same rule as InsertRow).
  int InsertDraw(int position, Draw draw);
  void SetCellText(int row, int column, std::string text);
  // A row outside the list (-1 = no selection) does nothing.
  void DeleteRow(int row);
  void DeleteAll() { rows_.clear(); }
  const std::vector<Draw>& Rows() const { return rows_; }
  std::vector<Draw>& MutableRows() { return rows_; }

 private:
  std::vector<Draw> rows_;
};

}  // namespace lq
