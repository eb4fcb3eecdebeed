/*
 * Checks the fixed number tables that the filter stages read: the five type tables, the span and
 * digit-sum tables, the kill sets of the stage controls, and the order of the kill stages. For
 * rule-driven controls the kill set is worked out by applying the control's rule to all 100
 * numbers. That way the test checks both the rule data and the listed results. The type tables
 * together, and the span tables together, must each cover the 100 numbers once.
 */
#include "tools/twostar/tables.h"

#include <gtest/gtest.h>

#include <set>

#include "tools/twostar/filter_stages.h"
#include "tools/twostar/number_list.h"

namespace lq::twostar {
namespace {

// Splits a blank-separated table line into its numbers using the list rule.
std::vector<std::string> Words(const std::string& text) { return SplitItems(text); }

TEST(TwoStarTables, TypeTablesAsListed) {
  const auto& t = TwoStarTypeTables();
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[0].control, "选择框_对子");
  EXPECT_EQ(t[0].numbers, Words("00 11 22 33 44 55 66 77 88 99"));
  EXPECT_EQ(t[1].control, "选择框_连号");
  EXPECT_EQ(t[1].numbers, Words("01 10 12 21 23 32 34 43 45 54 56 65 67 76 78 87 89 98"));
  EXPECT_EQ(t[2].control, "选择框_杂号");
  EXPECT_EQ(t[2].numbers.size(), 54u);
  EXPECT_EQ(std::vector<std::string>(t[2].numbers.begin(), t[2].numbers.begin() + 9),
            Words("02 03 04 07 08 09 13 14 15"));
  EXPECT_EQ(std::vector<std::string>(t[2].numbers.end() - 6, t[2].numbers.end()), Words("90 91 92 95 96 97"));
  EXPECT_EQ(t[3].control, "选择框_假对");
  EXPECT_EQ(t[3].numbers, Words("05 16 27 38 49 50 61 72 83 94"));
  EXPECT_EQ(t[4].control, "选择框_假连");
  EXPECT_EQ(t[4].numbers, Words("06 17 28 39 60 71 82 93"));

  // The multiset counts repeats and the set does not, so both sizes being 100 means the five
  // tables share no number and leave none out (10+18+54+10+8 is 100).
  std::multiset<std::string> all;
  for (const auto& table : t) all.insert(table.numbers.begin(), table.numbers.end());
  EXPECT_EQ(all.size(), 100u);
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 100u);
}

TEST(TwoStarTables, SpanTables) {
  // The span is the gap between the two digits. Span 0 holds the 10 doubles, and each k from 1 to
  // 9 holds 2*(10-k) numbers; span 9 holds only 09 and 90.
  const std::size_t sizes[] = {10, 18, 16, 14, 12, 10, 8, 6, 4, 2};
  std::set<std::string> all;
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(TwoStarSpanTable(k).size(), sizes[k]) << k;
    all.insert(TwoStarSpanTable(k).begin(), TwoStarSpanTable(k).end());
  }
  EXPECT_EQ(all.size(), 100u);
  // Spans 0, 1, 5 and 6 must equal the matching type tables in the same order, not merely as sets.
  EXPECT_EQ(TwoStarSpanTable(0), TwoStarTypeTables()[0].numbers);
  EXPECT_EQ(TwoStarSpanTable(1), TwoStarTypeTables()[1].numbers);
  EXPECT_EQ(TwoStarSpanTable(5), TwoStarTypeTables()[3].numbers);
  EXPECT_EQ(TwoStarSpanTable(6), TwoStarTypeTables()[4].numbers);
  EXPECT_EQ(TwoStarSpanTable(9), Words("09 90"));
}

TEST(TwoStarTables, DigitSumTables) {
  // Table s lists, in rising order, the numbers whose two digits add up to s, from 00 for 0 to 99
  // for 18.
  const char* listed[19] = {"00",
                            "01 10",
                            "02 11 20",
                            "03 12 21 30",
                            "04 13 22 31 40",
                            "05 14 23 32 41 50",
                            "06 15 24 33 42 51 60",
                            "07 16 25 34 43 52 61 70",
                            "08 17 26 35 44 53 62 71 80",
                            "09 18 27 36 45 54 63 72 81 90",
                            "19 28 37 46 55 64 73 82 91",
                            "29 38 47 56 65 74 83 92",
                            "39 48 57 66 75 84 93",
                            "49 58 67 76 85 94",
                            "59 68 77 86 95",
                            "69 78 87 96",
                            "79 88 97",
                            "89 98",
                            "99"};
  for (int s = 0; s < 19; ++s) EXPECT_EQ(TwoStarDigitSumTable(s), Words(listed[s])) << s;
}

