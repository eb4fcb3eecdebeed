// The quick writing of a plain value's digits (see plain_digits.h): two digits at a time from
// a table, the digits of a fraction put together in registers and stored in a block of 16 bytes.
#include "core/formula/plain_digits.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/formula/round_as_written.h"

namespace lq::formula {

namespace {

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr std::uint64_t kPowers[] = {1,           10,           100,           1000,          10000,
                                     100000,      1000000,      10000000,      100000000,     1000000000,
                                     10000000000, 100000000000, 1000000000000, 10000000000000};

// The two digits of 0..99 as two bytes, the first the lower.
std::uint32_t Pair(std::uint32_t two) {
  std::uint16_t pair;
  std::memcpy(&pair, kPairs + two * 2, 2);
  return pair;
}

// The four digits of 0..9999 as four bytes, the first the lowest.
std::uint64_t Four(std::uint32_t four) { return Pair(four / 100) | (Pair(four % 100) << 16); }

// The digits are put together in registers and stored whole: a store read back by a wider load
// (bytes written one or two at a time, then copied in blocks) waits for the stores to retire.
__extension__ using Bytes16 = unsigned __int128;

void Store16(char* p, Bytes16 bytes) { std::memcpy(p, &bytes, 16); }

}  // namespace

std::size_t WritePlainValue(double value, char* out) {
  const double magnitude = std::fabs(value);
  // Zero, the exponent texts, the non-finite ones and the values whose rounding may carry them
  // to 10^13 are left to WriteReal.
  if (!(magnitude >= 1e-4 && magnitude < 9999999999999.0)) return 0;
  char* p = out;
  if (value < 0) *p++ = '-';
  // `out` has room for 16 bytes stored at any place a digit goes (kRealTextCapacity).
  std::uint64_t q = static_cast<std::uint64_t>(magnitude);
  if (static_cast<double>(q) == magnitude) {  // an integer is written as it is, right to left
    // Its count of digits (q is at least 1 here).
    const int bits = 64 - __builtin_clzll(q);
    int count = (bits * 1233) >> 12;  // the count or one more
    count += static_cast<int>(q >= kPowers[count]);
    char* d = p + count;
    while (q >= 100) {
      d -= 2;
      std::memcpy(d, kPairs + (q % 100) * 2, 2);
      q /= 100;
    }
    if (q >= 10) {
      std::memcpy(d - 2, kPairs + q * 2, 2);
    } else {
      d[-1] = static_cast<char>('0' + q);
    }
    return static_cast<std::size_t>(p + count - out);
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
  // 1 + 4 + 4 + 4 digits and three "0" behind them: bytes 0..7 in `head`, 8..15 in `tail`.
  const auto high = static_cast<std::uint32_t>(q / 100000000);  // 5 digits
  const auto low = static_cast<std::uint32_t>(q % 100000000);   // 8 digits
  const std::uint64_t first = '0' + high / 10000;
  const std::uint64_t g0 = Four(high % 10000);
  const std::uint64_t g1 = Four(low / 10000);
  const std::uint64_t g2 = Four(low % 10000);
  const std::uint64_t head = first | (g0 << 8) | (g1 << 40);
  const std::uint64_t tail = (g1 >> 24) | (g2 << 8) | (0x303030ULL << 40);
  const Bytes16 digits = (static_cast<Bytes16>(tail) << 64) | head;
  // The digits without trailing zeros: the last byte that is not "0" (the first digit never is).
  constexpr std::uint64_t kZeros = 0x3030303030303030ULL;
  const std::uint64_t head_bits = head ^ kZeros;
  const std::uint64_t tail_bits = tail ^ kZeros;
  const int count = tail_bits != 0 ? 8 + (63 - __builtin_clzll(tail_bits)) / 8 + 1
                                   : (63 - __builtin_clzll(head_bits)) / 8 + 1;
  if (x >= 0) {
    Store16(p, digits);
    p += x + 1;
    if (count > x + 1) {
      *p++ = '.';
      Store16(p, digits >> (8 * (x + 1)));
      p += count - x - 1;
    }
  } else {
    // "0." and the zeros behind the point, then the digits.
    constexpr std::uint64_t kLead = 0x3030303030302E30ULL;  // "0.000000"
    std::memcpy(p, &kLead, 8);
    p += 1 - x;
    Store16(p, digits);
    p += count;
  }
  return static_cast<std::size_t>(p - out);
}

}  // namespace lq::formula
