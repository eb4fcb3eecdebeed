/*
 * Tests the number texts: FormatReal and WriteReal write printf's 13-digit general form with at
 * least three exponent digits and their own non-finite texts. ReadNumberPrefix reads the longest
 * leading decimal number, rounding as strtod does, and reports how many bytes it took. Reading and
 * writing ignore the process locale. ParseLeadingNumber also folds full-width digits and signs.
 * TruncToInt64, ParseLeadingInt, RoundHalfAway and IntToText cover conversion to integers,
 * rounding and integer texts.
 */
#include "core/text/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace lq {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// printf's "%.13g" with at least three exponent digits: the form every number text takes.
std::string PrintfReference(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.13g", value);
  std::string text = buf;
  // Padding the exponent to three digits makes printf's output comparable with FormatReal's.
  const std::size_t e = text.find('e');
  // The number of exponent digits is the text after 'e' and its sign. Any shortfall below three is
  // made up with zeros. For example, "1e+15" has e = 1 and size 5, so 2 digits; one '0' goes in at
  // position 3, giving "1e+015".
  if (e != std::string::npos && text.size() - (e + 2) < 3)
    text.insert(e + 2, 3 - (text.size() - (e + 2)), '0');
  return text;
}

TEST(FormatReal, ThirteenDigitGeneralForm) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {7, "7"},
      {-10, "-10"},
      {85, "85"},
      {0.5, "0.5"},
      {-3.5, "-3.5"},
      {1.0 / 3.0, "0.3333333333333"},
      {2.0 / 3.0, "0.6666666666667"},
      {314.0 / 168.0, "1.869047619048"},
      {0.1 + 0.2, "0.3"},
      {66.67, "66.67"},
      {123456.7890123456, "123456.7890123"},
      // plain decimal for decimal exponents -4..12
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {-0.0001, "-0.0001"},
      {123456789012.0, "123456789012"},
      {1234567890123.0, "1234567890123"},
      {9999999999999.0, "9999999999999"},
      {-9999999999999.0, "-9999999999999"},
      // otherwise mantissa, "e", sign and at least three exponent digits
      {1e15, "1e+015"},
      {5e-5, "5e-005"},
      {1e-5, "1e-005"},
      {9.999999999954e-6, "9.999999999954e-006"},
      {1e13, "1e+013"},
      {-1e13, "-1e+013"},
      {12345678901234.0, "1.234567890123e+013"},
      {99999999999994.0, "9.999999999999e+013"},
      {9999999999999.5, "1e+013"},  // rounding to 13 digits moves the exponent
      {0.000099999999999996, "0.0001"},
      {1152921504606846976.0, "1.152921504607e+018"},
      {1e100, "1e+100"},
      {-2.5e-300, "-2.5e-300"},
      {1.7976931348623157e308, "1.797693134862e+308"},
      {4.9406564584124654e-324, "4.940656458412e-324"},
      // non-finite values
      {kInf, "1.#INF"},
      {-kInf, "-1.#INF"},
      {std::copysign(std::numeric_limits<double>::quiet_NaN(), -1.0), "-1.#IND"},
      {std::copysign(std::numeric_limits<double>::quiet_NaN(), 1.0), "1.#QNAN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatReal(c.value), c.text) << c.value;
    // WriteReal fills a caller's buffer of kRealTextCapacity bytes and returns the length. It must
    // write exactly what FormatReal returns.
    char buf[kRealTextCapacity];
    EXPECT_EQ(std::string(buf, WriteReal(c.value, buf)), c.text) << c.value;
  }
}

