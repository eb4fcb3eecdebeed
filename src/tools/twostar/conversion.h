#pragma once
// The conversion window's operations over list texts. The lists they read are split into items
// at every blank and at every line break (CR LF, LF or CR alone).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lq::twostar {

// "<=二星转三星": for each two-digit item, once, the ten numbers 0x .. 9x, each with a blank.
// Items that are not two digits and repeats are skipped.
std::string TwoStarToThreeStar(std::string_view two_star);

// "三星转二星=>": the numbers 00 .. 99 that end an item (its last two bytes), ascending, once.
std::string ThreeStarToTwoStar(std::string_view three_star);

// "开始交集": the three-digit items of the three-star list whose last two digits occur in the
// two-star text, in their order. Nothing at all (no result) when the three-star list is empty.
std::optional<std::string> IntersectThreeStarWithTwoStar(std::string_view three_star,
                                                         std::string_view two_star);

// "大底注数：" N "注！" and N "注！".
std::string ConversionCountText(std::size_t count);
std::string IntersectionCountText(std::size_t count);

}  // namespace lq::twostar
