#include "core/text/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lq {
namespace {

struct FormatCase {
  double value;
  const char* text;
};

TEST(FormatReal, MatchesThirteenDigitGeneralForm) {
  const FormatCase cases[] = {
      {0.0, "0"},
      {85.0, "85"},
      {-3.5, "-3.5"},
      {1e15, "1e+015"},
      {5e-5, "5e-005"},
      {0.0001, "0.0001"},
      {9.999999999954e-6, "9.999999999954e-006"},
      {123456789012.0, "123456789012"},
      {1234567890123.0, "1234567890123"},
      {12345678901234.0, "1.234567890123e+013"},
      {1.0 / 3.0, "0.3333333333333"},
      {2.0 / 3.0, "0.6666666666667"},
      {95.0, "95"},
      {66.67, "66.67"},
      {1e100, "1e+100"},
      {std::numeric_limits<double>::infinity(), "1.#INF"},
      {-std::numeric_limits<double>::infinity(), "-1.#INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatReal(c.value), c.text) << c.value;
}

TEST(FormatReal, NotANumberTexts) {
  const double invalid = std::numeric_limits<double>::infinity() - std::numeric_limits<double>::infinity();
  EXPECT_EQ(FormatReal(std::copysign(invalid, -1.0)), "-1.#IND");
  EXPECT_EQ(FormatReal(std::copysign(invalid, 1.0)), "1.#QNAN");
}

TEST(ParseLeadingNumber, LongestLeadingNumber) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"", 0},           {"abc", 0},        {"  42abc", 42},   {"-7.5x", -7.5},       {"1e3", 1000},
      {"1e", 1},         {"1e+", 1},        {".5", 0.5},       {"5.", 5},             {"+3", 3},
      {"-", 0},          {"３０", 30},      {"－１２", -12},   {"1,5", 1},            {"50a", 50},
      {"0500", 500},     {"\t9", 9},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseLeadingNumber(c.text), c.value) << c.text;
}

TEST(ParseLeadingNumber, HugeRunsSaturate) {
  const std::string huge(5000, '9');
  EXPECT_TRUE(std::isinf(ParseLeadingNumber(huge)));
  EXPECT_EQ(ParseLeadingInt(huge), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(ParseLeadingInt("-" + huge), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(ParseLeadingInt("4.7"), 4);
  EXPECT_EQ(ParseLeadingInt("-4.7"), -4);
}

TEST(RoundHalfAway, AwayFromZero) {
  EXPECT_DOUBLE_EQ(RoundHalfAway(2.5, 0), 3.0);
  EXPECT_DOUBLE_EQ(RoundHalfAway(-2.5, 0), -3.0);
  EXPECT_DOUBLE_EQ(RoundHalfAway(66.666666, 2), 66.67);
  EXPECT_DOUBLE_EQ(RoundHalfAway(1.0005, 3), 1.001);
}

}  // namespace
}  // namespace lq
