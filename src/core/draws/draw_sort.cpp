/*
 * Orders draw rows newest first with a stable bubble sort that stops after a pass without an
 * exchange, and proposes the next period from row 0. BubbleSortRows sorts rows of text by one
 * column with a caller's comparison. SortDrawList reads each period as a number once, sorts the
 * draws paired with those keys, then moves them back into the list. ProposedNextPeriod assumes the
 * list is already sorted, so that row 0 holds the newest period.
 */
#include "core/draws/draw_sort.h"

#include <utility>

#include "core/text/number_text.h"

namespace lq {

namespace {

// Stable bubble sort: neighbours are exchanged only when exchange(upper, lower) holds; a pass
// without an exchange ends it.
template <typename T, typename Exchange>
void BubbleSort(std::vector<T>& items, Exchange exchange) {
  const std::size_t n = items.size();
  // After pass k the last k items are in place, so the inner loop stops k short of the end; with
  // three items, pass 1 compares (0,1) and (1,2), and pass 2 compares only (0,1).
  for (std::size_t pass = 1; pass <= n; ++pass) {
    bool swapped = false;
    for (std::size_t j = 0; j + pass < n; ++j) {
      if (exchange(items[j], items[j + 1])) {
        std::swap(items[j], items[j + 1]);
        swapped = true;
      }
    }
    if (!swapped) break;
  }
}

}  // namespace

std::int64_t ComparePeriodsDescending(std::string_view first, std::string_view second) {
  // Positive when `second` is the larger number, so an exchange rule of "compare(upper, lower) >
  // 0" lifts the larger period up; "5" against "7" gives 7 - 5 = 2.
  return TruncToInt64(ParseLeadingNumber(second) - ParseLeadingNumber(first));
}

void BubbleSortRows(std::vector<std::vector<std::string>>& rows, std::size_t column,
                    const CompareTexts& compare) {
  // Static, so the reference that `cell` returns for a row too short for `column` outlives the
  // call; such a row sorts as empty text.
  static const std::string kMissing;
  auto cell = [&](const std::vector<std::string>& row) -> const std::string& {
    return column < row.size() ? row[column] : kMissing;
  };
  BubbleSort(rows,
             [&](const auto& upper, const auto& lower) { return compare(cell(upper), cell(lower)) > 0; });
}

void SortDrawList(DrawList& list) {
  // Each period is read once; the exchange rule is ComparePeriodsDescending's.
  auto& rows = list.MutableRows();
  std::vector<std::pair<double, Draw>> keyed;
  keyed.reserve(rows.size());
  // The draws are moved out, so `rows` holds moved-from entries until the loop at the end refills
  // every index.
  for (auto& draw : rows) keyed.emplace_back(ParseLeadingNumber(draw.period), std::move(draw));
  BubbleSort(keyed, [](const auto& upper, const auto& lower) {
    // Keys whose difference truncates to 0 (5.0 against 5.7 gives 0) are never exchanged and keep
    // their order.
    return TruncToInt64(lower.first - upper.first) > 0;
  });
  for (std::size_t i = 0; i < keyed.size(); ++i) rows[i] = std::move(keyed[i].second);
}

std::string ProposedNextPeriod(const DrawList& list) {
  // For example, period "240101001" gives 240101002.
  return IntToText(TruncToInt64(ParseLeadingNumber(list.Period(0)) + 1.0));
}

}  // namespace lq
