// Whole plan computations on the small draw list, worked out by hand, and the walk's edge cases.
#include "plans/compute_plan.h"

#include <gtest/gtest.h>

#include <random>

#include "core/text/number_text.h"
#include "draw_fixture.h"

namespace lq {
namespace {

// The lookup result is dereferenced unchecked, so every kind name used in these tests must be one
// that FindPlanKindByName finds.
const PlanKindInfo& Kind(std::string_view name) { return *FindPlanKindByName(name); }

// Builds the input shared by all cases: the prediction is wrapped in 【 and 】, and the group send
// count is "5". Words not set here stay as PlanInput constructs them.
PlanInput Input(std::string_view start, std::string_view formula, int periods, int codes,
                std::string_view label) {
  PlanInput input;
  input.start_period = start;
  input.applied_formula = formula;
  input.period_count = periods;
  input.code_count = codes;
  input.words.left_bracket = "【";
  input.words.right_bracket = "】";
  input.group_label = label;
  input.group_send_count_text = "5";
  return input;
}

// One hand-worked case: kind name, start period, formula, 期数, 码数, group label and the complete
// expected plan text, finished lines joined by \r\n and ending in the open round.
struct PlanCase {
  const char* kind;
  const char* start;
  const char* formula;
  int periods;
  int codes;
  const char* label;
  std::string text;
};

// With the formula 37.25 every round predicts from the digit order 3725014689.
const PlanCase kCases[] = {
    {"个位定位", "180512118", "37.25", 3, 2, "个位",
     "118-120期:个位定位 【37】 120期:90817(7) 第[3]期中了√\r\n"
     "121-123期:个位定位 【37】 002期:92653(3) 第[2]期中了√\r\n"  // no wrap after 120
     "003-005期:个位定位 【37】 004期:1234() 第[2]期中了√\r\n"    // an empty fifth character hits
     "005-007期:个位定位 【37】 007期:62643(3) 第[3]期中了√\r\n"
     "008-010期:个位定位 【37】 第[1]期进行中..."},
    {"十位大小", "180513002", "37.25", 2, 1, "十位",
     "002-003期:十位大小 【小】 003期:58979(小) 第[2]期挂了×\r\n"
     "004-005期:十位大小 【小】 004期:1234(小) 第[1]期中了√\r\n"
     "005-006期:十位大小 【小】 006期:123456(小) 第[2]期中了√\r\n"
     "007-008期:十位大小 【小】 007期:62643(小) 第[1]期中了√\r\n"
     "008-009期:十位大小 【小】 第[1]期进行中..."},
    {"万位单双", "180513005", "35", 1, 2, "万位",  // 35 is a piece of 13579: 单
     "005-005期:万位单双 【单】 005期:32384(单) 第[1]期中了√\r\n"
     "006-006期:万位单双 【单】 006期:123456(单) 第[1]期中了√\r\n"
     "007-007期:万位单双 【单】 007期:62643(单) 第[1]期挂了×\r\n"
     "008-008期:万位单双 【单】 第[1]期进行中..."},
    {"五星定位", "180513003", "37.25", 2, 1, "五星",
     "003-004期:五星定位 【3】 004期:1234 第[2]期中了√\r\n"
     "005-006期:五星定位 【3】 005期:32384 第[1]期中了√\r\n"
     "006-007期:五星定位 【3】 006期:123456 第[1]期中了√\r\n"
     "007-008期:五星定位 【3】 007期:62643 第[1]期中了√\r\n"
     "008-009期:五星定位 【3】 第[1]期进行中..."},
    {"后二定位", "180513001", "37.25", 2, 5, "后二",
     "001-002期:后二定位 【02357】 002期:92653(53) 第[2]期中了√\r\n"
     "003-004期:后二定位 【02357】 004期:1234(34) 第[2]期挂了×\r\n"
     "005-006期:后二定位 【02357】 006期:123456(56) 第[2]期挂了×\r\n"
     "007-008期:后二定位 【02357】 第[2]期进行中..."},
    {"前二胆码", "180512119", "37.25", 3, 2, "前二",
     "119-121期:前二胆码 【37】 001期:31415(31) 第[3]期中了√\r\n"
     "002-004期:前二胆码 【37】 004期:1234(12) 第[3]期挂了×\r\n"
     "005-007期:前二胆码 【37】 005期:32384(32) 第[1]期中了√\r\n"
     "006-008期:前二胆码 【37】 第[3]期进行中..."},
    {"后二杀码", "180513005", "37.25", 3, 0, "后二",  // no 码数 selected: an empty set always hits
     "005-007期:后二杀码 【】 005期:32384(84) 第[1]期中了√\r\n"
     "006-008期:后二杀码 【】 006期:123456(56) 第[1]期中了√\r\n"
     "007-009期:后二杀码 【】 007期:62643(43) 第[1]期中了√\r\n"
     "008-010期:后二杀码 【】 第[1]期进行中..."},
    {"后二跨度", "180513002", "37.25", 2, 3, "后二",
     "002-003期:后二跨度 【237】 002期:92653(53) 第[1]期中了√\r\n"
     "003-004期:后二跨度 【237】 003期:58979(79) 第[1]期中了√\r\n"  // 7 - 9 = -2
     "004-005期:后二跨度 【237】 005期:32384(84) 第[2]期挂了×\r\n"
     "006-007期:后二跨度 【237】 007期:62643(43) 第[2]期挂了×\r\n"
     "008-009期:后二跨度 【237】 第[1]期进行中..."},
    {"前二合尾", "180512118", "37.25", 1, 4, "前二",
     "118-118期:前二合尾 【2357】 118期:24680(24) 第[1]期挂了×\r\n"
     "119-119期:前二合尾 【2357】 119期:55555(55) 第[1]期挂了×\r\n"
     "120-120期:前二合尾 【2357】 120期:90817(90) 第[1]期挂了×\r\n"
     "121-121期:前二合尾 【2357】 001期:31415(31) 第[1]期挂了×\r\n"
     "002-002期:前二合尾 【2357】 002期:92653(92) 第[1]期挂了×\r\n"
     "003-003期:前二合尾 【2357】 003期:58979(58) 第[1]期中了√\r\n"  // 5 + 8 = 13
     "004-004期:前二合尾 【2357】 004期:1234(12) 第[1]期中了√\r\n"
     "005-005期:前二合尾 【2357】 005期:32384(32) 第[1]期中了√\r\n"
     "006-006期:前二合尾 【2357】 006期:123456(12) 第[1]期中了√\r\n"
     "007-007期:前二合尾 【2357】 007期:62643(62) 第[1]期挂了×\r\n"
     "008-008期:前二合尾 【2357】 第[1]期进行中..."},
    {"后二单双", "180513004", "2468", 1, 5, "后二",  // labels from the first and second character
     "004-004期:后二单双 【双双】 004期:1234(双双) 第[1]期中了√\r\n"
     "005-005期:后二单双 【双双】 005期:32384(双双) 第[1]期中了√\r\n"
     "006-006期:后二单双 【双双】 006期:123456(双双) 第[1]期挂了×\r\n"
     "007-007期:后二单双 【双双】 007期:62643(双双) 第[1]期挂了×\r\n"
     "008-008期:后二单双 【双双】 第[1]期进行中..."},
    {"前二大小", "180513003", "37.25", 2, 5, "前二",
     "003-004期:前二大小 【小大】 004期:1234(小大) 第[2]期挂了×\r\n"
     "005-006期:前二大小 【小大】 006期:123456(小大) 第[2]期挂了×\r\n"
     "007-008期:前二大小 【小大】 第[2]期进行中..."},
    {"后三定位", "180513002", "37.25", 2, 8, "后三",
     "002-003期:后三定位 【01234567】 002期:92653(653) 第[1]期中了√\r\n"
     "003-004期:后三定位 【01234567】 004期:1234(234) 第[2]期中了√\r\n"
     "005-006期:后三定位 【01234567】 006期:123456(456) 第[2]期中了√\r\n"
     "007-008期:后三定位 【01234567】 007期:62643(643) 第[1]期中了√\r\n"
     "008-009期:后三定位 【01234567】 第[1]期进行中..."},
    {"中三胆码", "180513004", "37.25", 2, 1, "中三",
     "004-005期:中三胆码 【3】 004期:1234(123) 第[1]期中了√\r\n"
     "005-006期:中三胆码 【3】 005期:32384(238) 第[1]期中了√\r\n"
     "006-007期:中三胆码 【3】 006期:123456(345) 第[1]期中了√\r\n"
     "007-008期:中三胆码 【3】 第[2]期进行中..."},
    {"前三杀码", "180513005", "37.25", 2, 2, "前三",
     "005-006期:前三杀码 【37】 006期:123456(123) 第[2]期挂了×\r\n"
     "007-008期:前三杀码 【37】 007期:62643(626) 第[1]期中了√\r\n"
     "008-009期:前三杀码 【37】 第[1]期进行中..."},
    {"中三跨度", "180513004", "37.25", 1, 3, "中三",
     "004-004期:中三跨度 【237】 004期:1234(123) 第[1]期中了√\r\n"
     "005-005期:中三跨度 【237】 005期:32384(238) 第[1]期挂了×\r\n"
     "006-006期:中三跨度 【237】 006期:123456(345) 第[1]期中了√\r\n"
     "007-007期:中三跨度 【237】 007期:62643(264) 第[1]期挂了×\r\n"
     "008-008期:中三跨度 【237】 第[1]期进行中..."},
    {"后三合尾", "180513005", "37.25", 1, 3, "后三",
     "005-005期:后三合尾 【237】 005期:32384(384) 第[1]期挂了×\r\n"
     "006-006期:后三合尾 【237】 006期:123456(456) 第[1]期中了√\r\n"
     "007-007期:后三合尾 【237】 007期:62643(643) 第[1]期中了√\r\n"
     "008-008期:后三合尾 【237】 第[1]期进行中..."},
    {"前三合尾", "180513001", "37.25", 3, 1, "前三",
     "001-003期:前三合尾 【3】 003期:58979(589) 第[3]期挂了×\r\n"
     "004-006期:前三合尾 【3】 006期:123456(123) 第[3]期挂了×\r\n"
     "007-009期:前三合尾 【3】 第[2]期进行中..."},
    // letters: the first round starts at the oldest row, whose letter rows lie past the list
    // (A vanishes, the value is empty: 0123456789); each later round's A is the deciding draw's
    // first digit
    {"个位定位", "", "A", 1, 1, "个位",
     "116-116期:个位定位 【0】 116期:67890(0) 第[1]期中了√\r\n"
     "117-117期:个位定位 【6】 117期:13579(9) 第[1]期挂了×\r\n"
     "118-118期:个位定位 【1】 118期:24680(0) 第[1]期挂了×\r\n"
     "119-119期:个位定位 【2】 119期:55555(5) 第[1]期挂了×\r\n"
     "120-120期:个位定位 【5】 120期:90817(7) 第[1]期挂了×\r\n"
     "121-121期:个位定位 【9】 001期:31415(5) 第[1]期挂了×\r\n"
     "002-002期:个位定位 【3】 002期:92653(3) 第[1]期中了√\r\n"
     "003-003期:个位定位 【9】 003期:58979(9) 第[1]期中了√\r\n"
     "004-004期:个位定位 【5】 004期:1234() 第[1]期中了√\r\n"
     "005-005期:个位定位 【1】 005期:32384(4) 第[1]期挂了×\r\n"
     "006-006期:个位定位 【3】 006期:123456(5) 第[1]期挂了×\r\n"
     "007-007期:个位定位 【1】 007期:62643(3) 第[1]期挂了×\r\n"
     "008-008期:个位定位 【6】 第[1]期进行中..."},
};

// Take 个位定位 from 180512118 with 期数 3 and 码数 2. The first two digits of the order give 【37】. The
// first round covers 118-120 and hits on its third period, because 90817's units digit 7 is in 37.
// The next round is labelled 121-123 even though its draws are 001 onward.
TEST(ComputePlan, HandWorkedTexts) {
  const DrawList draws = test::FixtureList();
  for (const auto& c : kCases) {
    // 个位定位 appears twice in kCases, so the start period is added to each failure message to tell
    // the two apart.
    SCOPED_TRACE(std::string(c.kind) + " from " + c.start);
    const auto out = ComputePlan(Kind(c.kind), draws, Input(c.start, c.formula, c.periods, c.codes, c.label));
    EXPECT_TRUE(out.box_written);
    EXPECT_EQ(out.plan_text, c.text);
    // Favourites are not ticked in these inputs, so no favourites block may be produced.
    EXPECT_TRUE(out.favourites_block.empty());  // not ticked
  }
}

// Each failed precondition leaves box_written false. With favourites ticked, the block is still
// built from the current box text followed by a blank line: "old1\r\nold2" becomes
// "old1\r\nold2\r\n\r\n".
TEST(ComputePlan, PreconditionsKeepTheBoxAndStillFeedFavourites) {
  const DrawList draws = test::FixtureList();
  auto input = Input("180513005", "", 3, 2, "个位");
  input.favourites_ticked = true;
  input.current_box_text = "old1\r\nold2";
  auto out = ComputePlan(Kind("个位定位"), draws, input);  // empty formula
  EXPECT_FALSE(out.box_written);
  EXPECT_EQ(out.favourites_block, "old1\r\nold2\r\n\r\n");

  input.applied_formula = "37.25";
  // The formula is valid again, so only the empty draw list can stop the computation here.
  out = ComputePlan(Kind("个位定位"), DrawList{}, input);  // empty list
  EXPECT_FALSE(out.box_written);
  EXPECT_EQ(out.favourites_block, "old1\r\nold2\r\n\r\n");

  DrawList no_period = draws;
  // Blanking the period cell of row 0, the newest draw, is also a failed precondition for 后三定位.
  // Only box_written is checked here.
  no_period.SetCellText(0, 0, "");
  out = ComputePlan(Kind("后三定位"), no_period, input);
  EXPECT_FALSE(out.box_written);
}

// With a send count of "2", the block holds only the last two lines of the new text: the finished
// 007 line and the open 008 line, followed by "\r\n\r\n". The full text for this input has four
// lines.
TEST(ComputePlan, FavouritesBlockOfTheNewText) {
  const DrawList draws = test::FixtureList();
  auto input = Input("180513005", "37.25", 1, 3, "后三");
  input.favourites_ticked = true;
  input.group_send_count_text = "2";
  const auto out = ComputePlan(Kind("后三合尾"), draws, input);
  EXPECT_EQ(out.favourites_block,
            "007-007期:后三合尾 【237】 007期:62643(643) 第[1]期中了√\r\n"
            "008-008期:后三合尾 【237】 第[1]期进行中...\r\n\r\n");
}

TEST(ComputePlan, StartPeriodRules) {
  DrawList draws = test::FixtureList();
  // a start period held by no row starts at the oldest row
  const auto none = ComputePlan(Kind("个位定位"), draws, Input("170101001", "A", 1, 1, "个位"));
  // An empty start behaves like a start period found on no row. Both begin at the oldest row,
  // whose period ends in 116.
  const auto oldest = ComputePlan(Kind("个位定位"), draws, Input("", "A", 1, 1, "个位"));
  EXPECT_EQ(none.plan_text, oldest.plan_text);
  EXPECT_EQ(none.plan_text.substr(0, 4), "116-");
  // of two rows holding the start period the older one is the start row
  draws.SetCellText(3, 0, "180513002");  // the row of 180513004 now repeats 180513002
  const auto twice = ComputePlan(Kind("个位定位"), draws, Input("180513002", "37.25", 1, 1, "个位"));
  EXPECT_TRUE(twice.plan_text.starts_with("002-002期:"));
  EXPECT_EQ(FindStartOffset(draws, "180513002"), 6);
  // start at the newest draw: one judged period, then the open round
  const auto newest = ComputePlan(Kind("个位定位"), draws, Input("180513007", "37.25", 2, 1, "个位"));
  EXPECT_EQ(newest.plan_text,
            "007-008期:个位定位 【3】 007期:62643(3) 第[1]期中了√\r\n"
            "008-009期:个位定位 【3】 第[1]期进行中...");
}

TEST(ComputePlan, EmptyInProgressWordNoLongerErasesThePlan) {
  const DrawList draws = test::FixtureList();
  auto input = Input("180513005", "37.25", 1, 3, "后三");
  // With an empty word, the last line ends right after "第[1]期", but every finished line above it
  // is still produced.
  input.words.in_progress = "";
  const auto out = ComputePlan(Kind("后三合尾"), draws, input);
  EXPECT_EQ(out.plan_text,
            "005-005期:后三合尾 【237】 005期:32384(384) 第[1]期挂了×\r\n"
            "006-006期:后三合尾 【237】 006期:123456(456) 第[1]期中了√\r\n"
            "007-007期:后三合尾 【237】 007期:62643(643) 第[1]期中了√\r\n"
            "008-008期:后三合尾 【237】 第[1]期");
  // a word that also stands in the hit word changes nothing in the lines before
  input.words.in_progress = "中";
  const auto inside = ComputePlan(Kind("后三合尾"), draws, input);
  // 中 also appears in the hit word 中了√. Setting it as the in-progress word only appends 中 to the
  // open line and leaves the finished lines exactly as before.
  EXPECT_EQ(inside.plan_text, out.plan_text + "中");
}

TEST(ComputePlan, NoPeriodCountLeavesAnEmptyBox) {
  const DrawList draws = test::FixtureList();
  auto input = Input("180513005", "37.25", 0, 3, "后三");
  input.current_box_text = "old";
  // With 期数 0, the box is still written, and the old text "old" is replaced by an empty plan.
  const auto out = ComputePlan(Kind("后三定位"), draws, input);
  EXPECT_TRUE(out.box_written);
  EXPECT_EQ(out.plan_text, "");
}

// A list of `rows` draws whose units digit is 3, so 个位定位 with the formula 3 hits every round.
DrawList LongList(int rows) {
  // Periods run 180000000 + i from the oldest row up. Every draw is 12343, so every round hits the
  // single code 3.
  std::vector<std::pair<std::string, std::string>> oldest_first;
  for (int i = 0; i < rows; ++i) oldest_first.emplace_back(IntToText(180000000 + i), "12343");
  return test::MakeDrawList(oldest_first);
}

std::size_t CountLines(const std::string& text, std::string_view word) {
  std::size_t n = 0;
  // The search restarts one character past each match, so overlapping occurrences are also
  // counted.
  for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

TEST(ComputePlan, LongWalksKeepTheLastFinishedLines) {
  struct Case {
    int start_row;
    std::size_t finished_lines;
  } cases[] = {{118, 119}, {119, 120}, {150, 120}, {999, 120}};
  for (const auto& c : cases) {
    const DrawList draws = LongList(c.start_row + 1);
    const auto out =
        ComputePlan(Kind("个位定位"), draws, Input(draws.Period(c.start_row), "3", 1, 1, "个位"));
    SCOPED_TRACE(c.start_row);
    // Only finished lines end in \r\n; the open line does not. So both the line count and the hit
    // count equal the number of finished lines.
    EXPECT_EQ(CountLines(out.plan_text, "\r\n"), c.finished_lines);
    EXPECT_EQ(CountLines(out.plan_text, "中了√"), c.finished_lines);
    // the last finished line is the newest draw's, the in-progress line follows it
    const std::string newest = draws.Period(0).substr(6) + "期:12343(3) 第[1]期中了√\r\n";
    EXPECT_NE(out.plan_text.find(newest), std::string::npos);
    EXPECT_TRUE(out.plan_text.ends_with("第[1]期进行中..."));
  }
  // a walk of up to 120 rounds keeps every line: the first line is the start row's
  const DrawList draws = LongList(119);
  const auto out = ComputePlan(Kind("个位定位"), draws, Input(draws.Period(118), "3", 1, 1, "个位"));
  EXPECT_EQ(out.plan_text.substr(0, 7), "000-000");
}

}  // namespace
}  // namespace lq

namespace lq {
namespace {

TEST(ComputePlans, SpreadOverThreadsEqualsOneAtATime) {
  // The fixed seed makes the 700 random draws the same on every run, so any difference between the
  // two paths repeats.
  std::mt19937 random(45);
  std::vector<std::pair<std::string, std::string>> oldest_first;
  for (int i = 0; i < 700; ++i)
    oldest_first.emplace_back(IntToText(180000000 + i), IntToText(100000 + random() % 100000).substr(1));
  const DrawList draws = test::MakeDrawList(oldest_first);
  std::vector<PlanRequest> requests;
  for (const int record : RecomputeOrder()) {
    const auto& kind = PlanKindByRecord(record);
    // Records divisible by 3 get "A+B*C" and the rest the longer formula. 期数 cycles through 1..4,
    // and 码数 is one more than the kind's start_code_index.
    auto input = Input("", record % 3 == 0 ? "A+B*C" : "(F+J)*L/7+E", record % 4 + 1,
                       kind.start_code_index + 1, GroupOf(kind.group).name);
    // Ticking favourites on even records compares both the plan text and the favourites block
    // across the two paths.
    input.favourites_ticked = record % 2 == 0;
    requests.push_back(PlanRequest{&kind, input});
  }
  // ComputePlans runs on 4 threads and must return one result per request, in request order. Each
  // result is compared with a single ComputePlan call on the same input.
  const auto parallel = ComputePlans(draws, requests, 4);
  ASSERT_EQ(parallel.size(), requests.size());
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const auto one = ComputePlan(*requests[i].kind, draws, requests[i].input);
    EXPECT_EQ(parallel[i].plan_text, one.plan_text);
    EXPECT_EQ(parallel[i].favourites_block, one.favourites_block);
    EXPECT_TRUE(parallel[i].box_written);
  }
}

}  // namespace
}  // namespace lq

