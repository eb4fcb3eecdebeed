// The evaluator against a slow, plain implementation of the same rules (literal_evaluator.cpp):
// the buffered passes, the resumed searches and the bracket shortcuts must not change a
// single value text.
#include <gtest/gtest.h>

#include <random>
#include <string>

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

}  // namespace
}  // namespace lq
