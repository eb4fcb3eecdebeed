// The functions and powers of the quick evaluation (see plain_functions.h).
#include "core/formula/plain_functions.h"

#include <cmath>

#include "core/formula/round_as_written.h"

namespace lq::formula::plain {

namespace {

constexpr double kPi = 3.1415926535;
constexpr double kHalfTurnDegrees = 180;

}  // namespace

// For the tg( name only, a hit with a "c" right before it is skipped and the search goes on from
// the next byte: in "ctg(1)+tg(2)" the hit at 1 is passed over and 7 is returned.
std::size_t FindFunctionName(std::string_view s, const FunctionName& f, std::size_t from) {
  std::size_t p = s.find(f.name, from);
  if (f.group == Group::Tangent) {
    while (p != std::string_view::npos && p > 0 && s[p - 1] == 'c') p = s.find(f.name, p + 1);
  }
  return p;
}

// In degrees the argument is first scaled by kPi / 180. The default branch takes every group other
// than the first three, Cotangent among them, as 1 / tan(x). A tan of zero gives an infinite
// result, which the callers report as not finite.
double ApplyFunction(Group group, double x, bool radians) {
  if (!radians) x = x * kPi / kHalfTurnDegrees;
  switch (group) {
    case Group::Sine:
      return std::sin(x);
    case Group::Cosine:
      return std::cos(x);
    case Group::Tangent:
      return std::tan(x);
    default:
      return 1 / std::tan(x);
  }
}

namespace {

// The function values at small integers in radians, and the squares and cubes of small
// integers, as the quick evaluation takes them.
class SmallIntegerValues {
 public:
  // Together with kCount this covers the integers -256 through 511. An integer x is kept at index
  // x + 256.
  static constexpr int kLowest = -256;
  static constexpr int kCount = 768;

  // A function-local static, so the table is built once, on the first call, and the language makes
  // that first construction happen only once even across threads.
  static const SmallIntegerValues& Get() {
    static const SmallIntegerValues values;
    return values;
  }

  // The index of `x` when it is a small integer (but not -0, whose values differ).
  static bool IndexOf(double x, int* index) {
    // The negated comparison also rejects NaN. It runs before the cast, so the cast never gets a
    // value outside int range: 511 passes, 512 and 511.5 do not.
    if (!(x >= kLowest && x < kLowest + kCount)) return false;
    const int i = static_cast<int>(x);
    // A fraction such as 2.5 fails the round trip, and -0 fails the sign test. For example x = -3
    // gives i = -3 and index 253.
    if (static_cast<double>(i) != x || (i == 0 && std::signbit(x))) return false;
    *index = i - kLowest;
    return true;
  }

  PlainOutcome Function(Group group, int index, double& value) const {
    // The row is the group's offset from Sine, so the group must be Sine, Cosine, Tangent or
    // Cotangent (rows 0..3).
    const Entry& e = functions_[static_cast<int>(group) - static_cast<int>(Group::Sine)][index];
    value = e.value;
    return e.outcome;
  }
  // The exponent must be 2 or 3, which maps to row 0 or 1.
  double Power(int exponent, int index) const { return powers_[exponent - 2][index]; }

 private:
  struct Entry {
    double value;
    PlainOutcome outcome;
  };

  SmallIntegerValues() {
    for (int k = 0; k < kCount; ++k) {
      const double x = kLowest + k;
      for (int g = 0; g < 4; ++g) {
        const double r = ApplyFunction(static_cast<Group>(static_cast<int>(Group::Sine) + g), x, true);
        Entry& e = functions_[g][k];
        // The value is zeroed first, so it is defined even where the outcome is Failed or
        // Unsupported.
        e.value = 0;
        // These are the same three outcomes, in the same order, that WrittenFunctionValue computes
        // for values outside the table. A table hit therefore answers exactly as the computation
        // would.
        e.outcome = !std::isfinite(r)            ? PlainOutcome::Failed
                    : RoundAsWritten(r, e.value) ? PlainOutcome::Value
                                                 : PlainOutcome::Unsupported;
      }
      // The powers are taken with std::pow, so a table hit gives the bits that Power's fallback
      // would give.
      powers_[0][k] = std::pow(x, 2.0);
      powers_[1][k] = std::pow(x, 3.0);
    }
  }

  Entry functions_[4][kCount];
  double powers_[2][kCount];
};

}  // namespace

double Power(double x, double y) {
  int index = 0;
  // Only an exponent of exactly 2 or 3 on a table integer uses the table: Power(-4, 3) reads index
  // 252 and gives -64. Anything else goes to std::pow.
  if ((y == 2 || y == 3) && SmallIntegerValues::IndexOf(x, &index))
    return SmallIntegerValues::Get().Power(static_cast<int>(y), index);
  return std::pow(x, y);
}

PlainOutcome WrittenFunctionValue(Group group, double x, bool radians, double& value) {
  int index = 0;
  // The table entries were built in radians, so a degree argument always takes the computed path.
  if (radians && SmallIntegerValues::IndexOf(x, &index))
    return SmallIntegerValues::Get().Function(group, index, value);
  const double r = ApplyFunction(group, x, radians);
  if (!std::isfinite(r)) return PlainOutcome::Failed;
  return RoundAsWritten(r, value) ? PlainOutcome::Value : PlainOutcome::Unsupported;
}

}  // namespace lq::formula::plain
