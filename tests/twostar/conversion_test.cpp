/*
 * Checks the two-star and three-star text conversions and the intersection through their outputs
 * alone. Converting to three-star spreads each two-star number over the ten hundreds digits.
 * Converting back keeps each two-digit ending once, in ascending order. The intersection keeps the
 * three-star items whose ending occurs in the two-star text. Blanks, carriage returns and line
 * feeds all separate items, and the count texts are built from CountItems on the produced lists.
 */
#include "tools/twostar/conversion.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tools/twostar/normalisers.h"
#include "tools/twostar/number_list.h"

namespace lq::twostar {
namespace {

// Each valid two-star number gives ten items, 0 to 9 put in front of it, in input order. In the
// last case the repeated 12 gives its ten items only once, and 1, 123, ab and 3x give nothing. The
// third case shows that a double blank yields no empty item.
TEST(TwoStarConversion, TwoStarToThreeStar) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"12 34 ", "012 112 212 312 412 512 612 712 812 912 034 134 234 334 434 534 634 734 834 934 "},
      {"", ""},
      {"12  34 ", "012 112 212 312 412 512 612 712 812 912 034 134 234 334 434 534 634 734 834 934 "},
      {"12 12 1 123 ab 3x ", "012 112 212 312 412 512 612 712 812 912 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TwoStarToThreeStar(c.in), c.out) << c.in;
  }
  // 12 and 34 give 2 × 10 = 20 items; the empty input counts 0.
  EXPECT_EQ(ConversionCountText(CountItems(TwoStarToThreeStar("12 34 "))), "大底注数：20注！");
  EXPECT_EQ(ConversionCountText(CountItems(TwoStarToThreeStar(""))), "大底注数：0注！");
}

// The ending is the last two digits of an item: 1234 gives 34 and a bare 99 gives 99, while 5 and
// ab give nothing. The output is ascending without repeats, so 512 and 312 give one 12. Every item
// ends in a blank, even when the input's last item has none.
TEST(TwoStarConversion, ThreeStarToTwoStar) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"512 312 899 ", "12 99 "},
      {"", ""},
      {"5 ab 1234 ", "34 "},
      {"99 07", "07 99 "},
  };
  for (const auto& c : cases) EXPECT_EQ(ThreeStarToTwoStar(c.in), c.out) << c.in;
}

// 45 07 45 99 comes back as the normalised text, so the round trip drops the repeated 45 and
// sorts; the universe case checks that all hundred numbers survive the trip.
TEST(TwoStarConversion, RoundTripGivesTheNumbersOnceAscending) {
  const std::string two = "45 07 45 99 ";
  EXPECT_EQ(ThreeStarToTwoStar(TwoStarToThreeStar(two)), NormaliseTwoStarText(two));
  EXPECT_EQ(ThreeStarToTwoStar(TwoStarToThreeStar(TwoStarUniverse())),
            NormaliseTwoStarText(TwoStarUniverse()));
}

// A three-star item is kept when it is exactly three digits and its last two digits occur as a
// substring of the two-star text. Items keep their order and their repeats: 789 123 789 against 89
// gives 789 789.
TEST(TwoStarConversion, IntersectThreeStarWithTwoStar) {
  struct Case {
    std::string three, two, out;
  } cases[] = {
      {"123 456 789 ", "23 89 ", "123 789 "},
      {"123 ", "123 ", "123 "},  // the ending 23 is found anywhere in the two-star text
      {"123 456 ", "", ""},
      {"123  789 ", "23 89 ", "123 789 "},  // an empty item is no three-digit number
      {"789 123 789 ", "89 ", "789 789 "},
      {"12 abc 1234 ", "12 23 34 ", ""},
  };
  for (const auto& c : cases) {
    const auto r = IntersectThreeStarWithTwoStar(c.three, c.two);
    ASSERT_TRUE(r.has_value()) << c.three;
    EXPECT_EQ(*r, c.out) << c.three << "|" << c.two;
  }
  // Only an empty three-star text yields no value; an empty two-star text yields an empty result
  // that still has a value.
  EXPECT_FALSE(IntersectThreeStarWithTwoStar("", "23 ").has_value());
  EXPECT_EQ(IntersectionCountText(2), "2注！");
}

