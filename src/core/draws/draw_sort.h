#pragma once
// Sorting the draw list newest first, as the add-draw window does after each addition.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/draws/draw_list.h"

namespace lq {

// number(second) - number(first), truncated toward zero and saturated to 64 bits; number()
// is a text's leading number (0 when it has none). Positive: the second period is newer.
std::int64_t ComparePeriodsDescending(std::string_view first, std::string_view second);

using CompareTexts = std::function<std::int64_t(std::string_view, std::string_view)>;

// A stable bubble sort of rows by one column: a pair is exchanged only when compare(upper,
// lower) > 0; a pass without an exchange ends the sort.
void BubbleSortRows(std::vector<std::vector<std::string>>& rows, std::size_t column,
                    const CompareTexts& compare);

// Sorts the list by its period column with ComparePeriodsDescending.
void SortDrawList(DrawList& list);

// The period the add-draw window proposes: row 0's period as a number, plus 1.
std::string ProposedNextPeriod(const DrawList& list);

}  // namespace lq
