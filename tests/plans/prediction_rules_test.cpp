// Letters, digit order, predictions and judging of every group and type.
#include <gtest/gtest.h>

#include "core/kinds/plan_kind.h"
#include "draw_fixture.h"
#include "plans/plan_rules.h"
#include "plans/prediction.h"
#include "plans/round_predictor.h"

namespace lq {
namespace {

const PlanKindInfo& Kind(std::string_view name) {
  const PlanKindInfo* kind = FindPlanKindByName(name);
  EXPECT_NE(kind, nullptr) << name;
  return *kind;
}

TEST(ReplaceFormulaLetters, LettersAndConstants) {
  struct Case {
    const char* formula;
    const char* letter_draw;
    const char* older_draw;
    const char* replaced;
  } cases[] = {
      {"A+F", "12345", "67890", "1+6"},
      {"A*10+J", "12345", "67890", "1*10+0"},
      {"A+B+C+D+E", "12345", "", "1+2+3+4+5"},
      {"F+G+H+I+J", "", "67890", "6+7+8+9+0"},
      {"A+B", "", "", "+"},        // both letter rows past the oldest row
      {"A+F", "12345", "", "1+"},  // second-oldest start: F-J vanish
      {"2P3", "", "", "2*3"},
      {"L+M+N", "", "", "314+168+258"},
      {"a+K+O+Q+sin(A)", "9", "", "a+K+O+Q+sin(9)"},  // lower case, K and the rest stay
      {"AAA", "7", "", "777"},
      {"E", "1234", "", ""},    // a missing fifth character
      {"A", "B2345", "", "2"},  // replaced one letter after another: A -> B -> 2
      {"A+F*2-L", "12345", "67890", "1+6*2-314"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReplaceFormulaLetters(c.formula, c.letter_draw, c.older_draw), c.replaced) << c.formula;
}

TEST(MakeDigitOrder, Examples) {
  struct Case {
    const char* value;
    const char* order;
  } cases[] = {
      {"37.25", "3725014689"},      {"-37.25", "3725014689"},       {"0.5", "0512346789"},
      {"", "0123456789"},           {"-12.5", "1250346789"},        {"3", "3012456789"},
      {"98765.4321", "9876543210"}, {"3.1415926535", "3145926078"}, {"1.966270504756e+077", "19627054e+38"},
      {"1111.1", "1023456789"},     {"-0", "0123456789"},           {"7\\\\", "7\\012345689"},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeDigitOrder(c.value), c.order) << c.value;
}

TEST(PredictFromValue, SetKinds) {
  struct Case {
    const char* kind;
    const char* value;
    int codes;
    const char* digits;
    const char* shown;
  } cases[] = {
      {"个位定位", "37.25", 3, "372", "237"},
      {"五星定位", "", 1, "0", "0"},
      {"个位定位", "37.25", 0, "", ""},
      {"后二胆码", "730", 3, "730", "037"},
      {"后二定位", "1.966270504756e+077", 9, "19627054e", "01245679"},
      {"后二定位", "3e+015", 3, "3e+", "3"},
      {"后三定位", "-12.5", 3, "125", "125"},
      {"后三定位", "-12.5", 4, "1250", "0125"},
      {"中三杀码", "", 3, "012", "012"},
      {"前三定位", "1", 12, "1023456789", "0123456789"},
  };
  for (const auto& c : cases) {
    const auto p = PredictFromValue(Kind(c.kind), c.value, c.codes);
    EXPECT_EQ(p.prediction_digits, c.digits) << c.kind << " " << c.value;
    EXPECT_EQ(p.shown, c.shown) << c.kind << " " << c.value;
  }
}

// The single-position label is a text search of the predicted digits in "56789" / "13579".
TEST(PredictFromValue, SinglePositionLabels) {
  struct Case {
    const char* value;
    int codes;
    const char* big_small;
    const char* odd_even;
  } cases[] = {
      {"37.25", 3, "小", "双"},  // 372 is no piece of either
      {"97", 2, "小", "双"},     // not ascending
      {"79", 2, "小", "单"},    {"67", 2, "大", "双"},  {"789", 3, "大", "双"},
      {"13", 2, "小", "单"},    {"579", 3, "小", "单"},                       // 579 is no piece of 56789
      {"5", 1, "大", "单"},     {"8", 1, "大", "双"},   {"", 1, "小", "双"},  // failed evaluation: 0123456789
      {"56789", 6, "小", "双"},                                               // six digits never fit
      {"56789", 0, "大", "单"},                                               // an empty piece is found
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PredictFromValue(Kind("个位大小"), c.value, c.codes).shown, c.big_small)
        << c.value << "/" << c.codes;
    EXPECT_EQ(PredictFromValue(Kind("万位单双"), c.value, c.codes).shown, c.odd_even)
        << c.value << "/" << c.codes;
  }
}

TEST(PredictFromValue, TwoStarLabels) {
  struct Case {
    const char* value;
    const char* last_odd_even;
    const char* first_odd_even;
    const char* last_big_small;
    const char* first_big_small;
  } cases[] = {
      {"98765.4321", "单双", "单双", "大小", "大小"},
      {"2468", "双双", "双单", "小大", "小大"},
      {"", "双单", "双单", "小大", "小大"},
      {"3e+015", "单双", "单单", "小大", "小大"},  // "e" counts as 双 and 小
  };
  for (const auto& c : cases) {
    for (int codes : {0, 3, 9}) {  // 码数 is not read
      EXPECT_EQ(PredictFromValue(Kind("后二单双"), c.value, codes).shown, c.last_odd_even) << c.value;
      EXPECT_EQ(PredictFromValue(Kind("前二单双"), c.value, codes).shown, c.first_odd_even) << c.value;
      EXPECT_EQ(PredictFromValue(Kind("后二大小"), c.value, codes).shown, c.last_big_small) << c.value;
      EXPECT_EQ(PredictFromValue(Kind("前二大小"), c.value, codes).shown, c.first_big_small) << c.value;
    }
  }
}

struct JudgeCase {
  const char* kind;
  const char* value;
  int codes;
  const char* number;
  DrawVerdict plan;
  DrawVerdict search;
  const char* judged;
};

constexpr auto H = DrawVerdict::Hit;
constexpr auto M = DrawVerdict::Miss;
constexpr auto N = DrawVerdict::NotDrawnYet;

TEST(JudgeDraw, EveryGroupAndType) {
  const JudgeCase cases[] = {
      // single positions: 37.25 with 码数 3 is the set 237, 小 (hits 0-4), 双 (even digits)
      {"个位定位", "37.25", 3, "12347", H, H, "7"},
      {"十位定位", "37.25", 3, "12347", M, M, "4"},
      {"万位定位", "37.25", 3, "30000", H, H, "3"},
      {"个位大小", "37.25", 3, "12349", M, M, "小"},  // the predicted label, not the drawn one's
      {"个位大小", "37.25", 3, "12344", H, H, "小"},
      {"千位单双", "37.25", 3, "18000", H, H, "双"},
      {"个位定位", "37.25", 3, "1234", H, N, ""},  // an empty judged character hits a set
      {"个位定位", "37.25", 0, "1234", M, N, ""},  // ... but not an empty one
      {"个位定位", "37.25", 3, "", N, N, ""},
      {"五星定位", "7", 1, "12745", H, H, ""},
      {"五星定位", "7", 1, "12345", M, M, ""},
      // two-star: 98765.4321 with 码数 3 is the set 789
      {"后二定位", "98765.4321", 3, "12387", H, H, "87"},
      {"后二定位", "98765.4321", 3, "12389", H, H, "89"},
      {"后二定位", "98765.4321", 3, "12381", M, M, "81"},
      {"前二定位", "98765.4321", 3, "78123", H, H, "78"},
      {"后二胆码", "98765.4321", 3, "12309", H, H, "09"},
      {"后二胆码", "98765.4321", 3, "12345", M, M, "45"},
      {"后二杀码", "98765.4321", 3, "12345", H, H, "45"},
      {"后二杀码", "98765.4321", 3, "12348", M, M, "48"},
      {"后二杀码", "1", 0, "12345", H, H, "45"},  // an empty set: 杀码 always hits
      {"后二定位", "1", 0, "12345", M, M, "45"},
      {"后二跨度", "4701", 3, "12359", H, H, "59"},  // 5-9 = -4: its last character 4
      {"后二合尾", "3701", 3, "12346", H, H, "46"},  // 4+6 = 10: 0
      {"前二合尾", "3701", 3, "64123", H, H, "64"},
      {"后二大小", "98765.4321", 3, "12361", H, H, "大小"},
      {"前二大小", "98765.4321", 3, "61234", H, H, "大小"},
      {"后二单双", "98765.4321", 3, "12374", H, H, "单双"},
      {"前二单双", "98765.4321", 3, "72468", H, H, "单双"},
      {"后二定位", "98765.4321", 3, "1234", M, N, "34"},  // a character rule: (34)
      {"前二定位", "98765.4321", 3, "1234", M, N, "12"},
      // three-star: 37.25 with 码数 5 is the set 02357
      {"后三定位", "37.25", 5, "80357", H, H, "357"},
      {"后三定位", "37.25", 5, "80358", M, M, "358"},
      {"中三胆码", "37.25", 5, "18491", M, M, "849"},
      {"中三胆码", "37.25", 5, "18431", H, H, "843"},
      {"前三杀码", "37.25", 5, "14699", H, H, "146"},
      {"前三杀码", "37.25", 5, "14299", M, M, "142"},
      {"后三跨度", "6", 1, "80417", H, H, "417"},  // 7-1 = 6
      {"后三跨度", "0", 1, "00444", H, H, "444"},  // equal digits: span 0
      {"后三合尾", "7", 1, "00999", H, H, "999"},  // 27: 7
      {"后三合尾", "0", 1, "00190", H, H, "190"},  // 10: 0
      {"后三合尾", "0", 1, "00000", H, H, "000"},
      // a six-character number shows the three rules apart: 中三 judges positions 2-4 (0 4 1),
      // spans the last three of the first four (041: 4) and shows the first three of the last
      // four (417); 后三 judges 3 4 5 and shows 456
      {"中三跨度", "4", 1, "804179", H, H, "417"},
      {"中三跨度", "6", 1, "804179", M, M, "417"},
      {"中三定位", "104", 3, "804179", H, H, "417"},
      {"后三定位", "345", 3, "123456", H, H, "456"},
      // a number of four characters: judged as drawn by plans and by the 前三合尾 search only
      {"前三合尾", "6", 1, "1234", H, H, "123"},
      {"前三定位", "0123456789", 10, "1234", H, N, "123"},
      {"后三合尾", "7", 1, "1234", H, N, "234"},  // 3 + 4 + an empty character read as 0
      {"后三合尾", "3", 1, "1234", M, N, "234"},
      {"前三合尾", "1", 1, "", N, N, ""},
  };
  for (const auto& c : cases) {
    const auto& kind = Kind(c.kind);
    const auto p = PredictFromValue(kind, c.value, c.codes);
    SCOPED_TRACE(std::string(c.kind) + " " + c.number);
    EXPECT_EQ(JudgeDraw(kind, p, c.number, JudgeForm::Plan), c.plan);
    EXPECT_EQ(JudgeDraw(kind, p, c.number, JudgeForm::Search), c.search);
    if (c.plan != N) {
      EXPECT_EQ(JudgedText(kind, p, c.number), c.judged);
    }
  }
}

}  // namespace
}  // namespace lq

