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
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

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

// One step of a formula's reading (PlainProgram).
struct PlainEvent {
  enum class Kind : std::uint8_t { Number, Sign, Operator, Open, Close };
  Kind kind;
  std::uint8_t detail;     // the operator, or the group that opens
  std::uint32_t position;  // in the text
  std::uint32_t length;    // of a number
};

// A formula's reading kept for texts of the same shape: the same bytes, only other digits in
// the same places (a formula whose letters take one digit each, round after round). Replaying
// it gives what EvaluatePlain gives for such a text, without looking at its bytes again.
class PlainProgram {
 public:
  PlainProgram() = default;
  PlainProgram(std::string_view text, bool radians);

  // False when texts of this shape are never read in one go (EvaluatePlain would find the
  // text unsupported for any digits, or need the function step on the text).
  bool Ready() const { return ready_; }

  // EvaluatePlain of `text`, which differs from the text read only in its digits.
  PlainOutcome Evaluate(std::string_view text, double& value) const;

  // The same with the value's text (as EvaluatePlainText).
  PlainOutcome EvaluateText(std::string_view text, char* out, std::size_t& length) const;

 private:
  std::vector<PlainEvent> events_;
  bool radians_ = true;
  bool ready_ = false;
};

// `value` written in the "%.13g" form into `out` (kRealTextCapacity bytes) as WriteReal writes
// it, when that is a plain decimal found quickly; 0 (nothing written that counts) otherwise.
std::size_t WritePlainValue(double value, char* out);

// The number that writing `value` in the "%.13g" form and reading it back gives; false when
// that text is not a plain decimal (an exponent text, a non-finite text).
bool RoundAsWritten(double value, double& read_back);

// The same worked out on the exact binary value every time (RoundAsWritten takes this way
// only where one double product leaves the rounding in doubt).
bool RoundAsWrittenExactly(double value, double& read_back);

}  // namespace lq::formula
