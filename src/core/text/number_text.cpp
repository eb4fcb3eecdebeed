#include "core/text/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace lq {

std::string FormatReal(double value) {
  if (std::isnan(value)) return std::signbit(value) ? "-1.#IND" : "1.#QNAN";
  if (std::isinf(value)) return value > 0 ? "1.#INF" : "-1.#INF";
  char buf[64];
  // Scientific form with 13 significant digits tells the decimal exponent after rounding.
  auto sci = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 12);
  std::string_view s(buf, static_cast<std::size_t>(sci.ptr - buf));
  const auto epos = s.find('e');
  int exponent = 0;
  std::from_chars(s.data() + epos + 1 + (s[epos + 1] == '+' ? 1 : 0), s.data() + s.size(), exponent);
  if (exponent >= -4 && exponent <= 12) {
    char fixed[64];
    auto r = std::to_chars(fixed, fixed + sizeof fixed, value, std::chars_format::fixed, 12 - exponent);
    std::string out(fixed, r.ptr);
    if (out.find('.') != std::string::npos) {
      while (!out.empty() && out.back() == '0') out.pop_back();
      if (!out.empty() && out.back() == '.') out.pop_back();
    }
    if (out == "-0") out = "-0";
    return out;
  }
  std::string mantissa(s.substr(0, epos));
  if (mantissa.find('.') != std::string::npos) {
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
  }
  char exp[16];
  std::snprintf(exp, sizeof exp, "e%c%03d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
  return mantissa + exp;
}

namespace {

// Folds full-width digits, signs, point and the ideographic blank to ASCII; other bytes stay.
std::string FoldFullWidth(std::string_view text, std::vector<std::size_t>* source_ends) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0xEF && i + 2 < text.size()) {
      const auto c1 = static_cast<unsigned char>(text[i + 1]);
      const auto c2 = static_cast<unsigned char>(text[i + 2]);
      // U+FF01..U+FF5E are at EF BC 81..EF BD 9E
      unsigned code = 0;
      if (c1 == 0xBC && c2 >= 0x80 && c2 <= 0xBF) code = 0xFF00 + (c2 - 0x80);
      else if (c1 == 0xBD && c2 >= 0x80 && c2 <= 0xBF) code = 0xFF40 + (c2 - 0x80);
      if (code != 0) {
        const char ascii = static_cast<char>(code - 0xFF00 + 0x20);
        if ((ascii >= '0' && ascii <= '9') || ascii == '+' || ascii == '-' || ascii == '.') {
          out.push_back(ascii);
          i += 3;
          if (source_ends) source_ends->push_back(i);
          continue;
        }
      }
    }
    if (c == 0xE3 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        static_cast<unsigned char>(text[i + 2]) == 0x80) {  // U+3000 ideographic blank
      out.push_back(' ');
      i += 3;
      if (source_ends) source_ends->push_back(i);
      continue;
    }
    out.push_back(text[i]);
    ++i;
    if (source_ends) source_ends->push_back(i);
  }
  return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the leading number in an already folded ASCII text (0 = none).
std::size_t ScanNumber(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && IsDigit(s[j])) {
      while (j < s.size() && IsDigit(s[j])) ++j;
      i = j;
    }
  }
  return i;
}

}  // namespace

double ParseLeadingNumber(std::string_view text) {
  const std::string folded = FoldFullWidth(text, nullptr);
  const std::size_t n = ScanNumber(folded);
  if (n == 0) return 0.0;
  std::string number(folded.substr(0, n));
  return std::strtod(number.c_str(), nullptr);
}

std::size_t LeadingNumberLength(std::string_view text) {
  std::vector<std::size_t> ends;
  const std::string folded = FoldFullWidth(text, &ends);
  const std::size_t n = ScanNumber(folded);
  return n == 0 ? 0 : ends[n - 1];
}

std::int64_t TruncToInt64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

std::int64_t ParseLeadingInt(std::string_view text) { return TruncToInt64(ParseLeadingNumber(text)); }

double RoundHalfAway(double value, int places) {
  if (!std::isfinite(value)) return value;
  const double scale = std::pow(10.0, places);
  const double scaled = value * scale;
  if (!std::isfinite(scaled)) return value;
  return std::round(scaled) / scale;
}

std::string IntToText(std::int64_t value) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

}  // namespace lq
