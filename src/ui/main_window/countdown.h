#pragma once
// The countdown to the next draw shown in the status bar, from the newest period and the
// local time of day.
#include <string>
#include <string_view>

namespace lq::ui {

struct CountdownTexts {
  std::string label;      // 状态条1_7: "第" next period "期 剩余 "
  std::string time_left;  // 状态条1_8: "mm:ss"
};

// `row0_period` is the period in row 0 of the draw list ("" when the list is empty).
CountdownTexts ComputeCountdown(std::string_view row0_period, int hour, int minute, int second);

}  // namespace lq::ui
