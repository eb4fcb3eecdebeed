/*
 * Reads the number at the start of a text: blanks, an optional sign, digits with an optional point
 * and an optional exponent, with no hexadecimal or named values. Up to 19 digits feed an exact
 * fast path, far-out orders become infinity or zero directly, and the rest goes to from_chars or
 * strtod_l. Texts with non-ASCII bytes first have full-width digits and signs folded to ASCII,
 * with lengths mapped back to the original bytes.
 */
#include "core/text/number_text.h"

#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "core/text/exact_powers.h"

namespace lq {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// strtod in the "C" locale for the rare texts std::from_chars declines (out of range).
double StrtodC(std::string_view number) {
  // Built once and never freed; the copy gives strtod_l the terminating null it needs.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  const std::string copy(number);
  return strtod_l(copy.c_str(), nullptr, c_locale);
}

// Folds full-width digits and signs to ASCII; every other byte stays. `source_ends`, when
// given, receives for each output byte the end of its source bytes.
std::string FoldFullWidth(std::string_view text, std::vector<std::size_t>* source_ends) {
  std::string out;
  out.reserve(text.size());
  // For example, "１２" (EF BC 91 EF BC 92) folds to "12" with ends {3, 6}.
  for (std::size_t i = 0; i < text.size();) {
    // U+FF0B "+", U+FF0D "-" and U+FF10..U+FF19 "0".."9" are EF BC 8B, EF BC 8D, EF BC 90..99.
    if (static_cast<unsigned char>(text[i]) == 0xEF && i + 2 < text.size() &&
        static_cast<unsigned char>(text[i + 1]) == 0xBC) {
      const auto c2 = static_cast<unsigned char>(text[i + 2]);
      char ascii = 0;
      if (c2 >= 0x90 && c2 <= 0x99)
        ascii = static_cast<char>('0' + (c2 - 0x90));
      else if (c2 == 0x8B)
        ascii = '+';
      else if (c2 == 0x8D)
        ascii = '-';
      if (ascii != 0) {
        out.push_back(ascii);
        i += 3;
        if (source_ends) source_ends->push_back(i);
        continue;
      }
    }
    out.push_back(text[i]);
    ++i;
    if (source_ends) source_ends->push_back(i);
  }
  return out;
}

bool HasHighByte(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

}  // namespace

double ReadNumberPrefix(std::string_view s, std::size_t* length) {
  const NumberPrefix number = ScanNumberPrefix(s);
  if (length) *length = number.length;
  return number.value;
}

NumberPrefix ScanNumberPrefix(std::string_view s) {
  NumberPrefix result;
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n && IsBlank(s[i])) ++i;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  // number_start excludes blanks and sign, since from_chars reads no leading '+'; the sign is
  // applied at the end.
  const std::size_t number_start = i;

  // Digits with an optional point; the first 19 significant digits are gathered for the
  // exact reading.
  std::uint64_t mantissa = 0;
  std::size_t significant = 0;
  int point_shift = 0;  // decimal exponent contributed by the digits themselves
  const std::size_t integer_start = i;
  while (i < n && s[i] == '0') ++i;
  for (; i < n && IsDigit(s[i]); ++i) {
    if (significant < 19) {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(s[i] - '0');
    } else {
      // Integer digits past the 19th are dropped, each raising the value tenfold.
      ++point_shift;
    }
    ++significant;
  }
  std::size_t digit_count = i - integer_start;
  const std::size_t integer_significant = significant;
  int leading_fraction_zeros = 0;
  if (i < n && s[i] == '.') {
    ++i;
    const std::size_t fraction_start = i;
    // Zeros right after the point are leading only when no significant digit came before: "0.005"
    // counts two, then 5 gives mantissa 5 with shift -3.
    if (significant == 0) {
      for (; i < n && s[i] == '0'; ++i) ++leading_fraction_zeros;
      point_shift -= leading_fraction_zeros;
    }
    for (; i < n && IsDigit(s[i]); ++i) {
      if (significant < 19) {
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(s[i] - '0');
        --point_shift;
      }
      ++significant;
    }
    digit_count += i - fraction_start;
  }
  // No digit at all, as in "-", "." or "e5": the result goes back untouched.
  if (digit_count == 0) return result;

