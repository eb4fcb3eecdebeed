// Intersection, differences, union and the prize check.
#include "tools/threestar/set_operations.h"

#include <gtest/gtest.h>

namespace lq::threestar {
namespace {

// All four operations report their count with the same text. Merge returns an ascending list,
// while intersection keeps A's order. Numbers match as whole items, so 123 is not found inside
// "012 345 ".
TEST(SetOperationsTest, Table) {
  using Op = SetResult (*)(std::string_view, std::string_view);
  const struct {
    const char* what;
    Op op;
    const char* a;
    const char* b;
    const char* list;
    int count;
  } cases[] = {
      {"intersect", ThreeStarIntersectAB, "001 002 003 ", "002 003 004 ", "002 003 ", 2},
      {"A without B", ThreeStarRemoveBFromA, "001 002 003 ", "002 003 004 ", "001 ", 1},
      {"B without A", ThreeStarRemoveAFromB, "001 002 003 ", "002 003 004 ", "004 ", 1},
      {"merge", ThreeStarMergeAB, "001 002 003 ", "002 003 004 ", "001 002 003 004 ", 4},
      {"intersect empty A", ThreeStarIntersectAB, "", "002 ", "", 0},
      {"intersect empty B", ThreeStarIntersectAB, "002 ", "", "", 0},
      {"A without empty B", ThreeStarRemoveBFromA, "001 002 ", "", "001 002 ", 2},
      {"empty A without B", ThreeStarRemoveBFromA, "", "001 ", "", 0},
      {"B without empty A", ThreeStarRemoveAFromB, "", "001 002 ", "001 002 ", 2},
      {"empty B without A", ThreeStarRemoveAFromB, "001 ", "", "", 0},
      {"both empty", ThreeStarRemoveBFromA, "", "", "", 0},
      {"merge empty B", ThreeStarMergeAB, "005 001 ", "", "001 005 ", 2},
      {"merge empty A", ThreeStarMergeAB, "", "999 ", "999 ", 1},
      {"intersect keeps A's order", ThreeStarIntersectAB, "900 100 500 ", "100 500 900 ", "900 100 500 ", 3},
      {"intersect is not a sub-text match", ThreeStarIntersectAB, "123 ", "012 345 ", "", 0},
  };
  for (const auto& c : cases) {
    const SetResult r = c.op(c.a, c.b);
    EXPECT_EQ(r.list, c.list) << c.what;
    EXPECT_EQ(r.count_text, "交集后剩余:" + std::to_string(c.count) + "注！") << c.what;
  }
}

// The drawn number must be exactly three ASCII digits; full-width digits give NeedNumber. A hit
// needs the drawn number as a whole item of the result text, with or without a trailing space. Any
// other result text, including a status message, gives Miss.
TEST(PrizeCheckTest, Table) {
  const struct {
    const char* drawn;
    const char* result;
    PrizeCheck expected;
  } cases[] = {
      {"", "123 456", PrizeCheck::NeedNumber}, {"12", "123 456", PrizeCheck::NeedNumber},
      {"1a3", "1a3 ", PrizeCheck::NeedNumber}, {"１２３", "123", PrizeCheck::NeedNumber},
      {"123", "123 456", PrizeCheck::Hit},     {"456", "123 456", PrizeCheck::Hit},
      {"456", "123 456 ", PrizeCheck::Hit},    {"234", "123 456", PrizeCheck::Miss},
      {"234", "1234", PrizeCheck::Miss},       {"123", "缩水中...请稍后...", PrizeCheck::Miss},
      {"000", "", PrizeCheck::Miss},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CheckPrizeNumber(c.drawn, c.result), c.expected) << c.drawn << " in " << c.result;
}

}  // namespace
}  // namespace lq::threestar
