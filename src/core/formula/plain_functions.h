#pragma once
// The functions and powers of the quick evaluation. A formula's functions and powers mostly take
// sums of a few digits, the same ones round after round: their values at small integers are
// made once, on first use.
#include <cstdint>

#include "core/formula/plain_evaluator.h"

namespace lq::formula::plain {

// What a "(" or a function name opens.
enum class Group : std::uint8_t { Top, Bracket, Sine, Cosine, Tangent, Cotangent };

// sin, cos, tg or ctg (Sine .. Cotangent) of `x`, in radians or degrees.
double ApplyFunction(Group group, double x, bool radians);

// `x` raised to the power `y`, as std::pow gives it.
double Power(double x, double y);

// A function's value at `x`, written: Failed when it is not finite, Unsupported when it is
// written as an exponent text.
PlainOutcome WrittenFunctionValue(Group group, double x, bool radians, double& value);

}  // namespace lq::formula::plain
