#pragma once
// The numbers of the trend chart ("号码走势图"): for every draw of the list and every position
// 万 千 百 十 个, the drawn digit and each digit's omission (periods since that digit last came
// at that position), plus the statistics of a run of rows. Rows stand oldest first, as the
// chart sites draw them (row 0 of the chart is the oldest draw of the list).
//
// The omission table follows the draw list: draws put on top are added at the end from the
// row before them, so a new draw costs one row of work; any other change of the list builds
// the table again.
#include <array>
#include <cstdint>
#include <deque>
#include <string_view>

#include "core/draws/draw_list.h"

namespace lq {

inline constexpr int kTrendPositions = 5;  // 万 千 百 十 个

// The five digits of a number text, -1 for every position when the text is not exactly five
// ASCII digits (such a row is shown with its text and no ball).
std::array<std::int8_t, kTrendPositions> TrendDigits(std::string_view number);

// Whether `later` is the period right after `earlier`: the next draw of the same day, or the
// first draw of the next calendar day (months and years turn over). Periods that are not nine
// digits of a real date read as following (nothing can be said of them).
bool FollowsDirectly(std::string_view earlier, std::string_view later);

struct TrendRow {
  std::array<std::int8_t, kTrendPositions> digits{};  // -1: no digit (not a five-digit number)
  bool gap_before = false;  // one or more periods missing between the row before and this one
  // omission[p][d]: 0 where d was drawn at position p in this row, otherwise the omission in
  // the row before plus one (the first row counts from 0).
  std::array<std::array<std::int32_t, 10>, kTrendPositions> omission{};
};

class TrendTable {
 public:
  // Brings the table to `draws`. Returns how many rows were added at the end when only draws
  // put on top came in, or -1 when the table was built again.
  int Sync(const DrawList& draws);

  int RowCount() const { return static_cast<int>(rows_.size()); }
  // Chart row `row` (0 = oldest).
  const TrendRow& Row(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  // The draw of chart row `row`.
  const std::string& Period(int row) const { return draws_.Period(ListRow(row)); }
  const std::string& Number(int row) const { return draws_.Number(ListRow(row)); }
  // The draw list the table was last brought to.
  const DrawList& Draws() const { return draws_; }

 private:
  int ListRow(int row) const { return RowCount() - 1 - row; }
  void AppendFrom(int list_row);

  DrawList draws_;
  // A deque: a new row never moves the rows before it (100,000 rows are 20 MB).
  std::deque<TrendRow> rows_;
};

// The statistics rows of the chart over chart rows [first, last], per position and digit.
struct DigitStats {
  std::int32_t occurrences = 0;      // 出现次数: rows where the digit came at the position
  std::int32_t mean_omission = 0;    // 平均遗漏: rows without it / (occurrences + 1), rounded down
  std::int32_t max_omission = 0;     // 最大遗漏: the longest run of rows without it
  std::int32_t max_consecutive = 0;  // 最大连出: the longest run of rows with it
};
using TrendStats = std::array<std::array<DigitStats, 10>, kTrendPositions>;

// Only rows inside the range count (a run without the digit that began before `first` counts
// from `first`). An empty range gives zeros.
TrendStats ComputeTrendStats(const TrendTable& table, int first, int last);

}  // namespace lq