// The kill sets of the rule-driven controls, as the window's tables list them.
std::vector<std::string> KilledOnUniverse(const std::string& control) {
  // Looks the control up across all stages. A control with its own number list returns that list
  // as it stands. Otherwise the kill set comes from the control's rule applied to each of the 100
  // numbers in rising order.
  for (const auto& stage : TwoStarKillStages())
    for (const auto& c : stage.controls)
      if (c.control == control) {
        if (!c.numbers.empty()) return c.numbers;
        std::vector<std::string> out;
        for (const auto& n : TwoStarNumbers()) {
          bool kills = false;
          // A DigitSets control kills a number when its tens digit is in tens and its units digit
          // is in units, where an empty set means any digit. As the 路01 case expects, tens 0, 3,
          // 6, 9 with units 1, 4, 7 give 4×3 = 12 numbers.
          if (c.rule == KillRule::DigitSets)
            kills = (c.tens.empty() || c.tens.find(n[0]) != std::string::npos) &&
                    (c.units.empty() || c.units.find(n[1]) != std::string::npos);
          else
            kills = (DigitValue(n[0]) + DigitValue(n[1])) % 10 == c.tail;
          if (kills) out.push_back(n);
        }
        return out;
      }
  // An unknown control fails the test and returns an empty set, so its comparison fails as well.
  ADD_FAILURE() << "no control " << control;
  return {};
}

TEST(TwoStarTables, StageControlsKillTheListedNumbers) {
  struct Case {
    const char* control;
    const char* numbers;
  } cases[] = {
      {"选择框_路00", "00 03 06 09 30 33 36 39 60 63 66 69 90 93 96 99"},
      {"选择框_路01", "01 04 07 31 34 37 61 64 67 91 94 97"},
      {"选择框_路02", "02 05 08 32 35 38 62 65 68 92 95 98"},
      {"选择框_路10", "10 13 16 19 40 43 46 49 70 73 76 79"},
      {"选择框_路11", "11 14 17 41 44 47 71 74 77"},
      {"选择框_路12", "12 15 18 42 45 48 72 75 78"},
      {"选择框_路20", "20 23 26 29 50 53 56 59 80 83 86 89"},
      {"选择框_路21", "21 24 27 51 54 57 81 84 87"},
      {"选择框_路22", "22 25 28 52 55 58 82 85 88"},
      {"选择框_质质", "11 12 13 15 17 21 22 23 25 27 31 32 33 35 37 51 52 53 55 57 71 72 73 75 77"},
      {"选择框_大小", "50 51 52 53 54 60 61 62 63 64 70 71 72 73 74 80 81 82 83 84 90 91 92 93 94"},
      {"选择框_杀合尾0", "00 19 28 37 46 55 64 73 82 91"},
      {"选择框_杀合尾8", "08 17 26 35 44 53 62 71 80 99"},
      {"选择框_杀跨度0", "00 11 22 33 44 55 66 77 88 99"},
      {"选择框_和值18", "99"},
      {"按钮_个位9", "09 19 29 39 49 59 69 79 89 99"},
      {"按钮_十位9", "90 91 92 93 94 95 96 97 98 99"},
  };
  // The 质质 set is the 25 pairs made from the digits 1, 2, 3, 5 and 7. The 大小 set is the 25 numbers
  // with tens 5 to 9 and units 0 to 4.
  for (const auto& c : cases) EXPECT_EQ(KilledOnUniverse(c.control), Words(c.numbers)) << c.control;

  // Every class box covers 25 numbers; 99 is 大大, 单单 and 合合 only.
  for (const char* box :
       {"选择框_大大", "选择框_大小", "选择框_小大", "选择框_小小", "选择框_单单", "选择框_单双",
        "选择框_双单", "选择框_双双", "选择框_质质", "选择框_质合", "选择框_合合", "选择框_合质"}) {
    const auto killed = KilledOnUniverse(box);
    EXPECT_EQ(killed.size(), 25u) << box;
    const bool has99 = std::find(killed.begin(), killed.end(), "99") != killed.end();
    const std::string name = box;
    EXPECT_EQ(has99, name == "选择框_大大" || name == "选择框_单单" || name == "选择框_合合") << box;
  }
}

TEST(TwoStarTables, StagesInRunOrder) {
  std::vector<int> numbers;
  for (const auto& s : TwoStarKillStages()) numbers.push_back(s.number);
  // Thirteen stages, numbered 2 to 14, must come in exactly this order.
  EXPECT_EQ(numbers, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  // Index 5 is stage 7, which must hold four controls with 合合 and 合质 in the last two places.
  const auto& prime = TwoStarKillStages()[5];
  ASSERT_EQ(prime.controls.size(), 4u);
  EXPECT_EQ(prime.controls[2].control, "选择框_合合");
  EXPECT_EQ(prime.controls[3].control, "选择框_合质");
}

}  // namespace
}  // namespace lq::twostar
