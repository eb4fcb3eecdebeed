// The stages of a filter run, one table of cases per kind of pass, on the full universe.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tools/threestar/control_state.h"
#include "tools/threestar/filter_run.h"
#include "tools/threestar/tables.h"

namespace lq::threestar {
namespace {

// Each case gives the count expected after all stages, plus numbers spot-checked as kept or
// removed.
struct StageCase {
  const char* what;
  std::vector<std::string> chosen;  // digit labels chosen / boxes ticked
  std::vector<std::pair<std::string, std::string>> texts;
  int remaining;
  std::vector<int> kept = {};
  std::vector<int> killed = {};
};

// Both ends are inclusive.
std::vector<std::string> Range(const std::string& prefix, int first, int last) {
  std::vector<std::string> names;
  for (int i = first; i <= last; ++i) names.push_back(prefix + std::to_string(i));
  return names;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// If the run returns nothing, an empty list is returned, so the count checks still report a
// mismatch.
ThreeStarList RunCase(MemoryRunPort& port, const StageCase& c) {
  for (const auto& name : c.chosen) port.state.SetFlag(name, true);
  for (const auto& [name, text] : c.texts) port.state.SetText(name, text);
  auto result = RunThreeStarStages(port, std::stop_token());
  EXPECT_TRUE(result.has_value());
  return result.value_or(ThreeStarList());
}

// Each case gets a fresh port, so ticks and texts never carry over from one case to the next.
void CheckCases(const std::vector<StageCase>& cases) {
  for (const StageCase& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryRunPort port;
    const ThreeStarList list = RunCase(port, c);
    EXPECT_EQ(list.Count(), c.remaining);
    for (int n : c.kept) EXPECT_TRUE(list.Contains(n)) << n;
    for (int n : c.killed) EXPECT_FALSE(list.Contains(n)) << n;
  }
}

// 729 = 9³ numbers lack a given digit, and 271 hold it. Both 1 and 2 occur in 1000 − 2·729 + 512 =
// 54 numbers, and either occurs in 488. In "both groups", 选择框61 means group two's digit 2 is
// absent, giving 271 − 54 = 217. Chosen digits with no count box remove everything.
TEST(BankerStagesTest, Cases) {
  const auto all_digits = Range("胆码", 0, 9);
  CheckCases({
      {"nothing chosen", {}, {}, 1000},
      {"0 with 出0个", {"胆码0", "选择框56"}, {}, 729, {111}, {0, 100, 990}},
      {"3 with 出1个", {"胆码3", "选择框57"}, {}, 271, {333, 303, 3}, {0}},
      {"3 with 出2个", {"胆码3", "选择框58"}, {}, 0},
      {"1 2 with 出2个", {"胆码1", "胆码2", "选择框58"}, {}, 54, {112, 221}},
      {"1 2 with 出1个 出2个", {"胆码1", "胆码2", "选择框57", "选择框58"}, {}, 488},
      {"all with 出1个", Join(all_digits, {"选择框57"}), {}, 10, {555}},
      {"all with 出2个", Join(all_digits, {"选择框58"}), {}, 270},
      {"all with 出3个", Join(all_digits, {"选择框59"}), {}, 720},
      {"all with every count", Join(all_digits, Range("选择框", 56, 59)), {}, 1000},
      {"digits without a count", {"胆码4"}, {}, 0},
      {"both groups", {"胆码1", "选择框57", "胆码22", "选择框61"}, {}, 217, {111, 103}, {12, 222}},
      {"second group alone", {"胆码25", "选择框61"}, {}, 729, {}, {5}},
      {"empty base list", {"选择框_大底"}, {{"编辑框结果1", ""}}, 0},
      {"base list", {"选择框_大底"}, {{"编辑框结果1", "123 456 789 "}}, 3, {123, 456, 789}},
      {"base list unused when unticked", {}, {{"编辑框结果1", "123 "}}, 1000},
  });
}

// 百十差 9 removes the pairs (0,9) and (9,0), 20 numbers. 百个差 1,3 removes 18 + 14 pairs, 320 numbers.
// The 位合总值 value is 2(b+s+g) mod 10, so odd digits remove nothing and 0 removes the 200 sums
// divisible by 5. 位差总值 is twice the span, so 0 removes spans 0 and 5, 160 numbers.
TEST(PositionAndValueStageTest, Cases) {
  CheckCases({
      {"百 0 and 5", {"后三百标签0", "后三百标签5"}, {}, 800, {100}, {0, 99, 500, 599}},
      {"all of the 十 row", Range("后三十标签", 0, 9), {}, 0},
      {"个 row 9", {"后三个标签9"}, {}, 900, {}, {9, 999}},
      {"百十差 0", {}, {{"编辑框9", "0"}}, 900, {}, {0, 119}},
      {"百十差 9", {}, {{"编辑框9", "9"}}, 980, {}, {90, 905}},
      {"百个差 1,3", {}, {{"编辑框8", "1,3"}}, 680},
      {"百个差 13", {}, {{"编辑框8", "13"}}, 680},
      {"letters and blanks", {}, {{"编辑框7", "ab c"}}, 1000},
      {"百十合 0", {}, {{"编辑框12", "0"}}, 900, {55}, {550, 919}},
      {"十个合 all digits", {}, {{"编辑框10", "0123456789"}}, 0},
      {"位合总值 odd digits", {}, {{"编辑框14", "13579"}}, 1000},
      {"位合总值 0", {}, {{"编辑框14", "0"}}, 800},
      {"位差总值 0", {}, {{"编辑框13", "0"}}, 840, {}, {0, 505}},
      {"位积合 6", {}, {{"编辑框15", "6"}}, 1000 - 100, {123}, {579}},
      {"位积合 4", {}, {{"编辑框15", "4"}}, 900, {579}, {123}},
  });
}

// Tail 0 removes 100 sums and span 0 removes 10 triples; only 000 is in both, giving 891. Sums 13
// and 14 have 75 numbers each. The three roads remove 64 + 27 + 27 = 118. Straights number 48, and
// 890, 901, 098 and 019 are not straights.
TEST(SumTailSpanTypeStageTest, Cases) {
  CheckCases({
      {"tail 0", {"三星合尾0"}, {}, 900, {1}, {0, 19, 992}},
      {"every tail", Range("三星合尾", 0, 9), {}, 0},
      {"span 0", {"选择框93"}, {}, 990, {}, {0, 777}},
      {"span 5", {"选择框98"}, {}, 850},
      {"tail 0 and span 0", {"三星合尾0", "选择框93"}, {}, 891},
      {"sums 13 and 14", {"选择框79", "选择框80"}, {}, 850},
      {"sum 27", {"选择框65"}, {}, 999, {998}, {999}},
      {"sum 0", {"选择框66"}, {}, 999, {1}, {0}},
      {"every sum", Range("选择框", 65, 92), {}, 0},
      {"组 三", {"选择框124"}, {}, 720, {12}, {0, 112}},
      {"组 三 and 组 六", {"选择框124", "选择框125"}, {}, 0},
      {"three roads", {"选择框119", "选择框120", "选择框121"}, {}, 882},
      {"000路", {"选择框119"}, {}, 936, {1}, {0, 999, 369}},
      {"顺 子", {"选择框122"}, {}, 952, {890, 901, 98, 19}, {123, 789, 879}},
  });
}

// The doubles are the first box of each row in the 1 to 55 pair grid. The "11" box removes the 28
// numbers with at least two 1s. Every double removes the 280 three-group numbers, and every mixed
// pair leaves only the 10 triples. In "eleven items" only the first ten are read, so 11x stays,
// and 06 is absent, so 06x stays.
TEST(PairStagesTest, Cases) {
  const std::vector<std::string> doubles = {"选择框1",  "选择框11", "选择框20", "选择框28", "选择框35",
                                            "选择框41", "选择框46", "选择框50", "选择框53", "选择框55"};
  std::vector<std::string> different;
  for (int box = 1; box <= 55; ++box) {
    if (std::find(doubles.begin(), doubles.end(), "选择框" + std::to_string(box)) == doubles.end()) {
      different.push_back("选择框" + std::to_string(box));
    }
  }
  CheckCases({
      {"11", {"选择框11"}, {}, 972, {123, 130}, {121, 112, 110, 111}},
      {"12", {"选择框12"}, {}, 946, {110}, {121, 123, 112}},
      {"every double", doubles, {}, 720},
      {"every different pair", different, {}, 10, {0, 555}},
      {"all 55", Range("选择框", 1, 55), {}, 0},
      {"百十 12", {}, {{"编辑框21", "12,"}}, 990, {112}, {120, 129}},
      {"百个 12 34", {}, {{"编辑框22", "12,34,"}}, 980, {120}, {102, 192, 304, 394}},
      {"十个 00", {}, {{"编辑框23", "00,"}}, 990, {1}, {0, 900}},
      {"same item twice", {}, {{"编辑框21", "12,12,"}}, 990},
      {"eleven items",
       {},
       {{"编辑框21", "00,01,02,03,04,05,07,08,09,10,11,"}},
       900,
       {110, 119, 60},
       {0, 59, 70, 109}},
      {"cut short", {}, {{"编辑框21", "12,3"}}, 990, {300}},
  });
}

// Junk digits 12, 34 and 5 remove 2·2·1 = 4 numbers. With only two digit boxes set, nothing goes.
// Each big/small or odd/even pattern covers 125 numbers. Road 012 covers 4·3·3 = 36 numbers and
// road 000 covers 64.
TEST(JunkAndPatternStagesTest, Cases) {
  CheckCases({
      {"junk list", {}, {{"编辑框_垃圾大底", "123 456 "}}, 998, {124}, {123, 456}},
      {"junk digits 1 2 3", {}, {{"编辑框16", "1"}, {"编辑框17", "2"}, {"编辑框18", "3"}}, 999, {}, {123}},
      {"junk digits 12 34 5",
       {},
       {{"编辑框16", "12"}, {"编辑框17", "34"}, {"编辑框18", "5"}},
       996,
       {},
       {135, 145, 235, 245}},
      {"two junk digit boxes", {}, {{"编辑框16", "1"}, {"编辑框17", "2"}}, 1000},
      {"大大大", {"选择框103"}, {}, 875, {554}, {555, 999}},
      {"every big small pattern", Range("选择框", 103, 110), {}, 0},
      {"单双单", {"选择框117"}, {}, 875, {110}, {101, 989}},
      {"every odd even pattern", Range("选择框", 111, 118), {}, 0},
      {"road 000", {"选择框_三星路000"}, {}, 936, {}, {999}},
      {"road 111", {"选择框_三星路111"}, {}, 973},
      {"road 012", {"选择框_三星路012"}, {}, 964, {21}, {12, 315, 978}},
      {"road 012 and 210", {"选择框_三星路012", "选择框_三星路210"}, {}, 928},
  });
}

// With tail 0 and 出2个, both pair sums end in 0, which fixes both other digits, so one number per
// hundreds digit remains. 出0个 keeps 9·9·10 = 810, and 出1个 keeps the other 180. Odd tails with 出0个
// need both sums even, 5·5·10 = 250. Count boxes without any tail let everything through.
TEST(KeepByTailsStageTest, Cases) {
  const std::string g14 = "选择框_百十与百个合数", g15 = "选择框_百十与十个合数",
                    g16 = "选择框_百个与十个合数";
  CheckCases({
      {"tails without ticks", {g14 + "出2个", g15 + "出0个"}, {}, 1000},
      {"stage 14 tail 0 both",
       {g14 + "0", g14 + "出2个"},
       {},
       10,
       {0, 199, 288, 377, 466, 555, 644, 733, 822, 911}},
      {"stage 15 tail 0 both",
       {g15 + "0", g15 + "出2个"},
       {},
       10,
       {0, 191, 282, 373, 464, 555, 646, 737, 828, 919}},
      {"stage 16 tail 0 both",
       {g16 + "0", g16 + "出2个"},
       {},
       10,
       {0, 119, 228, 337, 446, 555, 664, 773, 882, 991}},
      {"tail 0 none", {g14 + "0", g14 + "出0个"}, {}, 810},
      {"tail 0 one", {g15 + "0", g15 + "出1个"}, {}, 180},
      {"tail 0 none or one", {g16 + "0", g16 + "出0个", g16 + "出1个"}, {}, 990},
      {"tail 5 both", {g14 + "5", g14 + "出2个"}, {}, 10, {55, 144, 233, 322, 411, 500, 699, 788, 877, 966}},
      {"tail 5 one", {g14 + "5", g14 + "出1个"}, {}, 180, {}, {55}},
      {"odd tails none", {g14 + "1", g14 + "3", g14 + "5", g14 + "7", g14 + "9", g14 + "出0个"}, {}, 250},
      {"odd tails one", {g14 + "1", g14 + "3", g14 + "5", g14 + "7", g14 + "9", g14 + "出1个"}, {}, 500},
      {"every tail both", Join(Range(g14, 0, 9), {g14 + "出2个"}), {}, 1000},
      {"every tail none", Join(Range(g14, 0, 9), {g14 + "出0个"}), {}, 0},
      {"tail without count", {g15 + "3"}, {}, 0},
      {"every count", {g16 + "3", g16 + "出0个", g16 + "出1个", g16 + "出2个"}, {}, 1000},
  });
}

// Progress goes from 10 to 120 in steps of 10, then 140. The count shows 2 per number, so 1000
// numbers cost 2000. The result box gets the box text without a final space, while the state text
// for 编辑框1 gets the list with it.
TEST(FilterRunTest, ProgressAndEndStepWithNothingChosen) {
  MemoryRunPort port;
  EXPECT_EQ(RunThreeStarFilter(port, std::stop_token(), std::chrono::milliseconds(0)), RunOutcome::Finished);
  EXPECT_EQ(port.progress, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 140}));
  EXPECT_TRUE(port.progress_hidden);
  EXPECT_EQ(port.result, ThreeStarUniverseBoxText());
  EXPECT_EQ(port.count, " 共计直选：1000注     共需投资2000元");
  EXPECT_TRUE(port.ended);
  EXPECT_EQ(port.state.Text(ThreeStarControl("编辑框1")), ThreeStarUniverse());
}

// Repeats in the base list are removed before counting, and earlier result and count texts are
// replaced even when the new ones are empty.
TEST(FilterRunTest, EndStepCountsAndRemovesRepeats) {
  const struct {
    const char* base;
    const char* result;
    const char* count;
  } cases[] = {
      {"123 456 123 ", "123 456", " 共计直选：2注     共需投资4元"},
      {"777 ", "777", " 共计直选：1注     共需投资2元"},
      {"", "", " 共计直选：0注     共需投资0元"},
  };
  for (const auto& c : cases) {
    MemoryRunPort port;
    port.state.SetFlag("选择框_大底", true);
    port.state.SetText("编辑框结果1", c.base);
    port.result = "old";
    port.count = "old";
    EXPECT_EQ(RunThreeStarFilter(port, std::stop_token(), std::chrono::milliseconds(0)),
              RunOutcome::Finished);
    EXPECT_EQ(port.result, c.result);
    EXPECT_EQ(port.count, c.count);
  }
}

// The chosen digits are written in ascending order to their working boxes, for example 胆码3 and 胆码0
// as "03". Group two's 胆码27 goes to its own box as "7", and 编辑框2 stays empty.
TEST(FilterRunTest, WorkingBoxesHoldTheChosenDigits) {
  MemoryRunPort port;
  for (const char* name :
       {"胆码3", "胆码0", "胆码27", "后三十标签9", "后三十标签0", "三星合尾4", "选择框56"}) {
    port.state.SetFlag(name, true);
  }
  ASSERT_TRUE(RunThreeStarStages(port, std::stop_token()));
  EXPECT_EQ(port.state.Text(ThreeStarControl("编辑框过滤1")), "03");
  EXPECT_EQ(port.state.Text(ThreeStarControl("编辑框过滤2")), "7");
  EXPECT_EQ(port.state.Text(ThreeStarControl("编辑框3")), "09");
  EXPECT_EQ(port.state.Text(ThreeStarControl("编辑框2")), "");
  EXPECT_EQ(port.state.Text(ThreeStarControl("三星合尾")), "4");
}

}  // namespace
}  // namespace lq::threestar
