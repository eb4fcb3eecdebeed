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

// EvaluateFormula by the rewriting steps alone, every formula rewritten as text: the way that
// EvaluateFormula takes for what its quick evaluation leaves over, and the reference it is held to.
// `value` must not hold the formula's text.
std::string EvaluateFormulaByRewriting(std::string_view formula, bool radians);
bool EvaluateFormulaByRewriting(std::string_view formula, bool radians, std::string& value);

// The forms the steps use among themselves: the result goes into `out` (or `text`), and false
// means the evaluation failed. They reuse per-thread buffers and must not be re-entered.
bool RewriteArithmetic(std::string& text);
bool RewriteBrackets(std::string_view text, std::string& out);

}  // namespace lq