// The quick writer (shortest digits rounded to 13) against printf, on every kind of double:
// random bit patterns, short decimals, values on and next to the 13-digit half-way points.
TEST(FormatReal, AgreesWithPrintf) {
  // A fixed seed makes every run check the same values.
  std::mt19937_64 random(13);
  int failures = 0;
  auto check = [&](double value) {
    // Non-finite values are skipped because printf's texts for them differ from FormatReal's.
    // Reporting stops after ten failures.
    if (!std::isfinite(value) || failures >= 10) return;
    const std::string expected = PrintfReference(value);
    const std::string actual = FormatReal(value);
    if (actual != expected) {
      ++failures;
      ADD_FAILURE() << std::hexfloat << value << ": " << actual << " instead of " << expected;
    }
  };
  for (int k = 0; k < 200000; ++k) {
    // Random bit patterns reach every exponent, subnormals and NaNs included. The non-finite ones
    // are skipped by check.
    std::uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    check(value);
    // short decimals and quotients such as formulas produce
    const double a = static_cast<double>(random() % 100000) / static_cast<double>(1 + random() % 1000);
    check(a);
    check(-a * std::pow(10.0, static_cast<int>(random() % 40) - 20));
    // 14-digit texts ending in 5: half-way between two 13-digit texts, give or take an ulp
    const double mantissa = static_cast<double>(random() % 9000000000000ULL + 1000000000000ULL) * 10 + 5;
    // The exponent ranges from -20 to 9.
    const double tie = mantissa * std::pow(10.0, static_cast<int>(random() % 30) - 20);
    check(tie);
    // The neighbours on either side of the tie test that the writer rounds by the exact value, not
    // the nearest decimal text.
    check(std::nextafter(tie, 0.0));
    check(std::nextafter(tie, kInf));
    // subnormals
    const std::uint64_t subnormal_bits = random() & 0x800FFFFFFFFFFFFFULL;
    std::memcpy(&value, &subnormal_bits, sizeof value);
    check(value);
  }
}

struct ReadCase {
  const char* text;
  double value;
  // length is the number of bytes read, leading white space included, and 0 when no number starts
  // the text.
  std::size_t length;
};

// An exponent mark with no digits after it is not read. Hex, "inf" and "nan" are not read either,
// unlike strtod. The "1.#INF" texts FormatReal writes read back only as far as "1.".
TEST(ReadNumberPrefix, LongestLeadingNumber) {
  // clang-format off
  const ReadCase cases[] = {
      {"", 0, 0},          {"abc", 0, 0},        {"  42abc", 42, 4},  {"-7.5x", -7.5, 4},   {"1e3", 1000, 3},
      {"1E-2", 0.01, 4},   {"1e", 1, 1},         {"1e+", 1, 1},       {"1e+x", 1, 1},       {".5", 0.5, 2},
      {"5.", 5, 2},        {"1.e2", 100, 4},     {"+3", 3, 2},        {"-", 0, 0},          {"+.", 0, 0},
      {".e1", 0, 0},       {"--1", 0, 0},        {"+-1", 0, 0},       {"005", 5, 3},        {"0500", 500, 4},
      {"1,5", 1, 1},       {"\t\n 9", 9, 4},     {"0x10", 0, 1},      {"inf", 0, 0},        {"nan", 0, 0},
      {"1.#INF", 1, 2},    {"-1.#IND", -1, 3},   {"1.2.3", 1.2, 3},   {"1e+015", 1e15, 6},  {"2.50", 2.5, 4},
      {"1e+015+5", 1e15, 6}, {"0.0000001", 1e-7, 9}, {"-0", -0.0, 2},
  };
  // clang-format on
  for (const auto& c : cases) {
    // Presetting length to 99 makes a call that leaves it untouched fail.
    std::size_t length = 99;
    const double value = ReadNumberPrefix(c.text, &length);
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(length, c.length) << c.text;
  }
  // EXPECT_EQ treats -0 and 0 as equal, so the sign is checked on its own.
  EXPECT_TRUE(std::signbit(ReadNumberPrefix("-0")));
}

