#include "core/formula/evaluate_formula.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/text/number_text.h"

namespace lq {
namespace {

struct Case {
  const char* formula;
  const char* value;  // "" for a failed evaluation
};

void ExpectValues(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    EXPECT_EQ(EvaluateFormula(c->formula, true), c->value) << "formula: " << c->formula;
  }
}

// The reference table of value texts (radians).
TEST(EvaluateFormula, ReferenceTable) {
  const Case cases[] = {
      {"1+2*3", "7"},
      {"2*3^2+1", "19"},
      {"5-2-1", "2"},
      {"-5+3", "-2"},
      {"2-+3", "-13"},
      {"2^-1", "0.5"},
      {"1/3", "0.3333333333333"},
      {"314/168", "1.869047619048"},
      {"0/5", "0"},
      {"5/0", ""},
      {"3*(2+1", "7"},
      {"2(3)", "23"},
      {"2 + 3", "5"},
      {"1e5", "15"},
      {"sin(1)", "0.8414709848079"},
      {"cos(1)", "0.5403023058681"},
      {"tg(0.5)", "0.5463024898438"},
      {"ctg(0.5)", "1.830487721712"},
      {"sin((1+2)*3)", "0.4233600241797"},
      {"05+3", "8"},
      {"10^15*2", "31"},
      {"(10^15)*2", "330"},
      {"0.0001/2", "005"},
      {"9999999999999+1", "143"},
      {"+5", "5"},
      {"*5", "0"},
      {"^2", "0"},
  };
  ExpectValues(std::begin(cases), std::end(cases));
}

// Further cases that follow from the rules: signs, chains, operand extents, brackets,
// functions, exponent and non-finite texts, texts without operators.
TEST(EvaluateFormula, RuleCases) {
  const Case cases[] = {
      // a sign right behind an operator belongs to the right operand
      {"2*-3", "-6"},
      {"2--3", "5"},
      // "^" chains left to right; a "-" in the first place belongs to the left operand
      {"2^3^2", "64"},
      {"-2^2", "4"},
      {"0-2^2", "-4"},
      {"2*-3^2", "-18"},
      {"2^3*2^2", "32"},
      // division guards: a tiny left operand gives "0", a tiny right one fails
      {"0.00000005/2", "0"},
      {"5/", ""},
      {"5/0.0000001", ""},
      {"5/-0.0000001", ""},
      // brackets
      {"()", ""},
      {"5+()", ""},
      {"3*2+1)", "7"},
      {"2K+3", "5"},
      {"((2+3)*(4-1))", "15"},
      {"(((", ""},
      {")(", ""},
      // functions
      {"2+sin()3", "5"},
      {"sin( )", ""},
      {"sin()", ""},
      {"ctg(0)", ""},
      {"sin(5", ""},
      {"sin(cos(0))", "0"},
      {"cos(sin(0))", "1"},
      {"sin(0)+cos(0)+tg(0)", "1"},
      // the written right operand decides the span
      {"3+05", "85"},
      {"3*+2", "62"},
      {"3/05", "0.65"},
      {"3**5", "05"},
      {"2*.5+1", "11"},
      {"5-", "5"},
      {"5*", "0"},
      {"5^", "1"},
      // a right operand written as an exponent text is shorter than its 12 source bytes
      {"5/0.00000011", "45454545.4545511"},
      // exponent texts are read again by the later passes and the bracket step
      {"10^15", "165"},
      {"2^2000+1", "2"},
      {"(0-8)^(1/3)", "-1."},
      {"2^2000", "1."},
      {"0-2^2000", "-1."},
      {"0^-1", "1."},
      // texts without operators come back unchanged
      {"007", "007"},
      {"1.50", "1.50"},
      {"-", "-"},
      {".", "."},
      // nothing left to evaluate
      {"", ""},
      {"abc", ""},
      {"   ", ""},
  };
  ExpectValues(std::begin(cases), std::end(cases));
}

// Function values are the library's, written as number texts and read again by what follows.
TEST(EvaluateFormula, FunctionsAgreeWithTheLibrary) {
  EXPECT_EQ(EvaluateFormula("sin(2)*2", true), FormatReal(ReadNumberPrefix(FormatReal(std::sin(2.0))) * 2));
  // "tg(" right after a "c" belongs to the "ctg(" group, whose pass comes last
  EXPECT_EQ(EvaluateFormula("ctg(tg(0.5))", true), FormatReal(1 / std::tan(0.5463024898438)));
  EXPECT_EQ(EvaluateFormula("tg(1)", true), FormatReal(std::tan(1.0)));
  // in degrees the argument is multiplied by 3.1415926535 and divided by 180
  EXPECT_EQ(EvaluateFormula("sin(30)", false), FormatReal(std::sin(30 * 3.1415926535 / 180)));
  EXPECT_EQ(EvaluateFormula("cos(60)", false), FormatReal(std::cos(60 * 3.1415926535 / 180)));
  EXPECT_EQ(EvaluateFormula("sin(1)", false), FormatReal(std::sin(1 * 3.1415926535 / 180)));
  // a small function value is an exponent text: the bracket step drops its "e", the sum pass
  // reads 011 as 11 and leaves the last "1" behind
  ASSERT_EQ(FormatReal(std::sin(3.1415926535)), "8.979318433952e-011");
  EXPECT_EQ(EvaluateFormula("sin(3.1415926535)", true), "-2.0206815660481");
}

// A "\" passes the byte filter; every later byte but a bracket turns into "\".
TEST(EvaluateFormula, BackslashKeepsWhatTheBracketStepLeaves) {
  const Case cases[] = {
      {"7\\2+3", "7\\\\\\\\"}, {"1+2\\", "3\\"}, {"1+2\\a(3)", "3\\\\\\"}, {"\\", "\\"},
      {"2*.5\\", "1"},  // the written ".5" is longer and takes the "\" with it
  };
  ExpectValues(std::begin(cases), std::end(cases));
}

TEST(EvaluateFormula, LeavesTheCallersTextAlone) {
  const std::string formula = "(1+2)*sin(0)+3";
  const std::string copy = formula;
  EXPECT_EQ(EvaluateFormula(formula, true), "3");
  EXPECT_EQ(formula, copy);
}

}  // namespace
}  // namespace lq
