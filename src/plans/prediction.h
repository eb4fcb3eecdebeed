#pragma once
// One round's prediction: the formula letters filled from the two draws before the round, the
// formula's value turned into the digit order, and the kind's set or labels made from it.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/draws/draw_list.h"
#include "core/kinds/plan_kind.h"

namespace lq {

struct RoundPrediction {
  std::string digit_order;        // the value's digits first, then the digits it lacks
  std::string prediction_digits;  // the first `code_count` characters of `digit_order`
  std::string shown;              // what a plan line shows between its brackets
  std::string label;              // the predicted label (one, or two for the two-star label kinds)
  // Digits a judged digit must be among (bit k = digit k): those of `prediction_digits` for the
  // set kinds, the digits of label 1 for the label kinds; `second_hit` is label 2's (two-star
  // label kinds), else equal to `first_hit`.
  std::uint16_t first_hit = 0;
  std::uint16_t second_hit = 0;
};

// The formula with A-E taken from characters 1-5 of `letter_draw`, F-J from `older_letter_draw`,
// then L "314", M "168", N "258", P "*"; one replacement after another, every occurrence, case
// sensitive. A letter whose character is missing disappears.
std::string ReplaceFormulaLetters(std::string_view formula, std::string_view letter_draw,
                                  std::string_view older_letter_draw);

// The value's characters without "." and "-", then "0123456789", each once in order of first
// appearance.
std::string MakeDigitOrder(std::string_view value);

// The kind's prediction from a value text of the evaluator and the code count (0 = none).
RoundPrediction PredictFromValue(const PlanKindInfo& kind, std::string_view value, int code_count);
// The same into an existing prediction, every member written (its texts' room is reused).
void FillPrediction(const PlanKindInfo& kind, std::string_view value, int code_count,
                    RoundPrediction& prediction);

// The prediction of the round whose first period lies in `first_row` (0 = newest; any integer):
// letters from rows first_row + 1 and first_row + 2, evaluated in radians.
RoundPrediction PredictRound(const PlanKindInfo& kind, std::string_view formula, const DrawList& draws,
                             int first_row, int code_count);

}  // namespace lq
