// The quick writing of a plain value's digits (see plain_digits.h): two digits at a time from
// a table, copied in blocks of 16 bytes.
#include "core/formula/plain_digits.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/formula/round_as_written.h"

namespace lq::formula {

std::size_t WritePlainValue(double value, char* out) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  const double magnitude = std::fabs(value);
  // Zero, the exponent texts, the non-finite ones and the values whose rounding may carry them
  // to 10^13 are left to WriteReal.
  if (!(magnitude >= 1e-4 && magnitude < 9999999999999.0)) return 0;
  char* p = out;
  if (value < 0) *p++ = '-';
  // The digits are copied 16 bytes at a time: `out` has room for that (kRealTextCapacity).
  char digits[32];
  std::uint64_t q = static_cast<std::uint64_t>(magnitude);
  if (static_cast<double>(q) == magnitude) {  // an integer is written as it is
    char* const end = digits + 16;
    char* d = end;
    while (q >= 100) {
      const auto pair = static_cast<std::size_t>(q % 100) * 2;
      q /= 100;
      *--d = kPairs[pair + 1];
      *--d = kPairs[pair];
    }
    if (q >= 10) {
      *--d = kPairs[q * 2 + 1];
      *--d = kPairs[q * 2];
    } else {
      *--d = static_cast<char>('0' + q);
    }
    std::memcpy(p, d, 16);
    return static_cast<std::size_t>(p + (end - d) - out);
  }
  // The 13 digits as RoundAsWritten takes them from one product; in doubt WriteReal decides.
  const int x = DecimalExponentGuess(magnitude);
  if (x < -4 || x > 12) return 0;
  const double product = magnitude * kExactPowers[12 - x];
  if (!(product >= 1000000000000.0 && product <= 9999999999999.0)) return 0;
  const double whole = static_cast<double>(static_cast<std::int64_t>(product));
  const double fraction = product - whole;
  if (!(std::fabs(fraction - 0.5) > 0x1p-7)) return 0;
  q = static_cast<std::uint64_t>(whole) + static_cast<std::uint64_t>(fraction > 0.5);
  // Four digits to a group, the groups apart: 1 + 4 + 4 + 4 digits.
  const auto high = static_cast<std::uint32_t>(q / 100000000);  // 5 digits
  const auto low = static_cast<std::uint32_t>(q % 100000000);   // 8 digits
  const std::uint32_t groups[3] = {high % 10000, low / 10000, low % 10000};
  digits[0] = static_cast<char>('0' + high / 10000);
  for (int g = 0; g < 3; ++g) {
    const std::uint32_t four = groups[g];
    std::memcpy(digits + 1 + 4 * g, kPairs + (four / 100) * 2, 2);
    std::memcpy(digits + 3 + 4 * g, kPairs + (four % 100) * 2, 2);
  }
  std::memset(digits + 13, '0', 3);
  // The digits without trailing zeros: the last byte that is not "0" (the first digit never is).
  constexpr std::uint64_t kZeros = 0x3030303030303030ULL;
  std::uint64_t head;
  std::uint64_t tail;
  std::memcpy(&head, digits, 8);
  std::memcpy(&tail, digits + 8, 8);
  head ^= kZeros;
  tail ^= kZeros;
  const int count =
      tail != 0 ? 8 + (63 - __builtin_clzll(tail)) / 8 + 1 : (63 - __builtin_clzll(head)) / 8 + 1;
  if (x >= 0) {
    std::memcpy(p, digits, 16);
    p += x + 1;
    if (count > x + 1) {
      *p++ = '.';
      std::memcpy(p, digits + x + 1, 16);
      p += count - x - 1;
    }
  } else {
    static constexpr char kLead[8] = {'0', '.', '0', '0', '0', '0', '0', '0'};
    std::memcpy(p, kLead, 8);
    p += 1 - x;  // "0." and the zeros behind the point
    std::memcpy(p, digits, 16);
    p += count;
  }
  return static_cast<std::size_t>(p - out);
}

}  // namespace lq::formula
