#include "core/kinds/plan_kind.h"

#include <string>

namespace lq {

namespace {

using G = PositionGroup;
using T = PlanType;
using F = FavouritesText;

// clang-format off
constexpr std::array<PlanKindInfo, kPlanKindCount> kKinds{{
    {1, "个位定位", "UnitsPosition", G::Units, T::Position, {5, 0, 0, 0, 0}, 1, "定位 ", F::Position, "选择夹_个", 0, "个位", 2, 4},
    {2, "个位大小", "UnitsBigSmall", G::Units, T::BigSmall, {5, 0, 0, 0, 0}, 1, "大小 ", F::Position, "选择夹_个", 1, "个小", 2, 0},
    {3, "个位单双", "UnitsOddEven", G::Units, T::OddEven, {5, 0, 0, 0, 0}, 1, "单双 ", F::Position, "选择夹_个", 2, "个双", 2, 0},
    {4, "十位定位", "TensPosition", G::Tens, T::Position, {4, 0, 0, 0, 0}, 1, "定位 ", F::Position, "选择夹_个", 3, "十位", 2, 4},
    {5, "十位大小", "TensBigSmall", G::Tens, T::BigSmall, {4, 0, 0, 0, 0}, 1, "大小 ", F::Position, "选择夹_个", 4, "十小", 2, 0},
    {6, "十位单双", "TensOddEven", G::Tens, T::OddEven, {4, 0, 0, 0, 0}, 1, "单双 ", F::Position, "选择夹_个", 5, "十双", 2, 0},
    {7, "百位定位", "HundredsPosition", G::Hundreds, T::Position, {3, 0, 0, 0, 0}, 1, "定位 ", F::Position, "选择夹_个", 6, "百位", 2, 4},
    {8, "百位大小", "HundredsBigSmall", G::Hundreds, T::BigSmall, {3, 0, 0, 0, 0}, 1, "大小 ", F::Position, "选择夹_个", 7, "百小", 2, 0},
    {9, "百位单双", "HundredsOddEven", G::Hundreds, T::OddEven, {3, 0, 0, 0, 0}, 1, "单双 ", F::Position, "选择夹_个", 8, "百双", 2, 0},
    {10, "千位定位", "ThousandsPosition", G::Thousands, T::Position, {2, 0, 0, 0, 0}, 1, "定位 ", F::Position, "选择夹_个", 9, "千个", 2, 4},
    {11, "千位大小", "ThousandsBigSmall", G::Thousands, T::BigSmall, {2, 0, 0, 0, 0}, 1, "大小 ", F::Position, "选择夹_个", 10, "千小", 2, 0},
    {12, "千位单双", "ThousandsOddEven", G::Thousands, T::OddEven, {2, 0, 0, 0, 0}, 1, "单双 ", F::Position, "选择夹_个1", 0, "千双", 2, 0},
    {13, "万位定位", "TenThousandsPosition", G::TenThousands, T::Position, {1, 0, 0, 0, 0}, 1, "定位 ", F::Position, "选择夹_个1", 1, "万位", 2, 4},
    {14, "万位大小", "TenThousandsBigSmall", G::TenThousands, T::BigSmall, {1, 0, 0, 0, 0}, 1, "大小 ", F::Position, "选择夹_个1", 2, "万小", 2, 0},
    {15, "万位单双", "TenThousandsOddEven", G::TenThousands, T::OddEven, {1, 0, 0, 0, 0}, 1, "单双 ", F::Position, "选择夹_个1", 3, "万双", 2, 0},
    {16, "后二定位", "LastTwoPosition", G::LastTwo, T::Position, {4, 5, 0, 0, 0}, 2, "定位 ", F::TwoStar, "选择夹_后二", 7, "定位", 2, 6},
    {17, "后二胆码", "LastTwoBanker", G::LastTwo, T::Banker, {4, 5, 0, 0, 0}, 2, "胆码 ", F::TwoStar, "选择夹_后二", 8, "胆码", 2, 2},
    {18, "后二杀码", "LastTwoKill", G::LastTwo, T::Kill, {4, 5, 0, 0, 0}, 2, "杀码 ", F::TwoStar, "选择夹_后二", 9, "杀码", 2, 1},
    {19, "后二跨度", "LastTwoSpan", G::LastTwo, T::Span, {4, 5, 0, 0, 0}, 2, "跨度 ", F::TwoStar, "选择夹_后二", 10, "跨度", 2, 1},
    {20, "后二合尾", "LastTwoSumTail", G::LastTwo, T::SumTail, {4, 5, 0, 0, 0}, 2, "合尾 ", F::TwoStar, "选择夹_后二1", 0, "合尾", 2, 1},
    {21, "后二单双", "LastTwoOddEven", G::LastTwo, T::OddEven, {4, 5, 0, 0, 0}, 2, "单双 ", F::TwoStar, "选择夹_后二1", 1, "单双", 2, 1},
    {22, "后二大小", "LastTwoBigSmall", G::LastTwo, T::BigSmall, {4, 5, 0, 0, 0}, 2, "大小 ", F::TwoStar, "选择夹_后二1", 2, "大小", 2, 1},
    {23, "前二定位", "FirstTwoPosition", G::FirstTwo, T::Position, {1, 2, 0, 0, 0}, 2, "定位 ", F::TwoStar, "选择夹_后二", 0, "定位", 2, 6},
    {24, "前二胆码", "FirstTwoBanker", G::FirstTwo, T::Banker, {1, 2, 0, 0, 0}, 2, "胆码 ", F::TwoStar, "选择夹_后二", 1, "胆码", 2, 6},
    {25, "前二杀码", "FirstTwoKill", G::FirstTwo, T::Kill, {1, 2, 0, 0, 0}, 2, "杀码 ", F::TwoStar, "选择夹_后二", 2, "杀码", 2, 6},
    {26, "前二跨度", "FirstTwoSpan", G::FirstTwo, T::Span, {1, 2, 0, 0, 0}, 2, "跨度 ", F::TwoStar, "选择夹_后二", 3, "跨度", 2, 6},
    {27, "前二合尾", "FirstTwoSumTail", G::FirstTwo, T::SumTail, {1, 2, 0, 0, 0}, 2, "合尾 ", F::TwoStar, "选择夹_后二", 4, "合尾", 2, 6},
    {28, "前二单双", "FirstTwoOddEven", G::FirstTwo, T::OddEven, {1, 2, 0, 0, 0}, 2, "单双 ", F::TwoStar, "选择夹_后二", 5, "单双", 2, 1},
    {29, "前二大小", "FirstTwoBigSmall", G::FirstTwo, T::BigSmall, {1, 2, 0, 0, 0}, 2, "大小 ", F::TwoStar, "选择夹_后二", 6, "大小", 2, 1},
    {30, "后三定位", "LastThreePosition", G::LastThree, T::Position, {3, 4, 5, 0, 0}, 3, "定位 ", F::ThreeStar, "选择夹_后三", 0, "定位", 2, 7},
    {31, "后三胆码", "LastThreeBanker", G::LastThree, T::Banker, {3, 4, 5, 0, 0}, 3, "胆码 ", F::ThreeStar, "选择夹_后三", 1, "胆码", 2, 2},
    {32, "后三杀码", "LastThreeKill", G::LastThree, T::Kill, {3, 4, 5, 0, 0}, 3, "杀码 ", F::ThreeStar, "选择夹_后三", 2, "杀码", 2, 0},
    {33, "后三跨度", "LastThreeSpan", G::LastThree, T::Span, {3, 4, 5, 0, 0}, 3, "跨度 ", F::ThreeStar, "选择夹_后三", 3, "跨度", 2, 0},
    {34, "后三合尾", "LastThreeSumTail", G::LastThree, T::SumTail, {3, 4, 5, 0, 0}, 3, "合尾 ", F::ThreeStar, "选择夹_后三", 4, "合尾", 2, 7},
    {35, "中三定位", "MiddleThreePosition", G::MiddleThree, T::Position, {2, 3, 4, 0, 0}, 3, "定位 ", F::ThreeStar, "选择夹_中三", 0, "定位", 2, 7},
    {36, "中三胆码", "MiddleThreeBanker", G::MiddleThree, T::Banker, {2, 3, 4, 0, 0}, 3, "胆码 ", F::ThreeStar, "选择夹_中三", 1, "胆码", 2, 7},
    {37, "中三杀码", "MiddleThreeKill", G::MiddleThree, T::Kill, {2, 3, 4, 0, 0}, 3, "杀码 ", F::ThreeStar, "选择夹_中三", 2, "杀码", 2, 7},
    {38, "中三跨度", "MiddleThreeSpan", G::MiddleThree, T::Span, {2, 3, 4, 0, 0}, 3, "跨度 ", F::ThreeStar, "选择夹_中三", 3, "跨度", 2, 7},
    {39, "中三合尾", "MiddleThreeSumTail", G::MiddleThree, T::SumTail, {2, 3, 4, 0, 0}, 3, "合尾 ", F::ThreeStar, "选择夹_中三", 4, "合尾", 2, 7},
    {40, "前三定位", "FirstThreePosition", G::FirstThree, T::Position, {1, 2, 3, 0, 0}, 3, "定位 ", F::ThreeStar, "选择夹_前三", 0, "前式", 2, 7},
    {41, "前三胆码", "FirstThreeBanker", G::FirstThree, T::Banker, {1, 2, 3, 0, 0}, 3, "胆码 ", F::ThreeStar, "选择夹_前三", 1, "前胆", 2, 7},
    {42, "前三杀码", "FirstThreeKill", G::FirstThree, T::Kill, {1, 2, 3, 0, 0}, 3, "杀码 ", F::ThreeStar, "选择夹_前三", 2, "前杀", 2, 7},
    {43, "前三跨度", "FirstThreeSpan", G::FirstThree, T::Span, {1, 2, 3, 0, 0}, 3, "跨度 ", F::ThreeStar, "选择夹_前三", 3, "前跨", 2, 7},
    {44, "前三合尾", "FirstThreeSumTail", G::FirstThree, T::SumTail, {1, 2, 3, 0, 0}, 3, "合尾 ", F::ThreeStar, "选择夹_前三", 4, "前合", 2, 7},
    {45, "五星定位", "FiveStarPosition", G::FiveStar, T::Position, {1, 2, 3, 4, 5}, 5, "定位 ", F::Position, "选择夹_个1", 5, "五星", 2, 4},
}};
// clang-format on

constexpr std::array<GroupInfo, kGroupCount> kGroups{{
    {G::Units, "个位", "编辑框_个位参数", 1},
    {G::Tens, "十位", "编辑框_十位参数", 2},
    {G::Hundreds, "百位", "编辑框_百位参数", 3},
    {G::Thousands, "千位", "编辑框_千位参数", 4},
    {G::TenThousands, "万位", "编辑框_万位参数", 5},
    {G::LastTwo, "后二", "编辑框_后二参数", 6},
    {G::FirstTwo, "前二", "编辑框_前二参数", 7},
    {G::LastThree, "后三", "编辑框_后三参数", 8},
    {G::MiddleThree, "中三", "编辑框_中三参数", 9},
    {G::FirstThree, "前三", "编辑框_前三参数", 10},
    {G::FiveStar, "五星", "编辑框_五星参数", 11},
}};

constexpr std::array<int, kPlanKindCount> kRecomputeOrder{
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 45, 16, 17, 18, 19, 20, 21, 22,
    23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44};

}  // namespace

std::span<const PlanKindInfo, kPlanKindCount> PlanKinds() { return kKinds; }

const PlanKindInfo& PlanKindByRecord(int record) { return kKinds.at(static_cast<std::size_t>(record - 1)); }

const PlanKindInfo* FindPlanKindByName(std::string_view name) {
  for (const auto& kind : kKinds)
    if (kind.name == name) return &kind;
  return nullptr;
}

std::span<const int, kPlanKindCount> RecomputeOrder() { return kRecomputeOrder; }

const GroupInfo& GroupOf(PositionGroup group) { return kGroups[static_cast<std::size_t>(group)]; }

std::span<const GroupInfo, kGroupCount> Groups() { return kGroups; }

std::string ControlName(std::string_view prefix, const PlanKindInfo& kind) {
  std::string out(prefix);
  out += kind.name;
  return out;
}

}  // namespace lq
