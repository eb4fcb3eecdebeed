#include "core/formula/formula_steps.h"

#include <gtest/gtest.h>

#include <string>

#include "core/formula/evaluate_formula.h"

namespace lq {
namespace {

struct Case {
  const char* text;
  const char* result;
};

TEST(EvaluateArithmetic, PassesOverPlainText) {
  const Case cases[] = {
      {"1e+015", "165"},            // the exponent's sign is a "+" operator
      {"5e-005", "005"},            // and its "-" one
      {"1.#INF+1", "2"},            // a non-finite text reads as 1
      {"-1.#IND*2", "-2"},          // and -1, the "*" taking "-1.#IND" whole as its left operand
      {"2^0.5", "1.414213562373"},  //
      {"1+2^3*4-5", "28"},
      {"1*2/4", "0.5"},
      {"8/2/2", "2"},
      {"1-2-3", "-4"},
      {"007", "007"},
      {"", ""},
      {"7\\\\\\\\", "7\\\\\\\\"},  // nothing evaluates a "\"
      {"3/0", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(EvaluateArithmetic(c.text), c.result) << c.text;
}

TEST(EvaluateBrackets, FilterAndGroups) {
  const Case cases[] = {
      {"7\\2+3", "7\\\\\\\\"},    // after a "\" every byte but a bracket becomes "\"
      {"a1 b+c2", "3"},           // letters and blanks go
      {"1\xB1\xB2+2", "3"},       // so do bytes of 0x80 and above
      {"1%2=3", "123"},           //
      {"(1)(2)", "12"},           // groups next to each other join their digits
      {"((1+1)+(2+2))*2", "12"},  //
      {"2*(0-3)", "-6"},          //
      {"1.#INF", "1."},           // what the second run does to a non-finite value
      {"-1.#IND", "-1."},
      {"-2", "-2"},  // a value without "#" or letters stays as it is
      {"0.3333333333333", "0.3333333333333"},
      {"(1)e(2)", "12"},
      // 1.152921504607e+018 re-scanned: "e" dropped, then 1.152921504607+018 leaves an "8"
      {"(2^60)", "19.152921504618"},
  };
  for (const Case& c : cases) EXPECT_EQ(EvaluateBrackets(c.text), c.result) << c.text;
}

TEST(EvaluateTrigFunctions, EndsWithTheBracketStep) {
  // the first run keeps the letters of a non-finite value; EvaluateFormula's second run drops them
  EXPECT_EQ(EvaluateTrigFunctions("(0-8)^(1/3)", true), "-1.#IND");
  EXPECT_EQ(EvaluateFormula("(0-8)^(1/3)", true), "-1.");
  EXPECT_EQ(EvaluateTrigFunctions("2^2000", true), "1.#INF");
  EXPECT_EQ(EvaluateTrigFunctions("sin(0)", true), "0");
  EXPECT_EQ(EvaluateTrigFunctions("ssin()in(0)", true), "0");  // removing "sin()" makes a new "sin("
  EXPECT_EQ(EvaluateTrigFunctions("sin(0", true), "");
  EXPECT_EQ(EvaluateTrigFunctions("1/sin(0)", true), "");
}

}  // namespace
}  // namespace lq