namespace lq {
namespace {

// Every kind over the last three draws (32384, 123456, 62643) with 期数 1 and the formula 37.25
// (digit order 3725014689): the shown prediction, then each draw's judged text and verdict.
struct ShortWalk {
  const char* kind;
  int codes;
  const char* shown;
  // The text shown in parentheses for draws 005, 006 and 007 in turn. For 五星定位 these strings are
  // empty and are never used.
  const char* judged[3];
  // One letter per judged draw, in the same order as judged.
  const char* verdicts;  // h = hit, m = miss
};

const ShortWalk kShortWalks[] = {
    {"个位定位", 2, "37", {"4", "5", "3"}, "mmh"},
    {"个位大小", 2, "小", {"小", "小", "小"}, "hmh"},
    {"个位单双", 1, "单", {"单", "单", "单"}, "mhh"},
    {"十位定位", 2, "37", {"8", "4", "4"}, "mmm"},
    {"十位大小", 2, "小", {"小", "小", "小"}, "mhh"},
    {"十位单双", 1, "单", {"单", "单", "单"}, "mmm"},
    {"百位定位", 2, "37", {"3", "3", "6"}, "hhm"},
    {"百位大小", 2, "小", {"小", "小", "小"}, "hhm"},
    {"百位单双", 1, "单", {"单", "单", "单"}, "hhm"},
    {"千位定位", 2, "37", {"2", "2", "2"}, "mmm"},
    {"千位大小", 2, "小", {"小", "小", "小"}, "hhh"},
    {"千位单双", 1, "单", {"单", "单", "单"}, "mmm"},
    {"万位定位", 2, "37", {"3", "1", "6"}, "hmm"},
    {"万位大小", 2, "小", {"小", "小", "小"}, "hhm"},
    {"万位单双", 1, "单", {"单", "单", "单"}, "hhm"},
    {"五星定位", 2, "37", {"", "", ""}, "hhh"},
    {"后二定位", 3, "237", {"84", "56", "43"}, "mmm"},
    {"后二胆码", 3, "237", {"84", "56", "43"}, "mmh"},
    {"后二杀码", 3, "237", {"84", "56", "43"}, "hhm"},
    {"后二跨度", 3, "237", {"84", "56", "43"}, "mmm"},
    {"后二合尾", 3, "237", {"84", "56", "43"}, "hmh"},
    {"后二单双", 3, "单单", {"单单", "单单", "单单"}, "mmm"},
    {"后二大小", 3, "小大", {"小大", "小大", "小大"}, "mhm"},
    {"前二定位", 3, "237", {"32", "12", "62"}, "hmm"},
    {"前二胆码", 3, "237", {"32", "12", "62"}, "hhh"},
    {"前二杀码", 3, "237", {"32", "12", "62"}, "mmm"},
    {"前二跨度", 3, "237", {"32", "12", "62"}, "mmm"},
    {"前二合尾", 3, "237", {"32", "12", "62"}, "mhm"},
    {"前二单双", 3, "单单", {"单单", "单单", "单单"}, "mmm"},
    {"前二大小", 3, "小大", {"小大", "小大", "小大"}, "mmm"},
    {"后三定位", 5, "02357", {"384", "456", "643"}, "mmm"},
    {"后三胆码", 5, "02357", {"384", "456", "643"}, "hhh"},
    {"后三杀码", 5, "02357", {"384", "456", "643"}, "mmm"},
    {"后三跨度", 5, "02357", {"384", "456", "643"}, "hhh"},
    {"后三合尾", 5, "02357", {"384", "456", "643"}, "hhh"},
    {"中三定位", 5, "02357", {"238", "345", "264"}, "mmm"},
    {"中三胆码", 5, "02357", {"238", "345", "264"}, "hhh"},
    {"中三杀码", 5, "02357", {"238", "345", "264"}, "mmm"},
    {"中三跨度", 5, "02357", {"238", "345", "264"}, "mhm"},
    {"中三合尾", 5, "02357", {"238", "345", "264"}, "hmh"},
    {"前三定位", 5, "02357", {"323", "123", "626"}, "hmm"},
    {"前三胆码", 5, "02357", {"323", "123", "626"}, "hhh"},
    {"前三杀码", 5, "02357", {"323", "123", "626"}, "mmm"},
    {"前三跨度", 5, "02357", {"323", "123", "626"}, "mhm"},
    {"前三合尾", 5, "02357", {"323", "123", "626"}, "mmm"},
};

TEST(ComputePlan, EveryKindOverTheLastDraws) {
  const DrawList draws = test::FixtureList();
  // The table must have exactly as many rows as there are plan kinds.
  ASSERT_EQ(std::size(kShortWalks), static_cast<std::size_t>(kPlanKindCount));
  for (const auto& walk : kShortWalks) {
    const auto& kind = Kind(walk.kind);
    const std::string label(GroupOf(kind.group).name);
    // The line head is built from the group's name and the kind's word, both looked up from the
    // kind rather than copied from the table.
    const std::string head = "期:" + label + std::string(kind.kind_word) + "【" + walk.shown + "】 ";
    const char* periods[] = {"005", "006", "007"};
    const char* numbers[] = {"32384", "123456", "62643"};
    std::string expected;
    for (int i = 0; i < 3; ++i) {
      expected += std::string(periods[i]) + "-" + periods[i] + head + periods[i] + "期:" + numbers[i];
      // Lines of the five-star group carry no parenthesised judged text after the draw number.
      if (kind.group != PositionGroup::FiveStar) expected += std::string("(") + walk.judged[i] + ")";
      expected += walk.verdicts[i] == 'h' ? " 第[1]期中了√\r\n" : " 第[1]期挂了×\r\n";
    }
    // After the three judged draws, the round starting at 008 is left open.
    expected += "008-008" + head + "第[1]期进行中...";
    // The start is 180513005 with 期数 1, so each of the last three draws decides one round of its
    // own.
    const auto out = ComputePlan(kind, draws, Input("180513005", "37.25", 1, walk.codes, label));
    EXPECT_EQ(out.plan_text, expected) << walk.kind;
  }
}

}  // namespace
}  // namespace lq
