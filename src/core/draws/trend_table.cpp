/*
 * Builds the trend table from a draw list, oldest draw first. Each row holds its number's digits
 * per position, each digit's omission count (rows since it was last drawn at that position), and
 * whether a gap of periods lies before it. Sync appends only the rows the list gained on top since
 * the last sync, and otherwise rebuilds the whole table. ComputeTrendStats summarises a range of
 * rows per position and digit.
 */
#include "core/draws/trend_table.h"

#include <algorithm>
#include <chrono>

namespace lq {

namespace {

bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Callers check with AllDigits first; only slices of two or three digits are parsed.
int Number(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

std::array<std::int8_t, kTrendPositions> TrendDigits(std::string_view number) {
  std::array<std::int8_t, kTrendPositions> digits;
  const bool ok = number.size() == kTrendPositions && AllDigits(number);
  for (int p = 0; p < kTrendPositions; ++p)
    digits[static_cast<std::size_t>(p)] =
        ok ? static_cast<std::int8_t>(number[static_cast<std::size_t>(p)] - '0') : std::int8_t{-1};
  return digits;
}

bool FollowsDirectly(std::string_view earlier, std::string_view later) {
  using namespace std::chrono;
  // A period is read as yymmdd followed by a three-digit draw of the day; a period not of that
  // shape, or an impossible date, counts as following directly, so it never marks a gap.
  if (earlier.size() != 9 || later.size() != 9 || !AllDigits(earlier) || !AllDigits(later)) return true;
  const auto day_of = [](std::string_view period) {
    return year_month_day{year{2000 + Number(period.substr(0, 2))},
                          month{static_cast<unsigned>(Number(period.substr(2, 2)))},
                          day{static_cast<unsigned>(Number(period.substr(4, 2)))}};
  };
  const year_month_day a = day_of(earlier);
  const year_month_day b = day_of(later);
  if (!a.ok() || !b.ok()) return true;
  const int n_a = Number(earlier.substr(6));
  const int n_b = Number(later.substr(6));
  // Same day: 240101023 then 240101024 follows. Across days the later one must be the next
  // calendar day's draw 1: 240101120 then 240102001 follows.
  if (a == b) return n_b == n_a + 1;
  return sys_days{b} == sys_days{a} + days{1} && n_b == 1;
}

int TrendTable::Sync(const DrawList& draws) {
  const std::optional<int> on_top = draws.RowsOnTopSince(draws_);
  // Stored before appending, since AppendFrom reads the list through `draws_`.
  draws_ = draws;
  if (on_top) {
    // The new draws are list rows *on_top - 1 (oldest of them) up to 0.
    for (int list_row = *on_top - 1; list_row >= 0; --list_row) AppendFrom(list_row);
    return *on_top;
  }
  rows_.clear();
  for (int list_row = draws_.RowCount() - 1; list_row >= 0; --list_row) AppendFrom(list_row);
  return -1;
}

void TrendTable::AppendFrom(int list_row) {
  TrendRow row;
  row.digits = TrendDigits(draws_.Number(list_row));
  if (!rows_.empty()) {
    const TrendRow& previous = rows_.back();
    // list_row + 1 is the list row appended just before this one, the older neighbour.
    row.gap_before = !FollowsDirectly(draws_.Period(list_row + 1), draws_.Period(list_row));
    for (std::size_t p = 0; p < kTrendPositions; ++p)
      for (std::size_t d = 0; d < 10; ++d) row.omission[p][d] = previous.omission[p][d] + 1;
  } else {
    // In the first row every digit starts at 1; the drawn digits are zeroed below.
    for (auto& position : row.omission) position.fill(1);
  }
  for (std::size_t p = 0; p < kTrendPositions; ++p)
    if (row.digits[p] >= 0) row.omission[p][static_cast<std::size_t>(row.digits[p])] = 0;
  rows_.push_back(row);
}

TrendStats ComputeTrendStats(const TrendTable& table, int first, int last) {
  TrendStats stats{};
  first = std::max(first, 0);
  // The range is clamped to the table; an empty or reversed range gives all-zero stats.
  last = std::min(last, table.RowCount() - 1);
  if (first > last) return stats;
  const int shown = last - first + 1;
  // One pass per position, visiting each row's drawn digit only: a run without a digit ends where
  // it comes, a run with it goes on while it comes row after row.
  for (std::size_t p = 0; p < kTrendPositions; ++p) {
    std::array<int, 10> last_seen;
    // Starting at first - 1 counts a digit's lead-in omission from the range start: first 0 and
    // the digit first seen at row 3 give 3 - (-1) - 1 = 3.
    last_seen.fill(first - 1);
    std::array<std::int32_t, 10> run{};
    auto& position = stats[p];
    for (int r = first; r <= last; ++r) {
      const int drawn = table.Row(r).digits[p];
      if (drawn < 0) continue;
      const auto d = static_cast<std::size_t>(drawn);
      DigitStats& s = position[d];
      ++s.occurrences;
      s.max_omission = std::max(s.max_omission, r - last_seen[d] - 1);
      // A run continues only when the digit was drawn in the row just before; a skipped row
      // without digits breaks it.
      run[d] = last_seen[d] == r - 1 ? run[d] + 1 : 1;
      s.max_consecutive = std::max(s.max_consecutive, run[d]);
      last_seen[d] = r;
    }
    for (std::size_t d = 0; d < 10; ++d) {
      DigitStats& s = position[d];
      // Counts the trailing stretch after the last occurrence; a digit never seen gets last -
      // (first - 1), the whole range.
      s.max_omission = std::max(s.max_omission, last - last_seen[d]);
      // Integer division: 10 rows with 2 occurrences give 8 / 3 = 2.
      s.mean_omission = (shown - s.occurrences) / (s.occurrences + 1);
    }
  }
  return stats;
}

}  // namespace lq