// Too large a value reads as ±infinity and too small a value as 0, as strtod gives, however long
// the digits or exponent are.
TEST(ReadNumberPrefix, RangeEndsAsStrtod) {
  const std::string nines(5000, '9');
  EXPECT_EQ(ReadNumberPrefix(nines), kInf);
  EXPECT_EQ(ReadNumberPrefix("-" + nines), -kInf);
  EXPECT_EQ(ReadNumberPrefix("1e400"), kInf);
  EXPECT_EQ(ReadNumberPrefix("1e99999999999999999999"), kInf);
  EXPECT_EQ(ReadNumberPrefix("1e-400"), 0.0);
  EXPECT_EQ(ReadNumberPrefix("0." + std::string(400, '0') + "1"), 0.0);
  // 300 zeros after the point, then "1e300", cancel to 0.1. Digits past the double range must be
  // weighed with the exponent before any rounding.
  EXPECT_EQ(ReadNumberPrefix("0." + std::string(300, '0') + "1e300"), 0.1);
  EXPECT_EQ(ReadNumberPrefix("4.9406564584124654e-324"), 4.9406564584124654e-324);
  EXPECT_EQ(ReadNumberPrefix(std::string(300, '0') + "7"), 7.0);
  // around both ends of the range every text reads as strtod reads it
  // clang-format off
  const std::string edges[] = {
      "1e308", "1.7976931348623157e308", "1.7976931348623159e308", "1.8e308", std::string(308, '9'),
      std::string(309, '9'), std::string(310, '9'), "0." + std::string(309, '9') + "e309", "2.4703282292062328e-324",
      "2.4703282292062327e-324", "2.4e-324", "0." + std::string(323, '0') + "5", "0." + std::string(324, '0') + "9",
      "0." + std::string(325, '0') + "9", "1e-325", "123e-326", "0.00001e-320", "100000e303", "0.001e311",
  };
  // clang-format on
  for (const std::string& text : edges) {
    // In the "C" locale strtod serves as the reference reading.
    const double expected = std::strtod(text.c_str(), nullptr);
    EXPECT_EQ(ReadNumberPrefix(text), expected) << text;
    EXPECT_EQ(ReadNumberPrefix("-" + text), -expected) << text;
  }
  std::size_t length = 0;
  // The digits end the number at "+1", so length is the 5000 nines alone.
  ReadNumberPrefix(nines + "+1", &length);
  EXPECT_EQ(length, nines.size());
}

// Correct rounding everywhere: the exact reading and the library reading against strtod.
TEST(ReadNumberPrefix, AgreesWithStrtod) {
  // A fixed seed makes every run check the same texts.
  std::mt19937_64 random(21);
  int failures = 0;
  for (int k = 0; k < 100000 && failures < 10; ++k) {
    // Texts are up to 18 digits cut to a random length, with an optional point, an exponent from
    // -350 to 349, and up to 29 leading zeros.
    std::string text = std::to_string(random() % 1000000000000000000ULL);
    text.resize(1 + random() % text.size());
    if (random() % 2) text.insert(random() % (text.size() + 1), ".");
    if (random() % 3 == 0) text += "e" + std::to_string(static_cast<int>(random() % 700) - 350);
    if (random() % 5 == 0) text.insert(0, std::string(random() % 30, '0'));
    const double expected = std::strtod(text.c_str(), nullptr);
    const double actual = ReadNumberPrefix(text);
    // Comparing bits, not values, also catches a sign error on zero.
    if (std::memcmp(&expected, &actual, sizeof actual) != 0) {
      ++failures;
      ADD_FAILURE() << text << ": " << actual << " instead of " << expected;
    }
  }
}

// Qt sets the process locale from the environment; number texts must not follow it.
TEST(NumberText, IgnoresTheProcessLocale) {
  const char* const locales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
  const char* chosen = nullptr;
  for (const char* name : locales) {
    if (std::setlocale(LC_ALL, name) != nullptr) {
      chosen = name;
      break;
    }
  }
  // The test only has meaning under a locale that uses a decimal comma.
  if (chosen == nullptr) GTEST_SKIP() << "no locale with a decimal comma installed";
  const double read = ReadNumberPrefix("12345678901234567.5e-3");
  const std::string written = FormatReal(2.5);
  const double parsed = ParseLeadingNumber("1.5");
  // The locale goes back to "C" before the checks, so a failure cannot leave it set for later
  // tests.
  std::setlocale(LC_ALL, "C");
  // 12345678901234567.5 × 10^-3 = 12345678901234.5675, correctly rounded.
  EXPECT_EQ(read, 12345678901234.5675);
  EXPECT_EQ(written, "2.5");
  EXPECT_EQ(parsed, 1.5);
}