namespace lq {
namespace {

// Rounds whose letters read the same digits share a prediction; anything else is evaluated anew.
// Rounds with every letter and rounds missing one alternate, so every member of a prediction
// filled again in place must be written anew.
TEST(RoundPredictor, SameAsPredictRound) {
  const DrawList draws = test::MakeDrawList({{"1", "12345"},
                                             {"2", "B2345"},
                                             {"3", "中1234"},
                                             {"4", "12345"},
                                             {"5", "1２345"},
                                             {"6", ""},
                                             {"7", "12"},
                                             {"8", "12345"},
                                             {"9", "67890"},
                                             {"10", "12345"},
                                             {"11", "67890"}});
  const DrawDigits digits(draws);
  for (const char* formula : {"A+B", "D*10+E", "F-J", "A+F+E+J", "3", "C", "A", "A+B+C+D+E+F", "A+B+C+D+E",
                              "A*L+MPN-J", "sin(A)*cos(F)+LP2", "A/(B-C)+DE*(F-G)^H/I-J", "AB+0/(C-D)"}) {
    for (const char* name : {"个位定位", "个位大小", "后二单双", "中三跨度", "五星定位"}) {
      const auto& kind = Kind(name);
      RoundPredictor predictor(kind, formula, draws, 3);
      RoundPredictor with_digits(kind, formula, draws, 3, &digits);  // the search's way
      for (int pass = 0; pass < 2; ++pass) {
        for (int row = -2; row <= draws.RowCount() + 1; ++row) {
          const RoundPrediction expected = PredictRound(kind, formula, draws, row, 3);
          for (RoundPredictor* p : {&predictor, &with_digits}) {
            const RoundPrediction& got = p->Predict(row);
            SCOPED_TRACE(std::string(formula) + " row " + std::to_string(row) +
                         (p == &with_digits ? " with the draws' digits" : ""));
            EXPECT_EQ(got.digit_order, expected.digit_order);
            EXPECT_EQ(got.prediction_digits, expected.prediction_digits);
            EXPECT_EQ(got.label, expected.label);
            EXPECT_EQ(got.shown, expected.shown);
            EXPECT_EQ(got.first_hit, expected.first_hit);
            EXPECT_EQ(got.second_hit, expected.second_hit);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace lq
