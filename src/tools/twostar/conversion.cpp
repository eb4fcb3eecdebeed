#include "tools/twostar/conversion.h"

#include <bitset>

#include "core/text/number_text.h"
#include "tools/twostar/normalisers.h"
#include "tools/twostar/number_list.h"

namespace lq::twostar {

namespace {

bool AllDigits(std::string_view item, std::size_t length) {
  if (item.size() != length) return false;
  for (char c : item)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string_view LastTwoBytes(std::string_view item) {
  return item.size() <= 2 ? item : item.substr(item.size() - 2);
}

}  // namespace

std::string TwoStarToThreeStar(std::string_view two_star) {
  std::string out;
  std::bitset<100> seen;
  for (const auto& item : SplitItems(two_star)) {
    if (!AllDigits(item, 2)) continue;
    const std::size_t index = static_cast<std::size_t>((item[0] - '0') * 10 + (item[1] - '0'));
    if (seen.test(index)) continue;
    seen.set(index);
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
  for (const auto& item : SplitItems(three_star)) {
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
  if (three_star.empty()) return std::nullopt;
  std::string out;
  for (const auto& item : SplitItems(three_star)) {
    if (!AllDigits(item, 3)) continue;
    if (two_star.find(LastTwoBytes(item)) != std::string_view::npos) out += item + " ";
  }
  return out;
}

std::string ConversionCountText(std::size_t count) { return BaseCountText(count); }

std::string IntersectionCountText(std::size_t count) {
  return IntToText(static_cast<std::int64_t>(count)) + "注！";
}

}  // namespace lq::twostar