// Lengths count UTF-8 bytes, and each full-width character is three. "１e３" is 3 + 1 + 3 = 7. The
// full-width point is not folded, so "１２．５" stops at 12 after 6 bytes. A cut-off full-width
// sequence reads as no number.
TEST(ParseLeadingNumber, FoldsFullWidthDigitsAndSigns) {
  struct Case {
    const char* text;
    double value;
    std::size_t length;
  };
  const Case cases[] = {
      // clang-format off
      {"３０", 30, 6},        {"－１２", -12, 9},  {"＋５", 5, 6},     {"1２3", 123, 5},  {"１２．５", 12, 6},
      {"\xE3\x80\x80" "12", 0, 0},  // the ideographic blank is not white space
      {"Ａ1", 0, 0},          {"  ９x", 9, 5},    {"abc", 0, 0},     {"\xEF\xBC", 0, 0},  {"\xEF", 0, 0},
      {"１e３", 1000, 7},
      // clang-format on
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseLeadingNumber(c.text), c.value) << c.text;
    EXPECT_EQ(LeadingNumberLength(c.text), c.length) << c.text;
  }
}

// Conversion truncates toward zero and saturates past either end. 2^63 is just beyond INT64_MAX,
// and NaN gives 0.
TEST(TruncToInt64, TowardZeroAndSaturating) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    double value;
    std::int64_t result;
  };
  const Case cases[] = {
      {4.7, 4},
      {-4.7, -4},
      {0.999, 0},
      {-0.999, 0},
      {1e300, kMax},
      {-1e300, kMin},
      {kInf, kMax},
      {-kInf, kMin},
      {9223372036854775808.0, kMax},
      {-9223372036854775808.0, kMin},
      {9.2e18, 9200000000000000000},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TruncToInt64(c.value), c.result) << c.value;

  const std::string huge(5000, '9');
  const struct {
    std::string text;
    std::int64_t result;
  } texts[] = {{"180401001", 180401001}, {"4.7", 4},      {"-4.7", -4}, {"-", 0}, {"x5", 0}, {huge, kMax},
               {"-" + huge, kMin},       {"１８０", 180}, {"12期", 12}};
  // ParseLeadingInt reads the leading number and then truncates it. "4.7" gives 4, "12期" gives 12,
  // and 5000 nines saturate.
  for (const auto& t : texts) EXPECT_EQ(ParseLeadingInt(t.text), t.result) << t.text;
}

// Ties round away from zero at the given number of decimal places. EXPECT_DOUBLE_EQ allows a few
// ulps, since 0.13 and 66.67 have no exact double.
TEST(RoundHalfAway, AwayFromZero) {
  struct Case {
    double value;
    int places;
    double result;
  };
  const Case cases[] = {
      {2.5, 0, 3},      {-2.5, 0, -3},      {0.5, 0, 1},           {-0.5, 0, -1},      {2.4, 0, 2},
      {0.125, 2, 0.13}, {-0.125, 2, -0.13}, {66.666666, 2, 66.67}, {33.333, 2, 33.33}, {12.5, 0, 13},
      {100, 2, 100},    {1e300, 2, 1e300},  {0.3125, 3, 0.313},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(RoundHalfAway(c.value, c.places), c.result) << c.value;
  // Infinity passes through unchanged and NaN stays NaN.
  EXPECT_EQ(RoundHalfAway(kInf, 2), kInf);
  EXPECT_TRUE(std::isnan(RoundHalfAway(std::numeric_limits<double>::quiet_NaN(), 2)));
}

TEST(IntToText, Decimal) {
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(-5), "-5");
  EXPECT_EQ(IntToText(180401001), "180401001");
  // INT64_MIN is the one value whose negation does not fit in int64_t.
  EXPECT_EQ(IntToText(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(IntToText(std::numeric_limits<std::int64_t>::max()), "9223372036854775807");
}

}  // namespace
}  // namespace lq
