#pragma once
// Number texts as the whole program writes and reads them.
#include <cstdint>
#include <string>
#include <string_view>

namespace lq {

// A real as text in the "%.13g" form: 13 significant digits, plain decimal for decimal
// exponents -4..12, otherwise mantissa "e" sign and at least three exponent digits
// (1e+015, 5e-005). Infinities and not-a-number: "1.#INF", "-1.#INF", "-1.#IND"
// (invalid operation, negative NaN) and "1.#QNAN" (positive NaN).
std::string FormatReal(double value);

// The longest leading number of a text (white space, sign, digits, point, exponent)
// after folding full-width digits, signs, point and blank; 0 when there is none.
// Never throws; a huge digit run gives inf as strtod does.
double ParseLeadingNumber(std::string_view text);

// The number of bytes of `text` that form its leading number (after leading white
// space is skipped the count includes it); 0 when there is none. Full-width characters
// count with their UTF-8 length.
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
