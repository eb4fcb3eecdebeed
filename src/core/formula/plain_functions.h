#pragma once
// A formula's functions, for the function step and the quick evaluation, and the powers of the
// quick evaluation. A formula's functions and powers mostly take sums of a few digits, the same
// ones round after round: the quick evaluation's values at small integers are made once, on first
// use.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/formula/plain_evaluator.h"

namespace lq::formula::plain {

// What a "(" or a function name opens.
enum class Group : std::uint8_t { Top, Bracket, Sine, Cosine, Tangent, Cotangent };

// The function names, in the order the function step takes them.
struct FunctionName {
  std::string_view name;
  Group group;
};
inline constexpr FunctionName kFunctionNames[] = {
    {"sin(", Group::Sine}, {"cos(", Group::Cosine}, {"tg(", Group::Tangent}, {"ctg(", Group::Cotangent}};

// The first occurrence of `f`'s name in `s` at or after `from` (npos for none); a "tg(" right
// after a "c" belongs to a "ctg(" group and is passed over.
std::size_t FindFunctionName(std::string_view s, const FunctionName& f, std::size_t from);

// sin, cos, tg or ctg (Sine .. Cotangent) of `x`, in radians or degrees.
double ApplyFunction(Group group, double x, bool radians);

// `x` raised to the power `y`, as std::pow gives it.
double Power(double x, double y);

// A function's value at `x`, written: Failed when it is not finite, Unsupported when it is
// written as an exponent text.
PlainOutcome WrittenFunctionValue(Group group, double x, bool radians, double& value);

}  // namespace lq::formula::plain
