#pragma once
// Predictions of one walk (one formula, one kind, one code count) over a draw list. The
// formula is prepared once: L, M, N and P put in, the places of A-J noted, so that a round
// whose letter draws are plain digits only fills those places. A round's prediction depends
// only on the digits its letters take, so rounds that read the same digits share one
// evaluation.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/draws/draw_list.h"
#include "core/kinds/plan_kind.h"
#include "plans/prediction.h"

namespace lq {

// The digits at places 1-5 of every draw number of a list, made once for the many walks of a
// search: per row a digit, kMissing past the end of the number, or kOther (a byte that is no
// digit, or a number holding other than ASCII).
class DrawDigits {
 public:
  static constexpr std::int8_t kMissing = -1;
  static constexpr std::int8_t kOther = -2;

  explicit DrawDigits(const DrawList& draws);

  // Rows 0 to the row count (that row reads as empty).
  int RowCount() const { return static_cast<int>(rows_.size()) - 1; }
  const std::int8_t* Row(int row) const { return rows_[static_cast<std::size_t>(row)].data(); }

 private:
  std::vector<std::array<std::int8_t, 5>> rows_;
};

class RoundPredictor {
 public:
  // `digits`, when given, is DrawDigits(draws) and outlives the predictor.
  RoundPredictor(const PlanKindInfo& kind, std::string_view formula, const DrawList& draws, int code_count,
                 const DrawDigits* digits = nullptr);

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
  const DrawDigits* draw_digits_;
  int code_count_;
  std::vector<int> used_letters_;                   // 0 = A … 9 = J, each once
  std::string prepared_;                            // the formula with L M N P replaced
  std::vector<std::pair<std::size_t, int>> slots_;  // (place in prepared_, letter)
  std::string filled_;                              // the formula of a round with a letter missing
  std::string all_filled_;  // prepared_ with the digits of the last round that had every letter
  std::string value_;       // the value text of the last evaluation
  std::unordered_map<std::uint64_t, RoundPrediction> cache_;
  RoundPrediction uncached_;
};

}  // namespace lq