  // Optional exponent: only taken when at least one digit follows.
  long exponent = 0;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    bool exponent_negative = false;
    if (j < n && (s[j] == '+' || s[j] == '-')) {
      exponent_negative = s[j] == '-';
      ++j;
    }
    // An "e" with no digit after it, as in "1e+", is left out, so the length covers "1" only.
    if (j < n && IsDigit(s[j])) {
      for (; j < n && IsDigit(s[j]); ++j) {
        if (exponent < 100000) exponent = exponent * 10 + (s[j] - '0');
      }
      if (exponent_negative) exponent = -exponent;
      i = j;
    }
  }
  result.length = i;
  result.significant = significant;

  double value;
  const long shift = exponent + point_shift;
  // The value lies in [10^(order-1), 10^order): far outside the range of a double, a long
  // digit run needs no library to become an infinity or zero.
  const long order = integer_significant > 0 ? static_cast<long>(integer_significant) + exponent
                                             : exponent - leading_fraction_zeros;
  // With "123e2", order is 5 and 12300 lies in [10^4, 10^5); with "0.005", order is -2. No double
  // exceeds order 310, and none is nonzero below -325.
  if (mantissa == 0) {
    value = 0.0;
  } else if (order > 310) {
    value = std::numeric_limits<double>::infinity();
  } else if (order < -325) {
    value = 0.0;
  } else if (significant <= 19 && mantissa <= (std::uint64_t{1} << 53) && shift >= -22 && shift <= 22) {
    const double m = static_cast<double>(mantissa);
    value = shift >= 0 ? m * kExactPowers[shift] : m / kExactPowers[-shift];
  } else {
    const std::string_view number = s.substr(number_start, i - number_start);
    const auto r = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars fails on out-of-range values; strtod_l then gives the infinity or the underflowed
    // value.
    if (r.ec != std::errc() || r.ptr != number.data() + number.size()) value = StrtodC(number);
  }
  result.value = negative ? -value : value;
  return result;
}

double ParseLeadingNumber(std::string_view text) {
  if (!HasHighByte(text)) return ReadNumberPrefix(text);
  return ReadNumberPrefix(FoldFullWidth(text, nullptr));
}

std::size_t LeadingNumberLength(std::string_view text) {
  std::size_t n = 0;
  if (!HasHighByte(text)) {
    ReadNumberPrefix(text, &n);
    return n;
  }
  std::vector<std::size_t> ends;
  const std::string folded = FoldFullWidth(text, &ends);
  ReadNumberPrefix(folded, &n);
  // ends maps the folded length back to source bytes: "１２元" folds to "12元", n is 2, and ends[1] is
  // 6.
  return n == 0 ? 0 : ends[n - 1];
}

std::int64_t TruncToInt64(double value) {
  if (std::isnan(value)) return 0;
  // This limit rounds to 2^63 as a double, so values at or past it saturate instead of overflowing
  // the cast; NaN gives 0, and the rest truncate toward zero.
  if (value >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

std::int64_t ParseLeadingInt(std::string_view text) { return TruncToInt64(ParseLeadingNumber(text)); }

double RoundHalfAway(double value, int places) {
  if (!std::isfinite(value)) return value;
  const double scale = std::pow(10.0, places);
  const double scaled = value * scale;
  // scale underflows to 0 for very negative places, and an infinite product would lose the value,
  // so both return it unchanged. Halves go away from zero: 2.5 gives 3, -2.5 gives -3, and (1234,
  // -2) gives 1200.
  if (!std::isfinite(scaled) || scale == 0) return value;
  return std::round(scaled) / scale;
}

std::string IntToText(std::int64_t value) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

}  // namespace lq
