#pragma once
// The built-in formula library compiled to C++ (compiled_formulas.cpp, written at build time by
// tools/formula_library/compile_formulas.py): one function per formula over the letters' digits,
// giving the value the evaluator gives for the formula with those letters, as straight-line
// code on doubles with each operation's value rounded as the program writes it. The floor the
// evaluator's benchmarks are held against.
#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/formula/round_as_written.h"

// compiled_plain.cpp compiles the same functions once more with plain arithmetic (no value
// rounded as written), in a namespace of their own: the floor of plain compiled C++.
#ifndef LQ_COMPILED_NAMESPACE
#define LQ_COMPILED_NAMESPACE compiled
#endif

namespace lq::bench::LQ_COMPILED_NAMESPACE {

enum class Outcome : unsigned char {
  Value,        // `value` is set: its text (WriteReal) is the evaluator's
  Failed,       // the evaluation fails (a divisor near zero, a function value not finite)
  Unsupported,  // two signs would meet, or a value is written with an exponent: evaluate the text
};

enum class Group : unsigned char { Sine, Cosine, Tangent, Cotangent };

// A value of the formula; `whole` marks integers (sums, differences and products of two stay
// exact below 10^13).
struct V {
  double value;
  bool whole;
};

// The value as written: an exact integer needs only the size check.
[[gnu::always_inline]] inline bool Written(double v, bool whole, double& written) {
#ifdef LQ_COMPILED_PLAIN
  static_cast<void>(whole);
  written = v;
  return true;
#endif
  if (whole) {
    written = v;
    return std::fabs(v) < 1e13;
  }
  return formula::RoundAsWritten(v, written);
}

// left op right for "^", "*" and "/", into `left`. Behind a "-" of its row (not `first`) the
// operation takes the left value's magnitude and the sign stays in front of its value.
template <char Op, bool First>
[[gnu::always_inline]] inline Outcome Fold(V& left, const V& right) {
  const double l = First ? left.value : std::fabs(left.value);
  double v;
  if constexpr (Op == '^') {
    v = std::pow(l, right.value);
  } else if constexpr (Op == '*') {
    v = l * right.value;
  } else {
    if (std::fabs(right.value) <= 1e-7) return Outcome::Failed;
    v = std::fabs(l) <= 1e-7 ? 0.0 : l / right.value;
  }
  const bool whole = Op == '*' && left.whole && right.whole;
  double written;
  if (!Written(v, whole, written)) return Outcome::Unsupported;
  if constexpr (!First) {
    const bool negative = std::signbit(left.value);
#ifndef LQ_COMPILED_PLAIN
    if (negative && std::signbit(written)) return Outcome::Unsupported;  // two signs would meet
#endif
    written = negative ? -written : written;
  }
  left = {written, whole};
  return Outcome::Value;
}

// sum op product for "+" and "-", into `sum`.
template <char Op>
[[gnu::always_inline]] inline Outcome Sum(V& sum, const V& product) {
  const double v = Op == '+' ? sum.value + product.value : sum.value - product.value;
  sum.whole = sum.whole && product.whole;
  return Written(v, sum.whole, sum.value) ? Outcome::Value : Outcome::Unsupported;
}

// A function of the argument, in radians.
template <Group G>
[[gnu::always_inline]] inline Outcome Function(const V& argument, V& result) {
  const double x = argument.value;
  const double r = G == Group::Sine      ? std::sin(x)
                   : G == Group::Cosine  ? std::cos(x)
                   : G == Group::Tangent ? std::tan(x)
                                         : 1 / std::tan(x);
  if (!std::isfinite(r)) return Outcome::Failed;
  result.whole = false;
#ifdef LQ_COMPILED_PLAIN
  result.value = r;
  return Outcome::Value;
#endif
  return formula::RoundAsWritten(r, result.value) ? Outcome::Value : Outcome::Unsupported;
}

struct CompiledFormula {
  const char* text;                                             // the formula as the library holds it
  Outcome (*evaluate)(const int (&digits)[10], double& value);  // digits[k] for letter k (0 = A … 9 = J)
};

// The built-in library's formulas in its order (radians).
std::span<const CompiledFormula> CompiledLibrary();

// The value text of the built-in library's formula `k` for the letters' digits, as the evaluator
// gives it ("" when the evaluation fails): the compiled function's value written into `out`
// (kRealTextCapacity bytes), or where it answers Unsupported, the evaluator's text of the
// formula with its letters replaced (`evaluated` counts those).
std::string_view CompiledValueText(std::size_t k, const int (&digits)[10], char* out, long long& evaluated);

// The formula `formula` with the letters' digits and fixed texts in place of its letters.
std::string ReplaceLetterDigits(std::string_view formula, const int (&digits)[10]);

// Checks CompiledValueText against the evaluator for every library formula and every one of
// `inputs`; "" when all agree, else the first difference. `evaluated` counts the evaluator's turns.
std::string CheckCompiledLibrary(std::span<const std::array<int, 10>> inputs, long long& evaluated);

}  // namespace lq::bench::LQ_COMPILED_NAMESPACE
