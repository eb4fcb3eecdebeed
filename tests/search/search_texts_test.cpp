/*
 * Checks the search texts: the counter "f/count" with f zero-padded to the length of the count
 * text, the test of whether a counter's two halves match, and the split of result lines into a
 * formula and its trailing fields.
 */
#include "core/search/search_texts.h"

#include <gtest/gtest.h>

namespace lq {
namespace {

TEST(SearchCounter, PaddedToTheCountTextsLength) {
  struct Case {
    long long f;
    const char* count;
    const char* counter;
  };
  // The width comes from the count's characters, not its value: 50 against "50a" pads to three
  // digits, giving 050/50a.
  const Case cases[] = {
      {1, "500", "001/500"},    {500, "500", "500/500"},       {1, "7", "1/7"},       {7, "7", "7/7"},
      {1, "0500", "0001/0500"}, {500, "0500", "0500/0500"},    {1, "50a", "001/50a"}, {50, "50a", "050/50a"},
      {3, "50", "03/50"},       {1, "123456", "00001/123456"},
  };
  for (const auto& c : cases) EXPECT_EQ(SearchCounterText(c.f, c.count), c.counter) << c.f << " " << c.count;
}

TEST(SearchCounter, HalvesCloseTheWindowOnlyWhenEqual) {
  // An empty text and a bare "/" count as equal halves, while a text with no slash does not.
  EXPECT_TRUE(CounterHalvesEqual(""));
  EXPECT_TRUE(CounterHalvesEqual("500/500"));
  EXPECT_TRUE(CounterHalvesEqual("0500/0500"));
  EXPECT_TRUE(CounterHalvesEqual("/"));
  EXPECT_FALSE(CounterHalvesEqual("499/500"));
  EXPECT_FALSE(CounterHalvesEqual("050/50a"));
  EXPECT_FALSE(CounterHalvesEqual("abc"));
}

TEST(SearchResultRows, LastThreeFieldsAreTheNumbers) {
  const auto rows = ParseSearchResult("A+B 3 5 95\r\nsin(A) * C 1 2 66.67\r\n");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].formula, "A+B");
  EXPECT_EQ(rows[0].periods, "3");
  EXPECT_EQ(rows[0].codes, "5");
  EXPECT_EQ(rows[0].accuracy, "95");
  EXPECT_EQ(rows[1].formula, "sin(A) * C");
  EXPECT_EQ(rows[1].accuracy, "66.67");
  EXPECT_TRUE(ParseSearchResult("").empty());
  // With only two fields, the first is the formula and the second fills periods, and codes stays
  // empty.
  const auto short_row = ParseSearchResult("A 3\r\n");
  ASSERT_EQ(short_row.size(), 1u);
  EXPECT_EQ(short_row[0].formula, "A");
  EXPECT_EQ(short_row[0].periods, "3");
  EXPECT_EQ(short_row[0].codes, "");
}

}  // namespace
}  // namespace lq
