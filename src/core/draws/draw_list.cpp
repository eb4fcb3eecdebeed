/*
 * A list of draws that copies share through one row vector; Own gives a writer its own copy when
 * the vector is shared. Each change takes a fresh process-wide revision. Insertions at the top
 * record the previous revision and row count in a small shared history, which RowsOnTopSince
 * searches to tell a viewer how many rows came in on top; any other change clears that history.
 */
#include "core/draws/draw_list.h"

#include <atomic>
#include <iterator>

namespace lq {

namespace {

// CellText returns references, so a cell outside the list needs an empty string that outlives the
// call.
const std::string kEmpty;

// Starts at 1 so that 0 stays the revision of an untouched empty list; relaxed order is enough
// because only uniqueness matters.
std::uint64_t NextRevision() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

DrawList::DrawList(DrawList&& other) noexcept
    : rows_(std::move(other.rows_)),
      revision_(std::exchange(other.revision_, 0)),
      top_history_(std::move(other.top_history_)) {}

DrawList& DrawList::operator=(DrawList&& other) noexcept {
  if (this == &other) return *this;
  rows_ = std::move(other.rows_);
  revision_ = std::exchange(other.revision_, 0);
  top_history_ = std::move(other.top_history_);
  return *this;
}

const std::vector<Draw>& DrawList::EmptyRows() {
  static const std::vector<Draw> empty;
  return empty;
}

std::vector<Draw>& DrawList::Own() {
  if (!rows_) {
    rows_ = std::make_shared<std::vector<Draw>>();
  } else if (rows_.use_count() > 1) {
    // Shared rows are copied before writing, so other copies keep the rows they held.
    rows_ = std::make_shared<std::vector<Draw>>(*rows_);
  } else {
    // The last copy may have gone on another thread: its reads end before our writes begin.
    std::atomic_thread_fence(std::memory_order_acquire);
  }
  return *rows_;
}

void DrawList::MarkChanged() {
  revision_ = NextRevision();
  top_history_.reset();
}

void DrawList::GrewOnTop(std::uint64_t before, int rows_before) {
  // The history is copied rather than edited because copies of this list share it; the oldest
  // entry drops once kTopHistory are held.
  auto history = top_history_ ? std::make_shared<TopHistory>(*top_history_) : std::make_shared<TopHistory>();
  if (history->size() >= kTopHistory) history->erase(history->begin());
  history->emplace_back(before, rows_before);
  top_history_ = std::move(history);
  revision_ = NextRevision();
}

std::optional<int> DrawList::RowsOnTopSince(const DrawList& earlier) const {
  if (revision_ == earlier.revision_) return 0;
  if (top_history_) {
    for (const auto& [revision, rows] : *top_history_)
      if (revision == earlier.revision_) return RowCount() - rows;
  }
  return std::nullopt;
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
  if (position == 0) {
    const std::uint64_t before = revision_;
    const int rows_before = RowCount();
    std::vector<Draw>& rows = Own();
    rows.insert(rows.begin(), std::move(draw));
    GrewOnTop(before, rows_before);
    return 0;
  }
  // An insertion anywhere but the top, appends included, is an ordinary change that clears the top
  // history.
  MarkChanged();
  std::vector<Draw>& rows = Own();
  if (position < 0 || position > RowCount()) {
    rows.push_back(std::move(draw));
    return RowCount() - 1;
  }
  rows.insert(rows.begin() + position, std::move(draw));
  return position;
}

void DrawList::PutOnTop(std::vector<Draw> draws) {
  if (draws.empty()) return;
  const std::uint64_t before = revision_;
  const int rows_before = RowCount();
  // A fresh vector lets the new draws go first in reverse order; the old rows are moved only when
  // no copy shares them.
  auto rows = std::make_shared<std::vector<Draw>>();
  rows->reserve(draws.size() + Rows().size());
  std::move(draws.rbegin(), draws.rend(), std::back_inserter(*rows));
  if (rows_ && rows_.use_count() == 1) {
    std::atomic_thread_fence(std::memory_order_acquire);  // as in Own
    std::move(rows_->begin(), rows_->end(), std::back_inserter(*rows));
  } else {
    rows->insert(rows->end(), Rows().begin(), Rows().end());
  }
  rows_ = std::move(rows);
  GrewOnTop(before, rows_before);
}

void DrawList::SetCellText(int row, int column, std::string text) {
  if (row < 0 || row >= RowCount()) return;
  MarkChanged();
  auto& draw = Own()[static_cast<std::size_t>(row)];
  if (column == 0)
    draw.period = std::move(text);
  else if (column == 1)
    draw.number = std::move(text);
}

void DrawList::DeleteRow(int row) {
  if (row < 0 || row >= RowCount()) return;
  MarkChanged();
  std::vector<Draw>& rows = Own();
  rows.erase(rows.begin() + row);
}

void DrawList::DeleteAll() {
  rows_.reset();
  MarkChanged();
}

}  // namespace lq
