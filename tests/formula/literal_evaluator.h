#pragma once
// A slow, literal evaluator for the tests: every rule applied to the text exactly as worded,
// positions and all, with printf for number texts and strtod for reading. The real evaluator
// must give the same value text for every formula.
#include <string>
#include <string_view>

namespace lq::literal {

std::string Evaluate(std::string_view formula, bool radians);

// "%.13g" by printf, with at least three exponent digits and the non-finite texts.
std::string Write(double value);

}  // namespace lq::literal
