#pragma once
// The 预测 row of the trend chart: what a plan predicts for the period after the newest draw,
// as digits marked in the cells of the positions its kind judges.
#include <array>
#include <cstdint>
#include <string>

#include "core/draws/draw_list.h"
#include "core/kinds/plan_kind.h"
#include "plans/compute_plan.h"

namespace lq {

enum class TrendMark : std::uint8_t {
  None,
  Predicted,  // the kind's digits (定位, 胆码, 大小, 单双): the next digit should be among them
  Killed,     // 杀码: the next digit should not be among them
};

struct TrendPrediction {
  bool available = false;  // a formula, a period count and draws: the plan has an open round
  // Positions 万..个 the kind judges (bit p = position p, 0 = 万).
  std::uint8_t positions = 0;
  // Per position, the digits marked (bit d = digit d); 0 outside `positions` and for the kinds
  // whose prediction is no digit of a position (跨度, 合尾).
  std::array<std::uint16_t, 5> digits{};
  TrendMark mark = TrendMark::None;
  std::string shown;  // what the plan line shows between its brackets
};

// The open round's prediction of the plan `kind` with `input` over `draws`.
TrendPrediction PredictNextPeriod(const PlanKindInfo& kind, const DrawList& draws, const PlanInput& input);

}  // namespace lq
