#pragma once
// Predictions of one walk (one formula, one kind, one code count) over a draw list. A round's
// prediction depends only on the characters that the formula's letters take from its two
// letter draws, so rounds whose letters read the same digits share one evaluation.
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/draws/draw_list.h"
#include "plans/plan_kind.h"
#include "plans/prediction.h"

namespace lq {

class RoundPredictor {
 public:
  RoundPredictor(const PlanKindInfo& kind, std::string_view formula, const DrawList& draws, int code_count);

  // The same prediction as PredictRound(kind, formula, draws, first_row, code_count). The
  // reference holds until the next call.
  const RoundPrediction& Predict(int first_row);

 private:
  // The digits the used letters take, in base 11 (10 = missing); false when a letter takes
  // anything but a digit, or when the formula uses too many letters for rounds to repeat
  // (such rounds are evaluated every time).
  bool LetterKey(int first_row, std::uint64_t& key) const;

  const PlanKindInfo& kind_;
  std::string_view formula_;
  const DrawList& draws_;
  int code_count_;
  std::vector<int> used_letters_;  // 0 = A … 9 = J, each once
  std::unordered_map<std::uint64_t, RoundPrediction> cache_;
  RoundPrediction uncached_;
};

}  // namespace lq
