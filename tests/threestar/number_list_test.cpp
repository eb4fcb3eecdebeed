// Three-star lists, the constant lists and RemoveDuplicateItems.
#include "tools/threestar/number_list.h"

#include <gtest/gtest.h>

#include <set>

#include "tools/threestar/tables.h"

namespace lq::threestar {
namespace {

// The universe text is 1000 entries of four characters (three digits and a space), from 000 to
// 999. The box text drops the final space, giving 3999 characters. Read accepts both forms, and
// Text reproduces the universe exactly.
TEST(ThreeStarListTest, ReadsUniverseAndEmptyText) {
  EXPECT_EQ(ThreeStarUniverse().size(), 4000u);
  EXPECT_EQ(ThreeStarUniverse().substr(0, 8), "000 001 ");
  EXPECT_EQ(ThreeStarUniverse().substr(3992), "998 999 ");
  EXPECT_EQ(ThreeStarUniverseBoxText().size(), 3999u);
  EXPECT_EQ(ThreeStarUniverseBoxText().back(), '9');
  EXPECT_EQ(ThreeStarList::Read(ThreeStarUniverse()).Count(), 1000);
  EXPECT_EQ(ThreeStarList::Read(ThreeStarUniverseBoxText()).Count(), 1000);
  EXPECT_EQ(ThreeStarList::Read("").Count(), 0);
  EXPECT_EQ(ThreeStarList::Read(ThreeStarUniverse()).Text(), ThreeStarUniverse());
}

// Read splits on spaces only and skips any piece that is not exactly three digits. Runs of spaces
// collapse, and every kept number is written with one trailing space. A tab is not a separator, so
// "123\t456" is one piece and is skipped.
TEST(ThreeStarListTest, ReadSkipsPiecesThatAreNotThreeDigits) {
  const struct {
    const char* text;
    const char* listed;
  } cases[] = {
      {"123 045 ", "123 045 "}, {"123  045", "123 045 "}, {"12 1234 abc 045", "045 "},
      {" 123", "123 "},         {"1a3 999", "999 "},      {"123\t456 789", "789 "},
  };
  for (const auto& c : cases) EXPECT_EQ(ThreeStarList::Read(c.text).Text(), c.listed) << c.text;
}

// Kill removes the number wherever it occurs and leaves the rest in order. The universe minus 999
// is 999 entries of four characters, 3996 in all. Killing a number already gone changes nothing.
TEST(ThreeStarListTest, KillRemovesEveryOccurrenceAndKeepsOrder) {
  ThreeStarList universe = ThreeStarList::Read(ThreeStarUniverse());
  universe.Kill(999);
  EXPECT_EQ(universe.Count(), 999);
  EXPECT_EQ(universe.Text().size(), 3996u);
  EXPECT_EQ(universe.Text().substr(3988), "997 998 ");
  universe.Kill(999);
  EXPECT_EQ(universe.Count(), 999);

  ThreeStarList twice = ThreeStarList::Read("123 456 123 ");
  EXPECT_TRUE(twice.Contains(123));
  twice.Kill(123);
  EXPECT_EQ(twice.Text(), "456 ");
  EXPECT_FALSE(twice.Contains(123));
  twice.Append(123);  // appending after a kill must not bring old copies back
  EXPECT_EQ(twice.Text(), "456 123 ");
  EXPECT_EQ(twice.Count(), 2);
}

// Every constant list stores four characters per number, so its size is its count times four. The
// counts follow from digit rules. Six-group: 10·9·8 = 720 all-distinct numbers. Three-group: the
// other 280. roads[0]: digits from {0,3,6,9}, 4³ = 64. roads[1] and roads[2]: 3³ = 27 each.
// Straights: eight runs of three consecutive digits in six orders, 48. The span counts sum to
// 1000.
TEST(ThreeStarListTest, ConstantListsHaveTheirCountsAndSizes) {
  const ThreeStarNumberLists& lists = ThreeStarConstantLists();
  const struct {
    const std::string* text;
    int count;
  } cases[] = {{&lists.group_three, 280}, {&lists.group_six, 720}, {&lists.roads[0], 64},
               {&lists.roads[1], 27},     {&lists.roads[2], 27},   {&lists.straights, 48}};
  for (const auto& c : cases) {
    EXPECT_EQ(ThreeStarList::Read(*c.text).Count(), c.count);
    EXPECT_EQ(c.text->size(), static_cast<std::size_t>(c.count) * 4);
  }
  const int span_counts[] = {10, 54, 96, 126, 144, 150, 144, 126, 96, 54};
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(ThreeStarList::Read(lists.spans[static_cast<std::size_t>(k)]).Count(), span_counts[k]) << k;
  }
  // The three-group list runs ascending over numbers with exactly one repeated digit and then ends
  // with the ten triples. 1120 = 280·4, and the last 44 characters are 998 followed by 000 to 999
  // in steps of 111.
  EXPECT_EQ(lists.group_three.substr(0, 12), "001 002 003 ");
  EXPECT_EQ(lists.group_three.substr(1120 - 44), "998 000 111 222 333 444 555 666 777 888 999 ");
  // 2880 = 720·4 and 192 = 48·4, so these offsets address the last entries of the six-group and
  // straight lists.
  EXPECT_EQ(lists.group_six.substr(0, 8), "012 013 ");
  EXPECT_EQ(lists.group_six.substr(2880 - 4), "987 ");
  EXPECT_EQ(lists.straights.substr(0, 24), "012 021 102 120 123 132 ");
  EXPECT_EQ(lists.straights.substr(192 - 8), "978 987 ");
}

// The three-group and six-group lists together cover all 1000 numbers, and so do the ten span
// lists. Killing the 64 roads[0] numbers leaves 936. Straights do not wrap from 9 to 0, so 890,
// 098, 901 and 019 remain.
TEST(ThreeStarListTest, ConstantListsPartitionTheUniverse) {
  const ThreeStarNumberLists& lists = ThreeStarConstantLists();
  ThreeStarList types = ThreeStarList::Read(ThreeStarUniverse());
  types.Kill(ThreeStarList::Read(lists.group_three));
  types.Kill(ThreeStarList::Read(lists.group_six));
  EXPECT_EQ(types.Count(), 0);

  ThreeStarList spans = ThreeStarList::Read(ThreeStarUniverse());
  for (const auto& span : lists.spans) spans.Kill(ThreeStarList::Read(span));
  EXPECT_EQ(spans.Count(), 0);

  ThreeStarList road = ThreeStarList::Read(ThreeStarUniverse());
  road.Kill(ThreeStarList::Read(lists.roads[0]));
  EXPECT_EQ(road.Count(), 936);
  EXPECT_FALSE(road.Contains(0));
  EXPECT_FALSE(road.Contains(999));

  ThreeStarList straight = ThreeStarList::Read(ThreeStarUniverse());
  straight.Kill(ThreeStarList::Read(lists.straights));
  for (int n : {890, 98, 901, 19}) EXPECT_TRUE(straight.Contains(n)) << n;
}

// The pair items are the two-digit texts 00 to 99 in order, except "06" and "66", which gives 98.
TEST(ThreeStarListTest, PairComboItemsLackTheTwoMissingItems) {
  const auto& items = ThreeStarPairComboItems();
  EXPECT_EQ(items.size(), 98u);
  const std::set<std::string> set(items.begin(), items.end());
  EXPECT_FALSE(set.count("06"));
  EXPECT_FALSE(set.count("66"));
  EXPECT_EQ(items.front(), "00");
  EXPECT_EQ(items.back(), "99");
}

// Items are split on the given separator, and empty items and later repeats are dropped. The byte
// sequence E3 80 80 is trimmed from the ends of the whole text but stays inside an item. Matching
// is exact and case-sensitive, and a tab is not trimmed. With "," the joined result keeps a
// trailing separator; with " " it does not.
TEST(RemoveDuplicateItemsTest, Cases) {
  const struct {
    const char* text;
    const char* separator;
    const char* expected;
  } cases[] = {
      {"123 456 123 ", " ", "123 456"},
      {"  123  456 ", " ", "123 456"},
      {"", " ", ""},
      {"   ", " ", ""},
      {"\xE3\x80\x80"
       "123 123\xE3\x80\x80",
       " ", "123"},
      {"123\xE3\x80\x80"
       "456 456",
       " ",
       "123\xE3\x80\x80"
       "456 456"},
      {"\xE3\x80\x80"
       "123 456 \xE3\x80\x80",
       " ", "123 456"},
      {"a,b,,a,c", ",", "a,b,c,"},
      {"A a A", " ", "A a"},
      {"\t1 1", " ", "\t1 1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RemoveDuplicateItems(c.text, c.separator), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace lq::threestar
