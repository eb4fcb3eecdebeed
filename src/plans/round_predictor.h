#pragma once
// Predictions of one walk (one formula, one kind, one code count) over a draw list. The
// formula is prepared once: L, M, N and P put in, the places of A-J noted, so that a round
// whose letter draws are plain digits only fills those places. A round's prediction depends
// only on the digits its letters take, so rounds that read the same digits share one
// evaluation. The formula with every letter is read once (formula::PlainProgram); a round
// replays that reading on its digits and writes no text but the value's.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/draws/draw_list.h"
#include "core/formula/plain_evaluator.h"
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
  // The digit each letter A-J takes in this round (-1 = missing, the letter vanishes); false
  // when a letter of the formula would take anything but a digit.
  bool LetterDigits(int first_row, int (&digits)[10]) const;
  void PredictFromDigits(const int (&digits)[10], RoundPrediction& prediction);

  const PlanKindInfo& kind_;
  std::string_view formula_;
  const DrawList& draws_;
  int code_count_;
  std::vector<int> used_letters_;                   // 0 = A … 9 = J, each once
  std::string prepared_;                            // the formula with L M N P replaced
  std::vector<std::pair<std::size_t, int>> slots_;  // (place in prepared_, letter)
  std::string filled_;                              // the formula of a round with a letter missing
  std::string all_filled_;         // prepared_ with the digits of the last round that had every letter
  formula::PlainProgram program_;  // the reading of a round with every letter
  std::string value_;              // the value text of the last evaluation left to the rewriting
  std::unordered_map<std::uint64_t, RoundPrediction> cache_;
  RoundPrediction uncached_;
};

}  // namespace lq
