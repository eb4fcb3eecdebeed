// The evaluator against a slow, plain implementation of the same rules (literal_evaluator.cpp):
// the buffered passes, the resumed searches and the bracket shortcuts must not change a
// single value text.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/formula/evaluate_formula.h"
#include "literal_evaluator.h"

namespace lq {
namespace {

std::string RandomText(std::mt19937_64& random, std::size_t pieces) {
  static const char* const kPieces[] = {
      "0",   "1",    "2",   "3",   "5",  "7",  "9",  "05", "00", ".",  ".5", "10", "314", "168", "258",
      "+",   "-",    "*",   "/",   "^",  "(",  ")",  "(",  ")",  "+",  "-",  "*",  "/",   "^",   "sin(",
      "cos(", "tg(", "ctg(", "c", "s", "e", "E", "#", " ", "A", "\\", "0.0000001", "99999999999999",
      "1e+", "9^9", "2000", "0.00001",
  };
  std::string text;
  for (std::size_t k = 0; k < pieces; ++k) {
    std::size_t index = random() % std::size(kPieces);
    if (kPieces[index][0] == '\\' && random() % 4 != 0) index = 0;
    text += kPieces[index];
  }
  return text;
}

TEST(FormulaModel, AgreesWithTheLiteralRules) {
  std::mt19937_64 random(2018);
  int failures = 0;
  for (int round = 0; round < 60000 && failures < 10; ++round) {
    const std::string text = RandomText(random, 1 + random() % (round < 50000 ? 16 : 60));
    const bool radians = random() % 4 != 0;
    const std::string expected = literal::Evaluate(text, radians);
    const std::string actual = EvaluateFormula(text, radians);
    if (actual != expected) {
      ++failures;
      ADD_FAILURE() << "formula \"" << text << "\" radians " << radians << ": \"" << actual
                    << "\", the plain evaluator gives \"" << expected << "\"";
    }
  }
}

// Formulas of the library's shape: digits for letters, brackets and functions.
TEST(FormulaModel, AgreesOnLibraryShapedFormulas) {
  std::mt19937_64 random(45);
  static const char* const kOperands[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "314", "168", "258"};
  static const char* const kOperators[] = {"+", "-", "*", "/", "^", "*"};
  static const char* const kFunctions[] = {"sin(", "cos(", "tg(", "ctg("};
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    int open = 0;
    const int terms = 3 + static_cast<int>(random() % 8);
    for (int k = 0; k < terms; ++k) {
      if (random() % 4 == 0) {
        text += random() % 2 ? "(" : kFunctions[random() % 4];
        ++open;
      }
      text += kOperands[random() % std::size(kOperands)];
      if (open > 0 && random() % 3 == 0) {
        text += ")";
        --open;
      }
      if (k + 1 < terms) text += kOperators[random() % std::size(kOperators)];
    }
    while (open-- > 0) text += ")";
    ASSERT_EQ(EvaluateFormula(text, true), literal::Evaluate(text, true)) << text;
  }
}

// Operands that look like a value the evaluator wrote and some that only nearly do: the
// written form of a right operand decides how many bytes an operation replaces, and a left
// operand is read as the leading number of its text.
TEST(FormulaModel, DecimalOperands) {
  const char* const kNumbers[] = {"0.5", "0.50", "05.5", "-0.25", "0.0001", "0.00001", "0.0012", "1234567890123.5",
                                  "123456789012.5", "0.1234567890123", "0.12345678901234", "0.5e1", "0.5E-1", "5.",
                                  ".5", "-0.0", "0.05", "9.9999999999999", "10.5", "0.5.5", "-.5", "1.0", "100.25",
                                  "0000000000000000000001.5", "123456789012345678", "0.000000000000000001", "3"};
  for (const char* const left : kNumbers) {
    for (const char* const right : kNumbers) {
      for (const char* const op : {"+", "-", "*", "/", "^"}) {
        const std::string text = std::string("(") + left + op + right + "+7)*2";
        EXPECT_EQ(EvaluateFormula(text, true), literal::Evaluate(text, true)) << text;
        const std::string top = std::string(left) + op + right + "*3";
        EXPECT_EQ(EvaluateFormula(top, true), literal::Evaluate(top, true)) << top;
      }
    }
  }
}

// The evaluator keeps the values of short groups per thread and hands them back when the same
// group text comes again. Formulas over few digits repeat their groups all the time: every
// value, failures included, must be the one worked out afresh, in either angle unit.
TEST(FormulaModel, RepeatedGroupsGiveTheSameValues) {
  std::mt19937_64 random(2024);
  static const char* const kOperands[] = {"0", "1", "2", "3", "9", "314", "0.5", "1e5"};
  static const char* const kOperators[] = {"+", "-", "*", "/", "^"};
  static const char* const kOpens[] = {"(", "sin(", "cos(", "tg(", "ctg("};
  std::vector<std::string> texts;
  for (int k = 0; k < 400; ++k) {
    std::string text;
    for (int group = 0; group < 3; ++group) {
      if (group > 0) text += kOperators[random() % std::size(kOperators)];
      text += kOpens[random() % std::size(kOpens)];
      text += kOperands[random() % std::size(kOperands)];
      text += kOperators[random() % std::size(kOperators)];
      text += kOperands[random() % std::size(kOperands)];
      text += ")";
    }
    texts.push_back(text);
  }
  // A group failing (a divisor near zero) fails again when it is met a second time.
  texts.insert(texts.end(), {"(1/0)+1", "(1/0)+1", "sin(1/0)", "sin(1/0)", "ctg(0)", "ctg(0)"});
  for (int pass = 0; pass < 3; ++pass) {
    for (const std::string& text : texts) {
      for (const bool radians : {true, false}) {
        ASSERT_EQ(EvaluateFormula(text, radians), literal::Evaluate(text, radians))
            << text << " radians " << radians << " pass " << pass;
      }
    }
  }
}

}  // namespace
}  // namespace lq
