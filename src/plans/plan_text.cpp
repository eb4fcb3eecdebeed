/*
 * Builds the text of a plan box. A round header names the period range and the shown prediction,
 * and each period then adds either an in-progress line or a finished line that ends with the hit
 * or miss word. Period texts are read as integers, summed with saturation and cut to their last
 * three characters. The favourites block takes the last N CRLF lines of a box text, with N read
 * from the group-send count text.
 */
#include "plans/plan_text.h"

#include <cstdint>
#include <limits>

#include "core/text/byte_text.h"
#include "core/text/crlf_lines.h"
#include "core/text/number_text.h"
#include "plans/plan_rules.h"

namespace lq {

namespace {

// The integer of a period text (its leading number, truncated, saturating). Up to 15 plain
// digits fit a double exactly, so reading them here agrees with ParseLeadingInt.
std::int64_t PeriodToInt(std::string_view text) {
  // An empty text or one longer than 15 characters skips the digit loop. A text with any byte
  // other than a digit leaves the loop at that byte; both cases fall back.
  if (!text.empty() && text.size() <= 15) {
    std::int64_t value = 0;
    bool plain = true;
    for (char c : text) {
      if (c < '0' || c > '9') {
        plain = false;
        break;
      }
      value = value * 10 + (c - '0');
    }
    if (plain) return value;
  }
  return ParseLeadingInt(text);
}

// a + b saturating at the 64-bit range.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  // On overflow, a and b share a sign, so the sign of b alone tells which end of the range to
  // saturate at.
  if (__builtin_add_overflow(a, b, &out))
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  return out;
}

}  // namespace

std::string LastPeriodNumber(std::string_view first_number, int period_count) {
  const std::int64_t last =
      SaturatingAdd(PeriodToInt(first_number), static_cast<std::int64_t>(period_count) - 1);
  // The "00" pads short results to three characters. For example, first "120" with 3 periods gives
  // 122, then "00122", then "122"; first "5" with 1 period gives "005".
  return TextRight("00" + IntToText(last), 3);
}

std::string NextFirstPeriodNumber(std::string_view deciding_period) {
  // Unlike LastPeriodNumber there is no padding. "9" gives "10", which stays two characters, while
  // "1120" gives 1121 and then "121".
  return TextRight(IntToText(SaturatingAdd(PeriodToInt(deciding_period), 1)), 3);
}

std::string FormatRoundHeader(const PlanKindInfo& kind, std::string_view first_number, int period_count,
                              std::string_view shown_prediction, std::string_view group_label,
                              const PlanTextWords& words) {
  std::string header;
  header.reserve(64);
  header += first_number;
  header += '-';
  header += LastPeriodNumber(first_number, period_count);
  header += "期:";
  header += group_label;
  header += kind.kind_word;
  header += words.left_bracket;
  header += shown_prediction;
  header += words.right_bracket;
  return header;
}

std::string FormatInProgressLine(std::string_view header, int d, std::string_view in_progress_word) {
  std::string line(header);
  line += " 第[";
  line += IntToText(d);
  line += "]期";
  line += in_progress_word;
  return line;
}

std::string FormatFinishedLine(const PlanKindInfo& kind, std::string_view header, std::string_view period,
                               std::string_view number, std::string_view judged_text, int d, bool hit,
                               const PlanTextWords& words) {
  std::string line(header);
  line += ' ';
  line += TextRight(period, 3);
  line += "期:";
  line += number;
  // For a kind without a judged part, judged_text is ignored and no brackets are written.
  if (HasJudgedPart(kind)) {
    line += '(';
    line += judged_text;
    line += ')';
  }
  line += " 第[";
  line += IntToText(d);
  line += "]期";
  line += hit ? words.hit : words.miss;
  line += "\r\n";
  return line;
}

std::string FavouritesBlock(std::string_view box_text, std::string_view group_send_count_text) {
  // When wanted is zero or below, no box line is copied, but the closing "\r\n" is still added.
  const std::int64_t wanted = ParseLeadingInt(group_send_count_text);
  std::string block;
  if (wanted > 0) {
    const auto lines = SplitCrLfLines(box_text);
    const std::size_t take =
        static_cast<std::uint64_t>(wanted) < lines.size() ? static_cast<std::size_t>(wanted) : lines.size();
    for (std::size_t i = lines.size() - take; i < lines.size(); ++i) {
      block += lines[i];
      block += "\r\n";
    }
  }
  // Every block ends with an empty line, so blocks appended one after another are parted by it.
  block += "\r\n";
  return block;
}

void AppendFavouritesLines(std::string& favourites_text, bool ticked, std::string_view box_text,
                           std::string_view group_send_count_text) {
  if (!ticked) return;
  favourites_text += FavouritesBlock(box_text, group_send_count_text);
}

}  // namespace lq
