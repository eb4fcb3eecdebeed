/*
 * Holds the roll-up menu's eleven folders of item captions and maps a click on one item to the
 * plan page it brings to the front. RollUpFolders hands out the fixed table; PlanMenuTargetOf
 * answers a (folder, item) pair with the outer page of 选择夹_主菜单 plus, optionally, an inner tab's
 * name and page. A folder's index is its place in kFolders, so that order and the switch cases
 * must change together.
 */
#include "ui/main_window/plan_menu.h"

#include <array>

namespace lq::ui {

namespace {

constexpr std::string_view kFirstThree[] = {"前三复式", "前三胆码", "前三杀码", "前三跨度", "前三合尾"};
constexpr std::string_view kMiddleThree[] = {"中三复式", "中三胆码", "中三杀码", "中三跨度", "中三合尾"};
constexpr std::string_view kLastThree[] = {"后三复式", "后三胆码", "后三杀码", "后三跨度", "后三合尾"};
constexpr std::string_view kFirstTwo[] = {"前二复式", "前二胆码", "前二杀码", "前二跨度",
                                          "前二合尾", "前二单双", "前二大小"};
constexpr std::string_view kLastTwo[] = {"后二复式", "后二胆码", "后二杀码", "后二跨度",
                                         "后二合尾", "后二单双", "后二大小"};
constexpr std::string_view kTenThousands[] = {"万位定位", "万位大小", "万位单双"};
constexpr std::string_view kThousands[] = {"千位定位", "千位大小", "千位单双"};
constexpr std::string_view kHundreds[] = {"百位定位", "百位大小", "百位单双"};
constexpr std::string_view kTens[] = {"十位定位", "十位大小", "十位单双"};
constexpr std::string_view kUnits[] = {"个位定位", "个位大小", "个位单双"};
constexpr std::string_view kFiveStar[] = {"五星胆码", "定位综合", "二星综合", "三星综合"};

// Position here is the folder index that RollUpMenu reports and that PlanMenuTargetOf switches on.
constexpr std::array<RollUpFolder, 11> kFolders{{
    {"前三计划", kFirstThree},
    {"中三计划", kMiddleThree},
    {"后三计划", kLastThree},
    {"前二计划", kFirstTwo},
    {"后二计划", kLastTwo},
    {"万位计划", kTenThousands},
    {"千位计划", kThousands},
    {"百位计划", kHundreds},
    {"十位计划", kTens},
    {"个位计划", kUnits},
    {"五星及综合", kFiveStar},
}};

// Both ends are included: In(4, 0, 4) is true.
bool In(int item, int first, int last) { return item >= first && item <= last; }

}  // namespace

std::span<const RollUpFolder> RollUpFolders() { return kFolders; }

std::optional<PlanMenuTarget> PlanMenuTargetOf(int folder, int item) {
  switch (folder) {
    case 0:  // folders 0-3 select their outer page for any item
      if (In(item, 0, 4)) return PlanMenuTarget{0, "选择夹_前三", item};
      return PlanMenuTarget{0, {}};
    case 1:
      if (In(item, 0, 4)) return PlanMenuTarget{1, "选择夹_中三", item};
      return PlanMenuTarget{1, {}};
    case 2:
      if (In(item, 0, 4)) return PlanMenuTarget{2, "选择夹_后三", item};
      return PlanMenuTarget{2, {}};
    case 3:
      if (In(item, 0, 6)) return PlanMenuTarget{3, "选择夹_后二", item};
      return PlanMenuTarget{3, {}};
    case 4:
      // Items 0-3 of this folder go to pages 7-10 of 选择夹_后二, e.g. item 2 to page 9; items 4-6 go
      // to pages 0-2 of 选择夹_后二1.
      if (In(item, 0, 3)) return PlanMenuTarget{3, "选择夹_后二", item + 7};
      if (In(item, 4, 6)) return PlanMenuTarget{4, "选择夹_后二1", item - 4};
      return std::nullopt;
    case 5:
      // Item 0 goes to page 1 of 选择夹_个1, item 2 to page 3.
      if (In(item, 0, 2)) return PlanMenuTarget{7, "选择夹_个1", item + 1};
      return std::nullopt;
    case 6:
      // Items 0 and 1 go to pages 9 and 10 of 选择夹_个; item 2 goes to the other inner tab, 选择夹_个1.
      if (In(item, 0, 1)) return PlanMenuTarget{6, "选择夹_个", item + 9};
      if (item == 2) return PlanMenuTarget{7, "选择夹_个1", 0};
      return std::nullopt;
    case 7:
      // 选择夹_个 holds three pages per position: this folder uses pages 6-8, the next 3-5 and the
      // last 0-2.
      if (In(item, 0, 2)) return PlanMenuTarget{6, "选择夹_个", item + 6};
      return std::nullopt;
    case 8:
      if (In(item, 0, 2)) return PlanMenuTarget{6, "选择夹_个", item + 3};
      return std::nullopt;
    case 9:
      if (In(item, 0, 2)) return PlanMenuTarget{6, "选择夹_个", item};
      return std::nullopt;
    case 10:
      // Each item here has its own target on a different outer page.
      switch (item) {
        case 0:
          return PlanMenuTarget{7, "选择夹_个1", 5};
        case 1:
          return PlanMenuTarget{7, "选择夹_个1", 4};
        case 2:
          return PlanMenuTarget{4, "选择夹_后二1", 3};
        case 3:
          return PlanMenuTarget{2, "选择夹_后三", 5};
        default:
          return std::nullopt;
      }
    // With nullopt, OnPlanMenuItem leaves every page as it is.
    default:
      return std::nullopt;
  }
}

}  // namespace lq::ui
