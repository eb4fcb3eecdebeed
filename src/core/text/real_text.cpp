// Writing reals in the "%.13g" form without iostreams or printf.
//
// The usual road takes the shortest round-trip digits (std::to_chars, no precision) and
// rounds them to 13 significant digits. That equals rounding the exact binary value, except
// when the shortest digits end exactly on a half-way 14th digit, and for subnormals, whose
// few bits make the shortest digits too coarse; only then the exactly rounded digits are
// asked for.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/text/number_text.h"

namespace lq {

namespace {

constexpr int kSignificant = 13;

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

int StripZeros(const char* digits, int count) {
  while (count > 1 && digits[count - 1] == '0') --count;
  return count;
}

}  // namespace

std::size_t WriteReal(double value, char* out) {
  if (std::isnan(value)) return Copy(std::signbit(value) ? "-1.#IND" : "1.#QNAN", out);
  if (std::isinf(value)) return Copy(value > 0 ? "1.#INF" : "-1.#INF", out);
  if (value == 0) return Copy(std::signbit(value) ? "-0" : "0", out);

  const double magnitude = std::fabs(value);
  if (magnitude < 1e13 && value == std::trunc(value)) {
    const auto r = std::to_chars(out, out + kRealTextCapacity, static_cast<std::int64_t>(value));
    return static_cast<std::size_t>(r.ptr - out);
  }

  char sci[48];
  auto r = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
  char digits[48];
  int exp = 0;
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
