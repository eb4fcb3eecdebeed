#pragma once
// The list of past draws: row 0 is the newest. Held only in memory; the list view of
// MainWindow shows it.
//
// Copies share their rows until one of them changes (the changed one then takes rows of its
// own), so a job can take the list out of the shared state in constant time and read it
// while the state goes on. A copy may be read on any thread; a list is changed only by its
// owner.
#include <memory>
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
  int RowCount() const { return static_cast<int>(Rows().size()); }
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
  void DeleteAll() { rows_.reset(); }
  const std::vector<Draw>& Rows() const { return rows_ ? *rows_ : EmptyRows(); }
  // The rows to change in place; the reference is good until the list is next copied.
  std::vector<Draw>& MutableRows() { return Own(); }

 private:
  static const std::vector<Draw>& EmptyRows();
  // The rows, made this list's own first when a copy shares them.
  std::vector<Draw>& Own();

  std::shared_ptr<std::vector<Draw>> rows_;  // null: no rows
};

}  // namespace lq
