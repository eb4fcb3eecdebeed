// Writing reals in the "%.13g" form without iostreams or printf.
//
// Integers below 10^13 are written as integers. Other values of decimal exponent -10..12 get
// their 13 digits by exact integer arithmetic. For the rest the writer takes the shortest
// round-trip digits (std::to_chars, no precision) and
// rounds them to 13 significant digits. That equals rounding the exact binary value, except
// when the shortest digits end exactly on a half-way 14th digit, and for subnormals, whose
// few bits make the shortest digits too coarse; only then the exactly rounded digits are
// asked for.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/text/exact_powers.h"
#include "core/text/number_text.h"

namespace lq {

namespace {

constexpr int kSignificant = 13;

// Writes the decimal digits of `value`, exactly `count` of them (leading zeros included).
void WriteDigits(std::uint64_t value, int count, char* out) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  int k = count;
  while (k >= 2) {
    const auto pair = static_cast<std::size_t>(value % 100) * 2;
    value /= 100;
    out[--k] = kPairs[pair + 1];
    out[--k] = kPairs[pair];
  }
  if (k == 1) out[0] = static_cast<char>('0' + value % 10);
}

int DigitCount(std::uint64_t value) {
  int count = 1;
  while (value >= 10) {
    value /= 10;
    ++count;
  }
  return count;
}

std::size_t Copy(const char* text, char* out) {
  const std::size_t n = std::strlen(text);
  std::memcpy(out, text, n);
  return n;
}

// Lays out 1..13 significant digits (no trailing zeros) with the decimal exponent `exp`.
std::size_t Layout(bool negative, const char* digits, int count, int exp, char* out) {
  char* p = out;
  if (negative) *p++ = '-';
  if (exp >= -4 && exp < kSignificant) {
    if (exp < 0) {
      *p++ = '0';
      *p++ = '.';
      for (int k = 0; k < -exp - 1; ++k) *p++ = '0';
      std::memcpy(p, digits, static_cast<std::size_t>(count));
      p += count;
    } else {
      const int whole = exp + 1;
      if (count <= whole) {
        std::memcpy(p, digits, static_cast<std::size_t>(count));
        p += count;
        for (int k = count; k < whole; ++k) *p++ = '0';
      } else {
        std::memcpy(p, digits, static_cast<std::size_t>(whole));
        p += whole;
        *p++ = '.';
        std::memcpy(p, digits + whole, static_cast<std::size_t>(count - whole));
        p += count - whole;
      }
    }
  } else {
    *p++ = digits[0];
    if (count > 1) {
      *p++ = '.';
      std::memcpy(p, digits + 1, static_cast<std::size_t>(count - 1));
      p += count - 1;
    }
    *p++ = 'e';
    *p++ = exp < 0 ? '-' : '+';
    const int e = exp < 0 ? -exp : exp;  // at most 324: three digits always suffice
    *p++ = static_cast<char>('0' + e / 100);
    *p++ = static_cast<char>('0' + e / 10 % 10);
    *p++ = static_cast<char>('0' + e % 10);
  }
  return static_cast<std::size_t>(p - out);
}

// Splits a std::to_chars scientific text ("-1.25e-05", "3e+20") into its digits and exponent.
int SplitScientific(const char* first, const char* last, char* digits, int* exp) {
  int count = 0;
  const char* p = first;
  if (*p == '-') ++p;
  for (; p < last && *p != 'e'; ++p) {
    if (*p != '.') digits[count++] = *p;
  }
  ++p;  // 'e'
  const bool negative = *p == '-';
  ++p;
  int e = 0;
  for (; p < last; ++p) e = e * 10 + (*p - '0');
  *exp = negative ? -e : e;
  return count;
}

__extension__ typedef unsigned __int128 Uint128;

constexpr int kMaxScale = 22;  // 10^22 times a 53-bit mantissa still fits in 128 bits

struct Powers10 {
  Uint128 value[kMaxScale + 1];
  constexpr Powers10() : value() {
    value[0] = 1;
    for (int k = 1; k <= kMaxScale; ++k) value[k] = value[k - 1] * 10;
  }
};
constexpr Powers10 kPowers10;
constexpr std::uint64_t kLowest13 = 1000000000000ULL;   // 10^12
constexpr std::uint64_t kBeyond13 = 10000000000000ULL;  // 10^13

// ThirteenDigitsOf with the digits written out as text.
bool ThirteenDigits(double value, char* digits, int* exp10, std::uint64_t* rounded) {
  if (!ThirteenDigitsOf(value, rounded, exp10)) return false;
  WriteDigits(*rounded, kSignificant, digits);
  return true;
}

int StripZeros(const char* digits, int count) {
  while (count > 1 && digits[count - 1] == '0') --count;
  return count;
}

}  // namespace

