#pragma once
// The list operations of the "号码交集" page and the prize check. A and B are normalised
// three-star lists (or empty); results are lists with a blank after every number.
#include <string>
#include <string_view>

namespace lq::threestar {

struct SetResult {
  std::string list;
  std::string count_text;  // "交集后剩余:" N "注！"
};

// The numbers of A that are in B, in A's order.
SetResult ThreeStarIntersectAB(std::string_view a, std::string_view b);
// A without the numbers of B (an empty B leaves A; an empty A gives the empty list).
SetResult ThreeStarRemoveBFromA(std::string_view a, std::string_view b);
// B without the numbers of A.
SetResult ThreeStarRemoveAFromB(std::string_view a, std::string_view b);
// The numbers of A or B, ascending, once each.
SetResult ThreeStarMergeAB(std::string_view a, std::string_view b);

enum class PrizeCheck {
  NeedNumber,  // "请先输入3位开奖号"
  Hit,         // "恭喜你，中大奖了!"
  Miss,        // "很遗憾，未找到开奖号码!"
};

// Whether the drawn number (exactly three ASCII digits) is one of the result's numbers.
PrizeCheck CheckPrizeNumber(std::string_view drawn, std::string_view result);

}  // namespace lq::threestar
