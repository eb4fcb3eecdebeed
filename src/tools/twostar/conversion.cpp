/*
 * Converts between two-star and three-star list texts and intersects them. Each operation turns
 * line breaks into blanks with ItemsOf, splits the items with SplitItems, and then checks each
 * item by its length and digits. Two-to-three conversion uses a 100-bit set so that a repeated
 * item is expanded only once.
 */
#include "tools/twostar/conversion.h"

#include <bitset>
#include <vector>

#include "core/text/number_text.h"
#include "tools/twostar/normalisers.h"
#include "tools/twostar/number_list.h"

namespace lq::twostar {

namespace {

// True only when the item is exactly `length` ASCII digits.
bool AllDigits(std::string_view item, std::size_t length) {
  if (item.size() != length) return false;
  for (char c : item)
    if (c < '0' || c > '9') return false;
  return true;
}

// The items of a list text in which a line break (CR LF, LF or CR alone) separates numbers as
// a blank does: a column of numbers, or lines of them pasted from a file or another tool.
std::vector<std::string> ItemsOf(std::string_view text) {
  std::string blanks;
  blanks.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A CR LF pair is consumed as one and becomes a single blank.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    blanks += c == '\r' || c == '\n' ? ' ' : c;
  }
  return SplitItems(blanks);
}

std::string_view LastTwoBytes(std::string_view item) {
  return item.size() <= 2 ? item : item.substr(item.size() - 2);
}

}  // namespace

std::string TwoStarToThreeStar(std::string_view two_star) {
  std::string out;
  std::bitset<100> seen;
  for (const auto& item : ItemsOf(two_star)) {
    if (!AllDigits(item, 2)) continue;
    // The two digits give the index 0..99; "47" gives 47.
    const std::size_t index = static_cast<std::size_t>((item[0] - '0') * 10 + (item[1] - '0'));
    if (seen.test(index)) continue;
    seen.set(index);
    // Emits the ten numbers 047 147 ... 947, each followed by a blank.
    for (char d = '0'; d <= '9'; ++d) {
      out += d;
      out += item;
      out += ' ';
    }
  }
  return out;
}

std::string ThreeStarToTwoStar(std::string_view three_star) {
  std::string endings;
  for (const auto& item : ItemsOf(three_star)) {
    // Any item, digits or not, contributes its last two bytes, and the blank keeps endings from
    // running together.
    endings += LastTwoBytes(item);
    endings += ' ';
  }
  std::string out;
  for (const auto& n : TwoStarNumbers())
    if (endings.find(n) != std::string::npos) out += n + " ";
  return out;
}

std::optional<std::string> IntersectThreeStarWithTwoStar(std::string_view three_star,
                                                         std::string_view two_star) {
  // An empty list gives no result; a non-empty list with no matches gives an empty string.
  if (three_star.empty()) return std::nullopt;
  std::string out;
  for (const auto& item : ItemsOf(three_star)) {
    if (!AllDigits(item, 3)) continue;
    // The ending is searched as a substring of the raw two-star text.
    if (two_star.find(LastTwoBytes(item)) != std::string_view::npos) out += item + " ";
  }
  return out;
}

std::string ConversionCountText(std::size_t count) { return BaseCountText(count); }

std::string IntersectionCountText(std::size_t count) {
  return IntToText(static_cast<std::int64_t>(count)) + "注！";
}

}  // namespace lq::twostar