// Integer arithmetic: value = m * 2^-shift, so value * 10^k = m * 10^k >> shift.
bool ThirteenDigitsOf(double value, std::uint64_t* rounded, int* exp10) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  if (biased == 0) return false;
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int shift = 1075 - biased;  // value = m * 2^-shift
  if (shift <= 0 || shift >= 127) return false;
  // floor(log10(value)) up to one either way; the loop below corrects it.
  int x = ((biased - 1023) * 78913) >> 18;  // floor(e * log10(2)), an arithmetic shift
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int k = kSignificant - 1 - x;
    if (k < 0 || k > kMaxScale) return false;
    const Uint128 n = static_cast<Uint128>(m) * kPowers10.value[k];
    Uint128 q = n >> shift;
    if (q < kLowest13) {
      --x;
      continue;
    }
    if (q >= kBeyond13) {
      ++x;
      continue;
    }
    const Uint128 rest = n - (q << shift);
    const Uint128 half = static_cast<Uint128>(1) << (shift - 1);
    if (rest > half || (rest == half && (q & 1) != 0)) ++q;
    if (q == kBeyond13) {
      q = kLowest13;
      ++x;
    }
    *rounded = static_cast<std::uint64_t>(q);
    *exp10 = x;
    return true;
  }
  return false;
}

std::size_t WriteReal(double value, char* out) {
  double read_back = 0;
  bool known = false;
  return WriteReal(value, out, read_back, known);
}

std::size_t WriteReal(double value, char* out, double& read_back, bool& known) {
  known = false;
  if (std::isnan(value)) return Copy(std::signbit(value) ? "-1.#IND" : "1.#QNAN", out);
  if (std::isinf(value)) return Copy(value > 0 ? "1.#INF" : "-1.#INF", out);
  if (value == 0) {
    known = true;
    read_back = value;
    return Copy(std::signbit(value) ? "-0" : "0", out);
  }

  const double magnitude = std::fabs(value);
  if (magnitude < 1e13 && value == std::trunc(value)) {
    const bool negative = value < 0;
    const auto whole = static_cast<std::uint64_t>(magnitude);
    const int count = DigitCount(whole);
    if (negative) out[0] = '-';
    WriteDigits(whole, count, out + (negative ? 1 : 0));
    known = true;
    read_back = value;
    return static_cast<std::size_t>(count + (negative ? 1 : 0));
  }

  char digits[48];
  int exp = 0;
  std::uint64_t rounded = 0;
  if (ThirteenDigits(magnitude, digits, &exp, &rounded)) {
    // The text stands for rounded * 10^(exp - 12); reading it gives that quotient, correctly
    // rounded, and a 13-digit integer and a power of ten up to 10^22 are exact doubles.
    const int scale = kSignificant - 1 - exp;
    const double number = scale >= 0 ? static_cast<double>(rounded) / kExactPowers[scale]
                                     : static_cast<double>(rounded) * kExactPowers[-scale];
    known = true;
    read_back = value < 0 ? -number : number;
    return Layout(value < 0, digits, StripZeros(digits, kSignificant), exp, out);
  }

  char sci[48];
  auto r = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
  int count = SplitScientific(sci, r.ptr, digits, &exp);
  if (magnitude < std::numeric_limits<double>::min()) {
    // Subnormals carry too few bits for the shortest digits to stand for the value.
    r = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, kSignificant - 1);
    count = SplitScientific(sci, r.ptr, digits, &exp);
  } else if (count > kSignificant) {
    const bool tie = count == kSignificant + 1 && digits[kSignificant] == '5';
    if (tie) {
      // The shortest digits stop on the half-way point: ask for the exactly rounded ones.
      r = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, kSignificant - 1);
      count = SplitScientific(sci, r.ptr, digits, &exp);
    } else {
      const bool up = digits[kSignificant] >= '5';
      count = kSignificant;
      if (up) {
        int k = kSignificant - 1;
        while (k >= 0 && digits[k] == '9') digits[k--] = '0';
        if (k >= 0) {
          ++digits[k];
        } else {
          digits[0] = '1';
          ++exp;
        }
      }
    }
  }
  count = StripZeros(digits, count);
  return Layout(value < 0, digits, count, exp, out);
}

std::string FormatReal(double value) {
  char buf[kRealTextCapacity];
  return std::string(buf, WriteReal(value, buf));
}

}  // namespace lq
