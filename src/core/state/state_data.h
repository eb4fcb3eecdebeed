#pragma once
// The data every job and window shares while the program runs. Plain values only; the
// AppState object guards them and tells the windows what changed.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/draws/draw_list.h"
#include "core/kinds/plan_kind.h"
#include "core/state/group_send_data.h"

namespace lq {

// Items of the three combo boxes of a kind.
inline constexpr int kPeriodItemCount = 20;  // "1".."20"
inline constexpr int kCodeItemCount = 9;     // "1".."9"
inline constexpr std::array<std::string_view, 10> kAccuracyItems = {"10", "20", "30", "40", "50",
                                                                    "60", "70", "80", "90", "95"};

// One plan kind's working settings: what its combo boxes and favourites box show. The
// indexes are selection indexes as stored in the settings record; the combo boxes show an
// index past their last item as the last item and an index below 0 as no item, and the
// counts below read them the same way (the number of the shown text, 0 for none).
struct PlanSettings {
  int period_index = 2;         // 期数 selection index (count - 1)
  int code_index = 0;           // 码数 selection index (count - 1)
  std::string applied_formula;  // AppliedFormula; empty computes nothing
  int accuracy_index = 9;       // 正确率_<kind> selection index; never stored
  bool favourite = false;       // 选择框_搜藏夹 ticked

  static int ShownIndex(int index, int item_count) {
    return index < 0 ? -1 : std::min(index, item_count - 1);
  }
  int PeriodCount() const { return ShownIndex(period_index, kPeriodItemCount) + 1; }
  int CodeCount() const { return ShownIndex(code_index, kCodeItemCount) + 1; }
  // The threshold in per cent: the number of the shown item, 0 when none is shown.
  int AccuracyPercent() const {
    const int shown = ShownIndex(accuracy_index, static_cast<int>(kAccuracyItems.size()));
    if (shown < 0) return 0;
    int value = 0;
    for (char c : kAccuracyItems[static_cast<std::size_t>(shown)]) value = value * 10 + (c - '0');
    return value;
  }
};

// The run-time mirrors of the general settings (hidden edit boxes of the main window).
struct SettingsMirrors {
  std::string in_progress = "进行中...";  // 编辑框_进行中
  std::string hit = "中了√";              // 编辑框_中
  std::string miss = "挂了×";             // 编辑框_挂
  std::string left_bracket;               // 编辑框_左括号
  std::string right_bracket;              // 编辑框_右括号
  std::string formula_count = "500";      // 编辑框_公式数
  std::string send_count = "5";           // 编辑框_群发数量
  // Group labels by PositionGroup (编辑框_个位参数 … 编辑框_五星参数); 五星 starts empty.
  std::array<std::string, kGroupCount> group_labels = StartingGroupLabels();

  static std::array<std::string, kGroupCount> StartingGroupLabels();
  const std::string& GroupLabel(PositionGroup group) const {
    return group_labels[static_cast<std::size_t>(group)];
  }

  // The mirror shown by the edit box with that object name; nullptr for any other name.
  std::string* ByControlName(std::string_view control_name);
  const std::string* ByControlName(std::string_view control_name) const;
  // Object names of every mirror edit box, in a fixed order.
  static std::span<const std::string_view> ControlNames();
};

// The formula-search globals.
struct SearchGlobals {
  std::string searched_plan_kind;  // Chinese kind name of the last search
  int stop_flag = 0;               // SearchStopFlag
  std::string result;              // one line per formula, "\r\n"-ended
};

struct StateData {
  DrawList draws;                // DrawList, row 0 newest
  std::string start_period;      // StartPeriod (始期)
  std::string last_seen_period;  // LastSeenPeriod

  std::array<PlanSettings, kPlanKindCount> plans = StartingPlanSettings();  // index = record - 1
  std::array<std::string, kPlanKindCount> plan_texts;  // text of 编辑框_<kind>, index = record - 1
  SettingsMirrors mirrors;

  // The favourites texts being built by the plan computations (定位, 二星, 三星) and the texts
  // the three favourites boxes show (also what the group send pastes).
  std::array<std::string, kFavouritesCount> favourites_texts;
  std::array<std::string, kFavouritesCount> favourites_shown;

  SearchGlobals search;
  ChatHandleList chat_handles;   // ChatHandleList
  ChatTitles chat_titles;        // each listed chat's title as listed
  std::string last_send_report;  // the last send's line and skipped chats
  GroupSendFlags send_flags;     // the six send flags, `auto_send` among them
  std::string suffix_text;       // 编辑框1's advert, taken when 选择框_后缀提示 is ticked

  // What the draw group and the status bar show.
  std::string lottery_text = "重庆时时彩";  // 组合框_开奖
  bool announce_draws = true;               // 选择框_报号 "语音" ticked
  int update_timer_ms = 0;                  // 时钟_更新 period, 0 = stopped
  std::string status_period;                // the status bar's period label
  std::string status_number;                // the status bar's number label

  static std::array<PlanSettings, kPlanKindCount> StartingPlanSettings();

  PlanSettings& Plan(int record) { return plans.at(static_cast<std::size_t>(record - 1)); }
  const PlanSettings& Plan(int record) const { return plans.at(static_cast<std::size_t>(record - 1)); }
  std::string& PlanText(int record) { return plan_texts.at(static_cast<std::size_t>(record - 1)); }
  const std::string& PlanText(int record) const {
    return plan_texts.at(static_cast<std::size_t>(record - 1));
  }
  std::string& FavouritesTextOf(FavouritesText which) {
    return favourites_texts[static_cast<std::size_t>(which)];
  }
  std::string& FavouritesShownOf(FavouritesText which) {
    return favourites_shown[static_cast<std::size_t>(which)];
  }
};

}  // namespace lq
