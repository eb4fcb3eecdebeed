#pragma once
// The draw update's rules over the list: which source lines go in, and whether the newest
// draw is one not yet acted on.
#include <string>
#include <string_view>
#include <vector>

#include "core/draws/draw_list.h"

namespace lq {

// Byte-wise "greater": unsigned bytes from the first on; a text that begins the other is
// the smaller, so the empty text is smaller than any other.
bool PeriodGreater(std::string_view a, std::string_view b);

// A drawn number: five digits 0-9, nothing else. A line with any other number part (a draw
// listed before it is made: empty cells, "-", "?") is no draw.
bool IsDrawNumber(std::string_view number);

// The draws of a source text ("period number\r\n" lines) that go in on top of a list whose
// row 0 holds `top_period`: in the order of the text, every draw whose period is greater than
// the top at that moment, which it then becomes. They are appended to `gathered` in that order
// (each on top of the one before, the last the newest row); `top_period` ends as the new top.
// Returns how many were gathered.
int GatherNewerDraws(std::string& top_period, std::string_view source_text, std::vector<Draw>& gathered);

// Inserts on top of `list`, in one pass, every draw of a source text that GatherNewerDraws
// takes. Returns how many rows were inserted.
int InsertNewerDraws(DrawList& list, std::string_view source_text);

struct NewDrawCheck {
  bool is_new = false;        // row 0 holds a period newer than the last one acted on
  std::string status_period;  // the status bar's period label
  std::string status_number;  // the status bar's number label
};

// Steps after both sources: the status-bar texts, and when row 0 is newer than
// `last_seen_period` it becomes the new last seen period and an empty `start_period` takes
// row 15's period.
NewDrawCheck CheckNewestDraw(const DrawList& list, std::string& last_seen_period, std::string& start_period);

}  // namespace lq
