#pragma once
// The formula evaluator: a formula whose letters are already replaced by digits becomes
// its value text.
#include <string>
#include <string_view>

namespace lq {

// Evaluates `formula` by rewriting its text piece by piece (functions, bracket groups, then
// "^", "*" "/", "+" "-") and returns the text that is left: digits, "." and a leading "-"
// ("\" bytes too when the formula holds a "\"). Returns the empty text when the evaluation
// fails. With `radians` false the arguments of sin( cos( tg( ctg( are degrees.
// Plain formulas are worked out on numbers in one reading (plain_evaluator.h), the rest by the
// rewriting steps; both give the same text. Safe to call from any thread; a per-thread memo of
// short group values (step_memo.h) changes no result.
std::string EvaluateFormula(std::string_view formula, bool radians);

// The same into `value`, whose room is reused; false (and `value` empty) when it fails.
// `value` must not hold the formula's text.
bool EvaluateFormula(std::string_view formula, bool radians, std::string& value);

}  // namespace lq
