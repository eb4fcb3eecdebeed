// Search scoring: counts, accuracy rounding, the threshold, the line, and the parallel run.
#include "plans/score_formula.h"

#include <gtest/gtest.h>

#include <random>

#include "core/text/number_text.h"
#include "draw_fixture.h"
#include "plans/compute_plan.h"

namespace lq {
namespace {

const PlanKindInfo& Kind(std::string_view name) { return *FindPlanKindByName(name); }

TEST(ScoreAccuracy, Rounding) {
  struct Case {
    long long hits;
    long long misses;
    double accuracy;
    const char* text;
  } cases[] = {
      {19, 1, 95, "95"},         {2, 1, 66.67, "66.67"}, {1, 2, 33.33, "33.33"}, {1, 31, 3.13, "3.13"},
      {23, 137, 14.38, "14.38"},  // a hair below 1437.5 before the 1e-12 lift
      {3, 0, 100, "100"},        {1, 1, 50, "50"},       {0, 4, 0, "0"},         {7, 1, 87.5, "87.5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScoreAccuracy(c.hits, c.misses), c.accuracy) << c.hits << "/" << c.misses;
    EXPECT_EQ(FormatReal(ScoreAccuracy(c.hits, c.misses)), c.text);
  }
}

// A list for 个位定位 with the formula 3 and 码数 1 (the set {3}) and 期数 1: every "h" is a
// decided hit, every "m" a decided miss, oldest first.
DrawList Rounds(std::string_view pattern) {
  std::vector<std::pair<std::string, std::string>> draws;
  int i = 0;
  for (char c : pattern) draws.emplace_back(IntToText(180000000 + i++), c == 'h' ? "12343" : "12340");
  return test::MakeDrawList(draws);
}

TEST(ScoreFormula, CountsAccuracyAndLines) {
  struct Case {
    std::string pattern;
    int threshold;
    long long hits;
    long long misses;
    const char* line;
  } cases[] = {
      {std::string(19, 'h') + "m", 95, 19, 1, "3 1 1 95\r\n"},
      {"hmh", 60, 2, 1, "3 1 1 66.67\r\n"},
      {"hmh", 70, 2, 1, ""},
      {"hm", 50, 1, 1, "3 1 1 50\r\n"},
      {"h" + std::string(31, 'm'), 10, 1, 31, ""},  // 3.13
      {"h" + std::string(31, 'm') + std::string(23, 'h'), 10, 24, 31, "3 1 1 43.64\r\n"},
      {std::string(23, 'h') + std::string(137, 'm'), 10, 23, 137, "3 1 1 14.38\r\n"},
      {std::string(500, 'h'), 95, 500, 0, "3 1 1 100\r\n"},  // no cap
      {"mmmm", 10, 0, 4, ""},
  };
  for (const auto& c : cases) {
    const DrawList draws = Rounds(c.pattern);
    const auto score =
        ScoreFormula(Kind("个位定位"), draws, FindStartOffset(draws, ""), "3", {1, 1, c.threshold});
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(score.hits, c.hits);
    EXPECT_EQ(score.misses, c.misses);
    EXPECT_EQ(score.line, c.line);
    EXPECT_EQ(score.listed, !score.line.empty());
  }
}

TEST(ScoreFormula, RoundsAndOpenRounds) {
  const DrawList draws = test::FixtureList();
  const auto& units = Kind("个位定位");
  // start at the newest draw with 期数 2: one miss and then a period not drawn: no decided round
  auto score = ScoreFormula(units, draws, FindStartOffset(draws, "180513007"), "1", {2, 1, 10});
  EXPECT_EQ(score.hits + score.misses, 0);
  EXPECT_EQ(score.line, "");
  // ... with 期数 1 the newest draw decides its round (62643 under the set {3}: a hit)
  score = ScoreFormula(units, draws, FindStartOffset(draws, "180513007"), "37.25", {1, 1, 10});
  EXPECT_EQ(score.line, "37.25 1 1 100\r\n");
  // 期数 0 judges nothing
  score = ScoreFormula(units, draws, 0, "37.25", {0, 1, 10});
  EXPECT_EQ(score.hits + score.misses, 0);
  // the four-character number 1234 ends the walk: from 180513002 with the set {3} and 期数 1,
  // 92653 hits, 58979 misses, then 1234 is not drawn for the search
  score = ScoreFormula(units, draws, FindStartOffset(draws, "180513002"), "37.25", {1, 1, 10});
  EXPECT_EQ(score.hits, 1);
  EXPECT_EQ(score.misses, 1);
  EXPECT_EQ(score.line, "37.25 1 1 50\r\n");
  // an empty formula predicts from 0123456789 and its line begins with the blank
  // (from 180512118 with the set {0}: 24680 hits, five misses, then 1234)
  score = ScoreFormula(units, draws, FindStartOffset(draws, "180512118"), "", {1, 1, 10});
  EXPECT_EQ(score.line, " 1 1 16.67\r\n");
}

TEST(ScoreFormula, FirstThreeSumTailJudgesShortNumbers) {
  // 前三合尾 with the set {6}: 1234 sums to 6 on its first three characters
  const DrawList draws = test::MakeDrawList({{"180513001", "99999"},
                                             {"180513002", "12345"},
                                             {"180513003", "1234"},
                                             {"180513004", "12399"},
                                             {"180513005", "55555"}});
  const int start = FindStartOffset(draws, "180513002");
  const auto sum_tail = ScoreFormula(Kind("前三合尾"), draws, start, "6", {1, 1, 10});
  EXPECT_EQ(sum_tail.hits, 3);
  EXPECT_EQ(sum_tail.misses, 1);
  EXPECT_EQ(sum_tail.line, "6 1 1 75\r\n");
  const auto position = ScoreFormula(Kind("前三定位"), draws, start, "6", {1, 1, 10});  // stops at 1234
  EXPECT_EQ(position.hits + position.misses, 1);
  const auto middle = ScoreFormula(Kind("中三合尾"), draws, start, "6", {1, 1, 10});
  EXPECT_EQ(middle.hits + middle.misses, 1);
  const auto two = ScoreFormula(Kind("前二合尾"), draws, start, "6", {1, 1, 10});
  EXPECT_EQ(two.hits + two.misses, 1);
}

TEST(ScoreFormula, CountTextsInTheLine) {
  const DrawList draws = test::FixtureList();
  const int start = FindStartOffset(draws, "180513005");
  // nothing selected in 码数: the line carries its empty text
  EXPECT_EQ(ScoreFormula(Kind("后二杀码"), draws, start, "A+B", {3, 0, 10}).line, "A+B 3  100\r\n");
  // the label kinds quote their 码数 text although they do not read it
  const auto a = ScoreFormula(Kind("后二单双"), draws, start, "2468", {1, 7, 10});
  const auto b = ScoreFormula(Kind("后二单双"), draws, start, "2468", {1, 2, 10});
  EXPECT_EQ(a.hits, b.hits);
  EXPECT_EQ(a.line, "2468 1 7 33.33\r\n");
}

TEST(ScoreFormulas, ParallelEqualsOneAtATime) {
  std::mt19937 random(7);
  std::vector<std::pair<std::string, std::string>> oldest_first;
  for (int i = 0; i < 1500; ++i) {
    std::string number;
    for (int k = 0; k < 5; ++k) number += static_cast<char>('0' + random() % 10);
    oldest_first.emplace_back(IntToText(180000000 + i), number);
  }
  const DrawList draws = test::MakeDrawList(oldest_first);
  const std::vector<std::string> formulas = {"A+B",
                                             "A*B+C",
                                             "(A+F)*L/7",
                                             "J-E",
                                             "",
                                             "P",
                                             "A/0",
                                             "M*N+D",
                                             "A^2+G",
                                             "3",
                                             "B+C+D+E+F+G+H+I+J",
                                             "A*10+B",
                                             "(C+H)/2",
                                             "L+M-N",
                                             "E*E+I*I",
                                             "A-B-C-D",
                                             "0.5",
                                             "G*H/(I+1)",
                                             "D+D+D",
                                             "2P3+A"};
  for (const char* name : {"个位定位", "五星定位", "后二跨度", "前二大小", "中三跨度", "前三合尾"}) {
    const int start = FindStartOffset(draws, draws.Period(1000));
    for (int periods : {1, 3}) {
      const ScoreSettings settings{periods, 3, 10};
      const auto sequential = ScoreFormulas(Kind(name), draws, start, formulas, settings, 1);
      const auto parallel = ScoreFormulas(Kind(name), draws, start, formulas, settings, 4);
      ASSERT_EQ(sequential.size(), formulas.size());
      EXPECT_EQ(sequential, parallel) << name;
      for (std::size_t i = 0; i < formulas.size(); ++i)
        EXPECT_EQ(sequential[i], ScoreFormula(Kind(name), draws, start, formulas[i], settings).line);
      int listed = 0;
      for (const auto& line : sequential) listed += line.empty() ? 0 : 1;
      EXPECT_GT(listed, 0) << name;  // threshold 10 lists most formulas
    }
  }
}

}  // namespace
}  // namespace lq
