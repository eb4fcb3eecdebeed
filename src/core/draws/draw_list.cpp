#include "core/draws/draw_list.h"

#include <atomic>

namespace lq {

namespace {
const std::string kEmpty;
}

const std::vector<Draw>& DrawList::EmptyRows() {
  static const std::vector<Draw> empty;
  return empty;
}

std::vector<Draw>& DrawList::Own() {
  if (!rows_) {
    rows_ = std::make_shared<std::vector<Draw>>();
  } else if (rows_.use_count() > 1) {
    rows_ = std::make_shared<std::vector<Draw>>(*rows_);
  } else {
    // The last copy may have gone on another thread: its reads end before our writes begin.
    std::atomic_thread_fence(std::memory_order_acquire);
  }
  return *rows_;
}

const std::string& DrawList::CellText(int row, int column) const {
  if (row < 0 || row >= RowCount()) return kEmpty;
  const Draw& draw = Rows()[static_cast<std::size_t>(row)];
  if (column == 0) return draw.period;
  if (column == 1) return draw.number;
  return kEmpty;
}

int DrawList::InsertRow(int position) { return InsertDraw(position, Draw{}); }

int DrawList::InsertDraw(int position, Draw draw) {
  std::vector<Draw>& rows = Own();
  if (position < 0 || position > RowCount()) {
    rows.push_back(std::move(draw));
    return RowCount() - 1;
  }
  rows.insert(rows.begin() + position, std::move(draw));
  return position;
}

void DrawList::SetCellText(int row, int column, std::string text) {
  if (row < 0 || row >= RowCount()) return;
  auto& draw = Own()[static_cast<std::size_t>(row)];
  if (column == 0)
    draw.period = std::move(text);
  else if (column == 1)
    draw.number = std::move(text);
}

void DrawList::DeleteRow(int row) {
  if (row < 0 || row >= RowCount()) return;
  std::vector<Draw>& rows = Own();
  rows.erase(rows.begin() + row);
}

}  // namespace lq