// A line break separates numbers as a blank does, whatever its form: a column of numbers, lines
// of numbers pasted from a text file or from the filter tools' result boxes.
TEST(TwoStarConversion, LineBreaksSeparateNumbers) {
  // The list that 12, 34 and 56 give; every line-break case below expects it, whatever separators
  // surround the numbers.
  const std::string from_12_34_56 =
      "012 112 212 312 412 512 612 712 812 912 034 134 234 334 434 534 634 734 834 934 "
      "056 156 256 356 456 556 656 756 856 956 ";
  struct Case {
    const char* name;
    std::string in, out;
  } to_three[] = {
      {"LF", "12\n34\n56", from_12_34_56},
      {"CRLF", "12\r\n34\r\n56\r\n", from_12_34_56},
      {"CR", "12\r34\r56", from_12_34_56},
      {"mixed", "12\r\n34\n56\n", from_12_34_56},
      {"blanks beside breaks", "12 \r\n 34 \n56 ", from_12_34_56},
      {"empty lines", "\r\n12\r\n\r\n34 56\n\n", from_12_34_56},
  };
  for (const auto& c : to_three) EXPECT_EQ(TwoStarToThreeStar(c.in), c.out) << c.name;

  struct ToTwo {
    const char* name;
    std::string in, out;
  } to_two[] = {
      {"LF", "512\n312\n899", "12 99 "},
      {"CRLF", "512\r\n312\r\n899\r\n", "12 99 "},
      {"mixed", "512 307\r\n312\n899 ", "07 12 99 "},
  };
  for (const auto& c : to_two) EXPECT_EQ(ThreeStarToTwoStar(c.in), c.out) << c.name;

  struct Intersect {
    const char* name;
    std::string three, two, out;
  } intersect[] = {
      {"LF", "123\n456\n789", "23 89 ", "123 789 "},
      {"CRLF", "123\r\n456\r\n789\r\n", "23\r\n89\r\n", "123 789 "},
      {"mixed", "123 456\r\n789 100\n223", "23\n89 00", "123 789 100 223 "},
      {"blanks beside breaks", "123 \r\n456 \n 789", "89", "789 "},
      // Numbers in a two-star text on lines of their own do not run into each other.
      {"no ending across a break", "123 234 ", "12\r\n34", "234 "},
  };
  for (const auto& c : intersect) {
    const auto r = IntersectThreeStarWithTwoStar(c.three, c.two);
    ASSERT_TRUE(r.has_value()) << c.name;
    EXPECT_EQ(*r, c.out) << c.name;
  }
}

// Ten numbers a line over a hundred lines: every number of every line takes part.
TEST(TwoStarConversion, LinesOfNumbersKeepEveryMatch) {
  // Builds 000 to 999 in order, ten per line, with a blank inside a line and CRLF after the tenth
  // item. expected gets every item whose last two digits are below 64, in the same order.
  std::string three, expected;
  for (int line = 0; line < 100; ++line) {
    for (int i = 0; i < 10; ++i) {
      // line * 10 + i runs from 0 to 999, so the modulo leaves every value as it is here.
      const int n = (line * 10 + i) % 1000;
      // Four bytes hold three digits and the terminator; item[3] below does the same for two
      // digits.
      char item[4];
      std::snprintf(item, sizeof item, "%03d", n);
      three += item;
      three += i == 9 ? "\r\n" : " ";
      if (n % 100 < 64) expected += std::string(item) + " ";
    }
  }
  // The two-star text holds 00 to 63, each on a line of its own that ends in CRLF.
  std::string two;
  for (int n = 0; n < 64; ++n) {
    char item[3];
    std::snprintf(item, sizeof item, "%02d", n);
    two += item;
    two += "\r\n";
  }
  const auto r = IntersectThreeStarWithTwoStar(three, two);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, expected);
  // 64 endings match in each of the ten hundreds: 64 × 10 = 640.
  EXPECT_EQ(CountItems(*r), 640u);
}

}  // namespace
}  // namespace lq::twostar
