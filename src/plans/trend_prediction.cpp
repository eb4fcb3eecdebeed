#include "plans/trend_prediction.h"

#include "plans/plan_rules.h"

namespace lq {

TrendPrediction PredictNextPeriod(const PlanKindInfo& kind, const DrawList& draws, const PlanInput& input) {
  TrendPrediction out;
  const PlanOutput plan = ComputePlan(kind, draws, input);
  if (!plan.round_open) return out;
  out.available = true;
  out.shown = plan.open_prediction.shown;
  const bool digit_kind = kind.type != PlanType::Span && kind.type != PlanType::SumTail;
  out.mark = !digit_kind                   ? TrendMark::None
             : kind.type == PlanType::Kill ? TrendMark::Killed
                                           : TrendMark::Predicted;
  for (int i = 0; i < kind.position_count; ++i) {
    const int p = kind.positions[static_cast<std::size_t>(i)] - 1;
    if (p < 0 || p >= 5) continue;
    out.positions = static_cast<std::uint8_t>(out.positions | (1u << p));
    if (!digit_kind) continue;
    // A two-star label kind predicts a label for each of its two positions.
    const bool second = i == 1 && plans::IsLabelType(kind.type);
    out.digits[static_cast<std::size_t>(p)] =
        second ? plan.open_prediction.second_hit : plan.open_prediction.first_hit;
  }
  return out;
}

}  // namespace lq
