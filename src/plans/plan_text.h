#pragma once
// The lines of a plan box and the favourites block a ticked plan adds.
#include <string>
#include <string_view>

#include "core/kinds/plan_kind.h"

namespace lq {

// The words of the plan lines (settings 进行, 中, 挂, 左括号, 右括号). The defaults are the
// texts the main window holds before the settings are first loaded.
struct PlanTextWords {
  std::string in_progress = "进行中...";
  std::string hit = "中了√";
  std::string miss = "挂了×";
  std::string left_bracket;
  std::string right_bracket;
};

// The last period number of a round: "00" + (first + period_count - 1), last three characters.
std::string LastPeriodNumber(std::string_view first_number, int period_count);
// The first period number of the round after one decided in `deciding_period`: the whole period
// as a number plus 1, last three characters (no wrap at the end of a day).
std::string NextFirstPeriodNumber(std::string_view deciding_period);

// first-last "期:" label kind-word bracket prediction bracket.
std::string FormatRoundHeader(const PlanKindInfo& kind, std::string_view first_number, int period_count,
                              std::string_view shown_prediction, std::string_view group_label,
                              const PlanTextWords& words);

// header " 第[" d "]期" in-progress word; no line end.
std::string FormatInProgressLine(std::string_view header, int d, std::string_view in_progress_word);

// header " " period(last three) "期:" number ["(" judged ")"] " 第[" d "]期" hit/miss word "\r\n".
// The bracketed part is left out for 五星定位.
std::string FormatFinishedLine(const PlanKindInfo& kind, std::string_view header, std::string_view period,
                               std::string_view number, std::string_view judged_text, int d, bool hit,
                               const PlanTextWords& words);

// The block a ticked plan adds to its favourites text: the last N lines of the box (N the
// integer of the 群发数量 text; all lines when fewer, none when N <= 0), each with "\r\n", then
// one more "\r\n".
std::string FavouritesBlock(std::string_view box_text, std::string_view group_send_count_text);

// Appends the block to `favourites_text` when the kind's favourites box is ticked.
void AppendFavouritesLines(std::string& favourites_text, bool ticked, std::string_view box_text,
                           std::string_view group_send_count_text);

}  // namespace lq
