#include "core/search/search_texts.h"

#include "core/text/byte_text.h"
#include "core/text/crlf_lines.h"

namespace lq {

std::string SearchCounterText(long long f, std::string_view count_text) {
  const std::string padded = "0000" + std::to_string(f);
  const std::size_t n = GbkByteLength(count_text);
  std::string counter = n >= padded.size() ? padded : padded.substr(padded.size() - n);
  counter += '/';
  counter += count_text;
  return counter;
}

bool CounterHalvesEqual(std::string_view counter) {
  const auto slash = counter.find('/');
  if (slash == std::string_view::npos) return counter.empty();
  const std::string_view first = counter.substr(0, slash);
  std::string_view second = counter.substr(slash + 1);
  const auto next = second.find('/');
  if (next != std::string_view::npos) second = second.substr(0, next);
  return first == second;
}

std::vector<SearchResultRow> ParseSearchResult(std::string_view result) {
  std::vector<SearchResultRow> rows;
  for (const std::string_view line : SplitCrLfLines(result)) {
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
      const auto blank = line.find(' ', from);
      parts.push_back(
          line.substr(from, blank == std::string_view::npos ? std::string_view::npos : blank - from));
      if (blank == std::string_view::npos) break;
      from = blank + 1;
    }
    SearchResultRow row;
    if (parts.size() >= 4) {
      const std::size_t formula_end =
          line.size() -
          (parts[parts.size() - 3].size() + parts[parts.size() - 2].size() + parts.back().size() + 3);
      row.formula = std::string(line.substr(0, formula_end));
      row.periods = std::string(parts[parts.size() - 3]);
      row.codes = std::string(parts[parts.size() - 2]);
      row.accuracy = std::string(parts.back());
    } else {
      std::string* columns[4] = {&row.formula, &row.periods, &row.codes, &row.accuracy};
      for (std::size_t k = 0; k < parts.size(); ++k) *columns[k] = std::string(parts[k]);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace lq
