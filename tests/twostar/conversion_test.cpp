#include "tools/twostar/conversion.h"

#include <gtest/gtest.h>

#include "tools/twostar/normalisers.h"
#include "tools/twostar/number_list.h"

namespace lq::twostar {
namespace {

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
  EXPECT_EQ(ConversionCountText(CountItems(TwoStarToThreeStar("12 34 "))), "大底注数：20注！");
  EXPECT_EQ(ConversionCountText(CountItems(TwoStarToThreeStar(""))), "大底注数：0注！");
}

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

TEST(TwoStarConversion, RoundTripGivesTheNumbersOnceAscending) {
  const std::string two = "45 07 45 99 ";
  EXPECT_EQ(ThreeStarToTwoStar(TwoStarToThreeStar(two)), NormaliseTwoStarText(two));
  EXPECT_EQ(ThreeStarToTwoStar(TwoStarToThreeStar(TwoStarUniverse())),
            NormaliseTwoStarText(TwoStarUniverse()));
}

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
  EXPECT_FALSE(IntersectThreeStarWithTwoStar("", "23 ").has_value());
  EXPECT_EQ(IntersectionCountText(2), "2注！");
}

}  // namespace
}  // namespace lq::twostar
