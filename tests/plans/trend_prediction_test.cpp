#include "plans/trend_prediction.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "draw_fixture.h"

namespace lq {
namespace {

// Positions 万..个 as bits (万 = bit 0), digits as bits.
constexpr std::uint8_t Positions(std::initializer_list<int> positions) {
  unsigned bits = 0;
  for (int p : positions) bits |= 1u << p;
  return static_cast<std::uint8_t>(bits);
}
constexpr std::uint16_t Digits(std::initializer_list<int> digits) {
  unsigned bits = 0;
  for (int d : digits) bits |= 1u << d;
  return static_cast<std::uint16_t>(bits);
}

const std::vector<std::pair<std::string, std::string>> kThree = {
    {"181231120", "11111"}, {"190101001", "22222"}, {"190101002", "33333"}};
// The newest draw 73012, after a missing period.
const std::vector<std::pair<std::string, std::string>> kNewest = {{"190101001", "45678"},
                                                                  {"190101003", "73012"}};

struct Case {
  const char* name;
  const char* kind;
  const std::vector<std::pair<std::string, std::string>>* draws;
  const char* start_period;
  const char* formula;
  int periods;
  int codes;
  bool available;
  std::uint8_t positions;
  std::array<std::uint16_t, 5> digits;
  TrendMark mark;
};

TEST(PredictNextPeriod, TheOpenRoundOfThePlan) {
  const Case cases[] = {
      // Rounds of three periods from 190101001: the first round (letters from 181231120: A = 1)
      // is still open after two misses, so the next period keeps its 1, not the newest draw's 3.
      {"open round",
       "万位定位",
       &kThree,
       "190101001",
       "A",
       3,
       1,
       true,
       Positions({0}),
       {Digits({1}), 0, 0, 0, 0},
       TrendMark::Predicted},
      // One-period rounds: every period a new round, letters from the newest draw.
      {"new round",
       "万位定位",
       &kThree,
       "190101001",
       "A",
       1,
       1,
       true,
       Positions({0}),
       {Digits({3}), 0, 0, 0, 0},
       TrendMark::Predicted},
      // A + 1 hits 2 in 190101001, then 3 in 190101002: the open round reads 190101002.
      {"after hits",
       "万位定位",
       &kThree,
       "190101001",
       "A+1",
       3,
       1,
       true,
       Positions({0}),
       {Digits({4}), 0, 0, 0, 0},
       TrendMark::Predicted},
      // Two codes of the digit order 7 0 1 2 …, on both positions of 后二.
      {"two positions",
       "后二定位",
       &kNewest,
       "190101003",
       "A",
       1,
       2,
       true,
       Positions({3, 4}),
       {0, 0, 0, Digits({0, 7}), Digits({0, 7})},
       TrendMark::Predicted},
      {"kill",
       "后二杀码",
       &kNewest,
       "190101003",
       "A",
       1,
       1,
       true,
       Positions({3, 4}),
       {0, 0, 0, Digits({7}), Digits({7})},
       TrendMark::Killed},
      // A span is no digit of a position: the positions only.
      {"span",
       "后三跨度",
       &kNewest,
       "190101003",
       "A",
       1,
       1,
       true,
       Positions({2, 3, 4}),
       {0, 0, 0, 0, 0},
       TrendMark::None},
      {"no formula", "万位定位", &kNewest, "190101003", "", 1, 1, false, 0, {0, 0, 0, 0, 0}, TrendMark::None},
      {"no period count",
       "万位定位",
       &kNewest,
       "190101003",
       "A",
       0,
       1,
       false,
       0,
       {0, 0, 0, 0, 0},
       TrendMark::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlanKindInfo* kind = FindPlanKindByName(c.kind);
    ASSERT_NE(kind, nullptr);
    PlanInput input;
    input.start_period = c.start_period;
    input.applied_formula = c.formula;
    input.period_count = c.periods;
    input.code_count = c.codes;
    const TrendPrediction p = PredictNextPeriod(*kind, test::MakeDrawList(*c.draws), input);
    EXPECT_EQ(p.available, c.available);
    EXPECT_EQ(p.positions, c.positions);
    EXPECT_EQ(p.digits, c.digits);
    EXPECT_EQ(p.mark, c.mark);
  }
}

TEST(PredictNextPeriod, LabelKindsMarkTheDigitsOfTheirLabel) {
  // The newest draw's A is 7 (大, 单) and its B 3 (小, 单); A + 1 is 8 (双).
  const struct {
    const char* kind;
    const char* formula;
    std::uint16_t digits;
    const char* shown;
  } cases[] = {
      {"万位大小", "A", Digits({5, 6, 7, 8, 9}), "大"},
      {"万位大小", "B", Digits({0, 1, 2, 3, 4}), "小"},
      {"万位单双", "A", Digits({1, 3, 5, 7, 9}), "单"},
      {"万位单双", "A+1", Digits({0, 2, 4, 6, 8}), "双"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.formula);
    const PlanKindInfo* kind = FindPlanKindByName(c.kind);
    ASSERT_NE(kind, nullptr);
    PlanInput input;
    input.start_period = "190101003";
    input.applied_formula = c.formula;
    input.period_count = 1;
    input.code_count = 1;
    const TrendPrediction p = PredictNextPeriod(*kind, test::MakeDrawList(kNewest), input);
    ASSERT_TRUE(p.available);
    EXPECT_EQ(p.mark, TrendMark::Predicted);
    EXPECT_EQ(p.positions, Positions({0}));
    EXPECT_EQ(p.digits[0], c.digits);
    EXPECT_EQ(p.shown, c.shown);
  }
}

TEST(PredictNextPeriod, NoDrawsNoPrediction) {
  PlanInput input;
  input.applied_formula = "A";
  input.period_count = 1;
  input.code_count = 1;
  EXPECT_FALSE(PredictNextPeriod(*FindPlanKindByName("万位定位"), DrawList(), input).available);
}

}  // namespace
}  // namespace lq
