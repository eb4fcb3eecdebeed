#pragma once
// The texts a formula search shows: its progress counter and its result lines.
#include <string>
#include <string_view>
#include <vector>

namespace lq {

// The counter for formula f: the last n characters of "0000" followed by f (n being the
// length of the formula-count text), then "/", then the count text unchanged.
std::string SearchCounterText(long long f, std::string_view count_text);

// Whether the two halves of a counter, split at its first "/", are equal (a missing part
// counts as the empty text, so an empty counter counts as equal halves).
bool CounterHalvesEqual(std::string_view counter);

struct SearchResultRow {
  std::string formula;
  std::string periods;
  std::string codes;
  std::string accuracy;
};

// The result text as rows: one per "\r\n"-ended line. The last three blank-separated fields
// are the period count, the code count and the accuracy; everything before them (blanks
// included) is the formula.
std::vector<SearchResultRow> ParseSearchResult(std::string_view result);

}  // namespace lq
