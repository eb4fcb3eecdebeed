#pragma once
// The draw update's rules over the list: which source lines go in, and whether the newest
// draw is one not yet acted on.
#include <string>
#include <string_view>

#include "core/draws/draw_list.h"

namespace lq {

// Byte-wise "greater": unsigned bytes from the first on; a text that begins the other is
// the smaller, so the empty text is smaller than any other.
bool PeriodGreater(std::string_view a, std::string_view b);

// Inserts at row 0 every line of a source text ("period number\r\n" lines) whose period is
// greater than row 0's period at that moment. A line without a number part goes in with an
// empty number. Returns how many rows were inserted.
int InsertNewerDraws(DrawList& list, std::string_view source_text);

struct NewDrawCheck {
  bool is_new = false;         // row 0 holds a period newer than the last one acted on
  std::string status_period;   // the status bar's period label
  std::string status_number;   // the status bar's number label
};

// Steps after both sources: the status-bar texts, and when row 0 is newer than
// `last_seen_period` it becomes the new last seen period and an empty `start_period` takes
// row 15's period.
NewDrawCheck CheckNewestDraw(const DrawList& list, std::string& last_seen_period, std::string& start_period);

}  // namespace lq
