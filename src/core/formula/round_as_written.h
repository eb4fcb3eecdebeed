#pragma once
// A value as writing it in the "%.13g" form (WriteReal) and reading it back gives it, worked out
// on numbers: every operation of the quick evaluation is rounded so. And the reading of a number
// that stands in that written form.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/text/exact_powers.h"

namespace lq::formula {

// 10^-10 .. 10^22, for a first guess of a decimal exponent.
inline constexpr double kPowersOfTen[] = {1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,
                                          1e1,   1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12,  1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The decimal exponent of a positive finite magnitude, or now and then one off (the callers
// check what it gives).
inline int DecimalExponentGuess(double magnitude) {
  std::uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  int x = ((biased - 1023) * 78913) >> 18;  // floor(e * log10(2)): the exponent or one below
  if (x >= -11 && x <= 21) x += static_cast<int>(magnitude >= kPowersOfTen[x + 11]);
  return x;
}

// The same worked out on the exact binary value every time (RoundAsWritten takes this way
// only where one double product leaves the rounding in doubt).
bool RoundAsWrittenExactly(double value, double& read_back);

// The number that writing `value` in the "%.13g" form and reading it back gives; false when
// that text is not a plain decimal (an exponent text, a non-finite text).
[[gnu::always_inline]] inline bool RoundAsWritten(double value, double& read_back) {
  const double magnitude = std::fabs(value);
  // The bound first: a larger value (or NaN) does not fit the integer it would be cast to.
  if (magnitude < 1e13 && static_cast<double>(static_cast<std::int64_t>(magnitude)) == magnitude) {
    read_back = value;  // integers (zero too) are written as they are
    return true;
  }
  const int x = DecimalExponentGuess(magnitude);
  if (x >= -4 && x <= 12) {
    // The 13 digits from one double product p = magnitude * 10^(12 - x). It lies within 2^-9
    // of the exact product (below 10^13 a double's spacing is at most 2^-8), so when its
    // fraction is clearly away from one half, rounding p gives the exact product's rounding.
    // (Where p is 10^12 and the exact product a hair below, the exponent is one less, but the
    // rounding of that product to 13 digits is 10^12 again.) A p at 10^13 or above (the
    // exponent's guess one short), a fraction near the half, zero and the values far out take
    // the exact computation (RoundAsWrittenExactly). An integer has no fraction: it comes back as it is.
    const double scale = kExactPowers[12 - x];
    const double p = magnitude * scale;
    if (p >= 1000000000000.0 && p <= 9999999999999.0) {
      const double whole = static_cast<double>(static_cast<std::int64_t>(p));
      const double fraction = p - whole;
      if (std::fabs(fraction - 0.5) > 0x1p-7) {
        const double digits = whole + static_cast<double>(fraction > 0.5);
        read_back = std::copysign(digits / scale, value);
        return true;
      }
    }
  }
  return RoundAsWrittenExactly(value, read_back);
}

// The fraction of a number in the form a value is written in, s[j..] right behind its ".":
// digits not ending in "0" ("5." and "0.50" are written shorter), at most 13 significant digits
// with the `significant` ones of `digits` before the point, the number not below 10^-4 (smaller
// values are written with an exponent). Sets `j` past it and `value` to the number, exactly as
// reading its text gives it; false for any other fraction.
[[gnu::always_inline]] inline bool ReadWrittenFraction(std::string_view s, std::size_t& j,
                                                       std::uint64_t digits, int significant, double& value) {
  const std::size_t n = s.size();
  const std::size_t fraction_start = j;
  int leading_zeros = 0;
  for (; j < n && s[j] >= '0' && s[j] <= '9'; ++j) {
    if (digits == 0 && s[j] == '0') {
      ++leading_zeros;
      continue;
    }
    digits = digits * 10 + static_cast<std::uint64_t>(s[j] - '0');
    if (++significant > 13) return false;
  }
  const std::size_t fraction_digits = j - fraction_start;
  if (fraction_digits == 0 || s[j - 1] == '0' || leading_zeros > 3) return false;
  value = static_cast<double>(digits) / kExactPowers[fraction_digits];
  return true;
}

}  // namespace lq::formula
