#pragma once
// The roll-up menu's folders and items, and which plan page each item brings to the front.
#include <optional>
#include <span>
#include <string_view>

namespace lq::ui {

struct RollUpFolder {
  std::string_view caption;
  std::span<const std::string_view> items;
};

std::span<const RollUpFolder> RollUpFolders();

struct PlanMenuTarget {
  int outer_page;              // page of 选择夹_主菜单
  std::string_view inner_tab;  // empty: only the outer page is selected
  int inner_page = -1;
};

// The page a roll-up item selects; nullopt when the item selects nothing.
std::optional<PlanMenuTarget> PlanMenuTargetOf(int folder, int item);

}  // namespace lq::ui
