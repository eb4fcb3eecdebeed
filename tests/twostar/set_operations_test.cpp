/*
 * Checks the four A/B operations on normalised lists: the intersection, each difference, and a
 * merge that keeps only members of a given base. It also checks the text for the remaining count.
 * Results keep the form with a blank after each number. Removal keeps A's order and drops every
 * copy, so "09 05 01 05 " minus "05 " is "09 01 ".
 */
#include "tools/twostar/set_operations.h"

#include <gtest/gtest.h>

#include "tools/twostar/number_list.h"

namespace lq::twostar {
namespace {

TEST(TwoStarSetOps, TheFourOperations) {
  const std::string a = "01 02 03 ", b = "02 03 04 ";
  EXPECT_EQ(TwoStarIntersectAB(a, b), "02 03 ");
  EXPECT_EQ(TwoStarRemoveBFromA(a, b), "01 ");
  EXPECT_EQ(TwoStarRemoveAFromB(a, b), "04 ");
  EXPECT_EQ(TwoStarMergeAB(a, b, TwoStarUniverse()), "01 02 03 04 ");
  // The count text is built from the number of items in A minus B, here one.
  EXPECT_EQ(RemovedCountText(CountItems(TwoStarRemoveBFromA(a, b))), "本次缩水剩余(1)注");
}

TEST(TwoStarSetOps, EmptyLists) {
  struct Case {
    std::string a, b, intersect, a_minus_b, b_minus_a;
  } cases[] = {
      {"", "", "", "", ""},
      {"01 02 ", "", "", "01 02 ", ""},  // an empty subtrahend leaves the minuend whole
      {"", "05 ", "", "", "05 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TwoStarIntersectAB(c.a, c.b), c.intersect) << c.a << "|" << c.b;
    EXPECT_EQ(TwoStarRemoveBFromA(c.a, c.b), c.a_minus_b) << c.a << "|" << c.b;
    EXPECT_EQ(TwoStarRemoveAFromB(c.a, c.b), c.b_minus_a) << c.a << "|" << c.b;
  }
}

TEST(TwoStarSetOps, MergeIsLimitedToTheLastRunsBase) {
  // With the base "01 02 ", the union of 03 and 04 keeps nothing, and the union of 01, 03 and 02
  // keeps only 01 and 02.
  EXPECT_EQ(TwoStarMergeAB("03 ", "04 ", "01 02 "), "");
  EXPECT_EQ(TwoStarMergeAB("01 03 ", "02 ", "01 02 "), "01 02 ");
  EXPECT_EQ(TwoStarMergeAB("", "", TwoStarUniverse()), "");
}

TEST(TwoStarSetOps, RemovalKeepsOrderAndRemovesEveryOccurrence) {
  EXPECT_EQ(TwoStarRemoveBFromA("09 05 01 05 ", "05 "), "09 01 ");
  EXPECT_EQ(TwoStarRemoveBFromA("01 02 03 ", "01 02 03 "), "");
}

}  // namespace
}  // namespace lq::twostar
