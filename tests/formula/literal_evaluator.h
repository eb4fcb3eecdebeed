#pragma once
// A slow, plain evaluator for the tests: every rule applied to the text in place, one byte
// position at a time, with printf for number texts and strtod for reading. The real
// evaluator must give the same value text for every formula.
#include <string>
#include <string_view>

namespace lq::literal {

std::string Evaluate(std::string_view formula, bool radians);

// "%.13g" by printf, with at least three exponent digits and the non-finite texts.
std::string Write(double value);

}  // namespace lq::literal
