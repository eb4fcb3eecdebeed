#pragma once
// Number texts as the whole program writes and reads them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lq {

// Room that WriteReal needs: the longest text is 20 bytes ("-1.234567890123e-308").
inline constexpr std::size_t kRealTextCapacity = 32;

// A real as text in the "%.13g" form: rounded to 13 significant digits, plain decimal
// without trailing zeros for decimal exponents -4..12, otherwise mantissa, "e", sign and
// at least three exponent digits (1e+015, 5e-005). Infinities and not-a-number: "1.#INF",
// "-1.#INF", "-1.#IND" (negative NaN, what an invalid operation yields) and "1.#QNAN"
// (positive NaN). Negative zero is "-0", as printf writes it.
std::string FormatReal(double value);

// The same text written into `out` (at least kRealTextCapacity bytes, no terminator);
// returns its length. Allocates nothing.
std::size_t WriteReal(double value, char* out);

// The 13 significant digits WriteReal writes for a positive normal value of decimal exponent
// -10 .. 12, rounded half to even, as an integer `rounded` in [10^12, 10^13) and the decimal
// exponent of its first digit: the text stands for rounded * 10^(exp10 - 12). Exact, by
// integer arithmetic. False when the value lies outside that range.
bool ThirteenDigitsOf(double value, std::uint64_t* rounded, int* exp10);

// WriteReal that also gives ReadNumberPrefix of the written text when that comes without
// reading it: for integers below 10^13 and values of decimal exponent -10..12 `known` is set
// and `read_back` holds the number; otherwise `known` is false and `read_back` is untouched.
std::size_t WriteReal(double value, char* out, double& read_back, bool& known);

// The longest leading number of an ASCII text: white space, an optional sign, digits with an
// optional point and further digits (at least one digit in all), then optionally "e" or "E",
// an optional sign and digits. Returns its value (0 when there is none) and stores in
// `length` the bytes it spans, white space included (0 when there is none). No locale,
// no folding, no allocation on the usual path; a value too large gives an infinity and one
// too small gives 0, as strtod does.
double ReadNumberPrefix(std::string_view text, std::size_t* length = nullptr);

// ReadNumberPrefix with what a caller that writes the number again needs to know.
struct NumberPrefix {
  double value = 0;
  std::size_t length = 0;       // bytes spanned, white space included; 0 when there is none
  std::size_t significant = 0;  // digits from the first non-zero one on
};
NumberPrefix ScanNumberPrefix(std::string_view text);

// The longest leading number of a text after folding full-width digits and signs
// (U+FF10..U+FF19, U+FF0B, U+FF0D) to ASCII; 0 when there is none. Never fails.
double ParseLeadingNumber(std::string_view text);

// The number of bytes of `text` that form its leading number, leading white space included;
// 0 when there is none. Full-width characters count with their UTF-8 length.
std::size_t LeadingNumberLength(std::string_view text);

// Truncation toward zero, saturating at the 64-bit range; NaN gives 0.
std::int64_t TruncToInt64(double value);

// A text's leading number truncated toward zero, saturating (periods and counts typed by hand).
std::int64_t ParseLeadingInt(std::string_view text);

// Rounding to `places` decimal places, half away from zero.
double RoundHalfAway(double value, int places);

// An integer as decimal text.
std::string IntToText(std::int64_t value);

}  // namespace lq
