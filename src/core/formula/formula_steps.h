#pragma once
// The three steps of the formula evaluator. Each returns the rewritten text, or the empty
// text when the evaluation fails.
#include <string>
#include <string_view>

namespace lq {

// Evaluates every "sin(", "cos(", "tg(" and "ctg(" group (in that order of names), then the
// bracket step over the whole text.
std::string EvaluateTrigFunctions(std::string_view text, bool radians);

// Drops every byte that cannot belong to an expression, evaluates the bracket groups
// innermost first, then the arithmetic step over the whole text.
std::string EvaluateBrackets(std::string_view text);

// The three operator passes: "^"; "*" and "/"; "+" and "-".
std::string EvaluateArithmetic(std::string_view text);

// In-place form of EvaluateArithmetic for the other steps: false when the evaluation fails
// (a division by a right operand of magnitude 1e-7 or less). `text` is then unspecified.
bool RewriteArithmetic(std::string& text);

}  // namespace lq
