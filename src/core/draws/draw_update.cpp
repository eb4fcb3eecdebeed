/*
 * Decides which lines of a source text go on top of the draw list, and whether the list's newest
 * row is a draw not yet acted on. Periods compare as raw unsigned bytes. GatherNewerDraws raises
 * the running top period as it accepts lines, so a line goes in only when it is greater than the
 * list's top and than every line accepted before it. InsertNewerDraws hands the gathered draws to
 * the list in one call.
 */
#include "core/draws/draw_update.h"

#include <algorithm>

#include "core/text/crlf_lines.h"

namespace lq {

bool PeriodGreater(std::string_view a, std::string_view b) {
  // Arguments are swapped, so "b before a" means a is greater; unsigned bytes make any byte from
  // 0x80 up greater than ASCII.
  return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

bool IsDrawNumber(std::string_view number) {
  return number.size() == 5 &&
         std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int GatherNewerDraws(std::string& top_period, std::string_view text, std::vector<Draw>& gathered) {
  int count = 0;
  for (const std::string_view line : SplitCrLfLines(text)) {
    const auto blank = line.find(' ');
    const std::string_view period = line.substr(0, blank);
    std::string_view number;
    // The number is the text between the first and second blanks; a line without a blank keeps an
    // empty number, which IsDrawNumber rejects.
    if (blank != std::string_view::npos) {
      number = line.substr(blank + 1);
      number = number.substr(0, number.find(' '));
    }
    if (!IsDrawNumber(number) || !PeriodGreater(period, top_period)) continue;
    top_period.assign(period);
    gathered.push_back(Draw{std::string(period), std::string(number)});
    ++count;
  }
  return count;
}

int InsertNewerDraws(DrawList& list, std::string_view text) {
  std::string top = list.Period(0);
  std::vector<Draw> gathered;
  const int inserted = GatherNewerDraws(top, text, gathered);
  list.PutOnTop(std::move(gathered));
  return inserted;
}

NewDrawCheck CheckNewestDraw(const DrawList& list, std::string& last_seen_period, std::string& start_period) {
  NewDrawCheck check;
  check.status_period = list.Period(0);
  check.status_number = list.Number(0);
  if (PeriodGreater(list.Period(0), last_seen_period)) {
    check.is_new = true;
    last_seen_period = list.Period(0);
    // `start_period` is filled only while it is empty, so it is set once and later checks leave it
    // alone.
    if (start_period.empty()) start_period = list.Period(15);
  }
  return check;
}

}  // namespace lq
