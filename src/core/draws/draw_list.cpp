#include "core/draws/draw_list.h"

namespace lq {

namespace {
const std::string kEmpty;
}

const std::string& DrawList::CellText(int row, int column) const {
  if (row < 0 || row >= RowCount()) return kEmpty;
  if (column == 0) return rows_[static_cast<std::size_t>(row)].period;
  if (column == 1) return rows_[static_cast<std::size_t>(row)].number;
  return kEmpty;
}

int DrawList::InsertRow(int position) { return InsertDraw(position, Draw{}); }

int DrawList::InsertDraw(int position, Draw draw) {
  if (position < 0 || position > RowCount()) {
    rows_.push_back(std::move(draw));
    return RowCount() - 1;
  }
  rows_.insert(rows_.begin() + position, std::move(draw));
  return position;
}

void DrawList::SetCellText(int row, int column, std::string text) {
  if (row < 0 || row >= RowCount()) return;
  auto& draw = rows_[static_cast<std::size_t>(row)];
  if (column == 0) draw.period = std::move(text);
  else if (column == 1) draw.number = std::move(text);
}

void DrawList::DeleteRow(int row) {
  if (row < 0 || row >= RowCount()) return;
  rows_.erase(rows_.begin() + row);
}

}  // namespace lq
