#pragma once
// The evaluator's quick evaluation: the formula is read once, left to right, and every operation is
// done on numbers, each value rounded to exactly what writing it and reading it back gives.
//
// That gives the very value text of the rewriting steps as long as every text those steps
// would meet is a plain one: digit runs without a leading zero, a "-" sign at most once in
// front of an operand, bracket groups and flat function groups next to operators only, and
// every value written without an exponent. Whatever leaves that ground (other bytes, a "+"
// sign, 3+05, 2(3), "\", an exponent or non-finite value, two signs meeting, an unclosed
// bracket) is answered Unsupported, and the caller rewrites the text instead.
//
// The reading is plain_evaluator.cpp, the rows it folds plain_row.h, the functions and powers
// plain_functions.h, the rounding of each operation round_as_written.h and the writing of the
// value's digits plain_digits.h.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lq::formula {

enum class PlainOutcome : std::uint8_t {
  Value,        // `value` is set; its written form is the value text
  Failed,       // the evaluation fails (a divisor near zero, a function value not finite)
  Unsupported,  // the text leaves the plain ground: rewrite it
};

// Evaluates `formula` (radians or degrees as EvaluateFormula does).
PlainOutcome EvaluatePlain(std::string_view formula, bool radians, double& value);

// The same with the value's text written into `out` (kRealTextCapacity bytes, number_text.h)
// and its length into `length`: the text EvaluateFormula gives.
PlainOutcome EvaluatePlainText(std::string_view formula, bool radians, char* out, std::size_t& length);

}  // namespace lq::formula
