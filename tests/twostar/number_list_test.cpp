/*
 * Checks the text form of a two-star list: the universe string, how text splits into items, and
 * how killing a number changes the text. A list is numbers joined by single blanks, with or
 * without a blank after the last one. The tests hold that parsing and then printing gives the text
 * back, and that a kill never leaves two blanks together. A seeded random test compares kills
 * against a plain text model.
 */
#include "tools/twostar/number_list.h"

#include <gtest/gtest.h>

#include <random>

namespace lq::twostar {
namespace {

// Builds the numbers from..to joined by blanks, so Range(97, 99, true) is "97 98 99 ". An empty
// range gives "" even when blank_after_last is set.
std::string Range(int from, int to, bool blank_after_last) {
  std::string s;
  for (int n = from; n <= to; ++n) {
    if (!s.empty()) s += ' ';
    s += TwoStarNumbers()[static_cast<std::size_t>(n)];
  }
  if (blank_after_last && !s.empty()) s += ' ';
  return s;
}

TEST(TwoStarNumberSet, UniverseHasNoBlankAfter99) {
  const std::string& u = TwoStarUniverse();
  // 100 numbers of two characters each, plus 99 blanks between them, make 299 characters.
  EXPECT_EQ(u.size(), 299u);
  EXPECT_EQ(u.substr(0, 6), "00 01 ");
  EXPECT_EQ(u.substr(u.size() - 5), "98 99");
  EXPECT_EQ(CountItems(u), 100u);
}

TEST(TwoStarNumberSet, SplitFollowsTheListRule) {
  struct Case {
    std::string text;
    std::vector<std::string> items;
  } cases[] = {
      {"", {}},
      {"12", {"12"}},
      {"12 ", {"12"}},
      {"12 34", {"12", "34"}},
      {"12  34 ", {"12", "", "34"}},
      {" ", {""}},
      {"12  ", {"12", ""}},
      {" 12", {"", "12"}},
  };
  // Each blank ends an item, and a final blank ends the last item without adding an empty one. So
  // "12  " is "12" followed by an empty item, and the count always equals the number of items.
  for (const auto& c : cases) {
    EXPECT_EQ(SplitItems(c.text), c.items) << '"' << c.text << '"';
    EXPECT_EQ(CountItems(c.text), c.items.size()) << '"' << c.text << '"';
  }
}

TEST(TwoStarNumberSet, KillKeepsTheListForm) {
  struct Case {
    std::string list, number, after;
    bool killed;
  } cases[] = {
      {"", "05", "", false},
      {TwoStarUniverse(), "99", Range(0, 98, true), true},
      {TwoStarUniverse(), "00", Range(1, 99, false), true},
      {Range(97, 99, true), "99", "97 98 ", true},
      {"99", "99", "", true},
      {"99 ", "99", "", true},
      {"12 34 ", "56", "12 34 ", false},
      {"12 34", "1", "12 34", false},
      {"123 12 ", "12", "123 ", true},
  };
  // Each survivor keeps the blank that followed it. Killing 99 from the universe leaves "... 98 "
  // with a final blank, while killing 00 leaves no final blank. Matching is by whole item: "12"
  // kills only the item 12 in "123 12 ", and "1" kills nothing.
  for (const auto& c : cases) {
    TwoStarList list = TwoStarList::Parse(c.list);
    const std::size_t before = list.Items().size();
    EXPECT_EQ(list.Kill(c.number), c.killed) << c.list << " - " << c.number;
    EXPECT_EQ(list.Text(), c.after) << c.list << " - " << c.number;
    // A successful kill shrinks the item count by exactly one; a failed kill leaves it unchanged.
    EXPECT_EQ(list.Items().size(), before - (c.killed ? 1 : 0));
    EXPECT_EQ(list.Text().find("  "), std::string::npos);
  }
}

TEST(TwoStarNumberSet, KillingTwiceChangesNothingTheSecondTime) {
  TwoStarList list = TwoStarList::Parse(TwoStarUniverse());
  ASSERT_TRUE(list.Kill("33"));
  const std::string once = list.Text();
  // The second kill returns false and leaves the text as it was, while the neighbouring 34 stays.
  EXPECT_FALSE(list.Kill("33"));
  EXPECT_EQ(list.Text(), once);
  EXPECT_FALSE(list.Contains("33"));
  EXPECT_TRUE(list.Contains("34"));
}

TEST(TwoStarNumberSet, AppendBuildsTheNormalForm) {
  TwoStarList list;
  list.Append("07");
  list.Append("03");
  EXPECT_EQ(list.Text(), "07 03 ");
}

// Random lists in both end forms, with kills in random order, against a plain text model:
// the text after each kill is the survivors each with the separator that followed it.
TEST(TwoStarNumberSet, RoundTripsAndKillsMatchATextModel) {
  // The fixed seed makes every run see the same 2000 lists. Each list keeps about a third of the
  // numbers, shuffled, and ends with a blank or not at random.
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::string> numbers;
    for (const auto& n : TwoStarNumbers())
      if (rng() % 3 == 0) numbers.push_back(n);
    std::shuffle(numbers.begin(), numbers.end(), rng);
    const bool trailing = rng() % 2;
    std::string text;
    for (std::size_t i = 0; i < numbers.size(); ++i)
      text += numbers[i] + ((i + 1 < numbers.size() || trailing) ? " " : "");
    TwoStarList list = TwoStarList::Parse(text);
    // Parse followed by Text must give back the very same text, in either end form.
    ASSERT_EQ(list.Text(), text);
    std::vector<bool> alive(numbers.size(), true);
    for (int k = 0; k < 10 && !numbers.empty(); ++k) {
      const std::size_t victim = rng() % numbers.size();
      list.Kill(numbers[victim]);
      alive[victim] = false;
      std::string model;
      for (std::size_t i = 0; i < numbers.size(); ++i)
        if (alive[i]) model += numbers[i] + ((i + 1 < numbers.size() || trailing) ? " " : "");
      ASSERT_EQ(list.Text(), model);
      // The model text must also pass through a parse unchanged, so a kill never yields a form
      // that Parse would rewrite.
      ASSERT_EQ(TwoStarList::Parse(model).Text(), model);
    }
  }
}

}  // namespace
}  // namespace lq::twostar
