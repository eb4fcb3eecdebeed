#pragma once
// The 45 plan kinds. Every per-kind family of controls, handlers and computations in the
// program is driven by one row of this table.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lq {

enum class PositionGroup : std::uint8_t {
  Units,
  Tens,
  Hundreds,
  Thousands,
  TenThousands,  // 个位 十位 百位 千位 万位
  LastTwo,
  FirstTwo,  // 后二 前二
  LastThree,
  MiddleThree,
  FirstThree,  // 后三 中三 前三
  FiveStar,    // 五星
};
inline constexpr int kGroupCount = 11;

enum class PlanType : std::uint8_t { Position, BigSmall, OddEven, Banker, Kill, Span, SumTail };

// Which favourites text a kind feeds.
enum class FavouritesText : std::uint8_t { Position = 0, TwoStar = 1, ThreeStar = 2 };
inline constexpr int kFavouritesCount = 3;

struct GroupInfo {
  PositionGroup group;
  std::string_view name;          // "个位" … "五星": the label's default text
  std::string_view label_mirror;  // hidden edit box of MainWindow holding the group label
  int label_record;               // settings record whose field 参数 holds the label (1..11)
};

struct PlanKindInfo {
  int record;                // settings record 1..45
  std::string_view name;     // Chinese kind name: control suffix and searched_plan_kind
  std::string_view kind_id;  // the kind's English name, e.g. "LastTwoSumTail"
  PositionGroup group;
  PlanType type;
  std::array<std::uint8_t, 5> positions;  // judged digit positions 1..5 (万=1, 个=5), in order
  std::uint8_t position_count;            // how many of `positions` are used
  std::string_view kind_word;             // with its one trailing blank, e.g. "定位 "
  FavouritesText favourites;
  std::string_view tab;  // tab control holding the kind's page
  int page_index;        // page of that tab
  std::string_view page_caption;
  int start_period_index;  // 组合框_期数 selection when the window opens
  int start_code_index;    // 组合框_码数 selection when the window opens
};

inline constexpr int kPlanKindCount = 45;

// The 45 kinds in record order (index = record - 1).
std::span<const PlanKindInfo, kPlanKindCount> PlanKinds();
const PlanKindInfo& PlanKindByRecord(int record);
// nullptr when no kind has that Chinese name.
const PlanKindInfo* FindPlanKindByName(std::string_view name);

// The fixed order of RefreshAllPlans / RebuildFavourites: records 1-15, 45, 16-44.
std::span<const int, kPlanKindCount> RecomputeOrder();

const GroupInfo& GroupOf(PositionGroup group);
std::span<const GroupInfo, kGroupCount> Groups();

// Control names of a kind, e.g. ControlName("编辑框_", kind) = "编辑框_个位定位".
std::string ControlName(std::string_view prefix, const PlanKindInfo& kind);

inline constexpr std::string_view kFavouritesBoxes[kFavouritesCount] = {
    "编辑框_定位收藏夹", "编辑框_二星收藏夹", "编辑框_三星收藏夹"};

}  // namespace lq
