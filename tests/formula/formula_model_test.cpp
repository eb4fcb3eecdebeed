// The evaluator against a slow, plain implementation of the same rules (literal_evaluator.cpp):
// the buffered passes, the resumed searches and the bracket shortcuts must not change a
// single value text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/formula/evaluate_formula.h"
#include "core/formula/formula_steps.h"
#include "core/formula/plain_digits.h"
#include "core/formula/plain_evaluator.h"
#include "core/formula/round_as_written.h"
#include "core/settings/formula_library.h"
#include "core/text/number_text.h"
#include "literal_evaluator.h"
#include "plans/formula_letters.h"
#include "random_formula_text.h"

namespace lq {
namespace {

using formula_text::RandomFormulaText;

TEST(FormulaModel, AgreesWithTheLiteralRules) {
  std::mt19937_64 random(2018);
  int failures = 0;
  for (int round = 0; round < 60000 && failures < 10; ++round) {
    const std::string text = RandomFormulaText(random, 1 + random() % (round < 50000 ? 16 : 60));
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
  static const char* const kOperands[] = {"0", "1", "2", "3",   "4",   "5",  "6",
                                          "7", "8", "9", "314", "168", "258"};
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
  const char* const kNumbers[] = {"0.5",
                                  "0.50",
                                  "05.5",
                                  "-0.25",
                                  "0.0001",
                                  "0.00001",
                                  "0.0012",
                                  "1234567890123.5",
                                  "123456789012.5",
                                  "0.1234567890123",
                                  "0.12345678901234",
                                  "0.5e1",
                                  "0.5E-1",
                                  "5.",
                                  ".5",
                                  "-0.0",
                                  "0.05",
                                  "9.9999999999999",
                                  "10.5",
                                  "0.5.5",
                                  "-.5",
                                  "1.0",
                                  "100.25",
                                  "0000000000000000000001.5",
                                  "123456789012345678",
                                  "0.000000000000000001",
                                  "3"};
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

namespace lq {
namespace {

using formula::EvaluatePlain;
using formula::PlainOutcome;

// Which way a formula takes: plain formulas are worked out on numbers, everything whose texts
// the rewriting would bend (leading zeros, joined digits, two signs, exponent texts, "\") is
// left to the rewriting steps. Either way the value is the rewriting's.
TEST(QuickEvaluation, TakesPlainFormulasAndLeavesTheRest) {
  struct Case {
    const char* formula;
    PlainOutcome outcome;
  };
  const Case cases[] = {
      {"1+2*3", PlainOutcome::Value},
      {"3/(3+1)*5*3+(2-7+5)", PlainOutcome::Value},
      {"tg(3+1+8)+5*2*4", PlainOutcome::Value},
      {"2*-3^2", PlainOutcome::Value},           // the sign stays in front of the power
      {"-2^2", PlainOutcome::Value},             // a sign in the first place belongs to it
      {"2*(0-3)", PlainOutcome::Value},          // a negative group behind an operator
      {"2-(0-3)", PlainOutcome::Value},          //
      {"3*(2+1", PlainOutcome::Value},           // an unclosed bracket disappears
      {"3*2+1)", PlainOutcome::Value},           // a stray one too
      {"2K+3", PlainOutcome::Value},             // letters drop out
      {"sin(1+cos(2)*3)", PlainOutcome::Value},  // the function step on the text
      {"sin(cos(0))", PlainOutcome::Value},      //
      {"0.5*0.25", PlainOutcome::Value},         // written decimals
      {"9999999999999+0", PlainOutcome::Value},  // 13 digits
      {"5/0", PlainOutcome::Failed},             //
      {"ctg(0)", PlainOutcome::Failed},          //
      {"(1/0)+1", PlainOutcome::Failed},         //
      {"3+05", PlainOutcome::Unsupported},       // written shorter than it stands
      {"0.50+1", PlainOutcome::Unsupported},     //
      {".5+1", PlainOutcome::Unsupported},       // written longer
      {"2(3)", PlainOutcome::Unsupported},       // digits join
      {"2 3", PlainOutcome::Unsupported},        //
      {"2*-(0-3)", PlainOutcome::Unsupported},   // two signs meet
      {"2-(0-3)*(0-1)", PlainOutcome::Unsupported},
      {"+5", PlainOutcome::Unsupported},     //
      {"3*+2", PlainOutcome::Unsupported},   //
      {"5-", PlainOutcome::Unsupported},     //
      {"10^15", PlainOutcome::Unsupported},  // exponent texts
      {"9999999999999+1", PlainOutcome::Unsupported},
      {"0.0001/2", PlainOutcome::Unsupported},     //
      {"2^2000+1", PlainOutcome::Unsupported},     // non-finite texts
      {"(0-8)^(1/3)", PlainOutcome::Unsupported},  //
      {"7\\2+3", PlainOutcome::Unsupported},       //
      {"sin(5", PlainOutcome::Unsupported},        //
      {"2+sin()3", PlainOutcome::Unsupported},     //
      {"()", PlainOutcome::Unsupported},           //
      {"", PlainOutcome::Unsupported},             //
      {"sin(2 )", PlainOutcome::Value},            // an argument found not flat while read:
      {"sin(1/0+1 )", PlainOutcome::Failed},       // the function step decides
      {"sin(-(3))", PlainOutcome::Value},          //
      {"tg(1)*sin(2+x)", PlainOutcome::Unsupported},
      {"-sin(2)*-tg(1 )", PlainOutcome::Value},   //
      {"sin(2\\3)", PlainOutcome::Unsupported},   //
      {"2sin(1)", PlainOutcome::Unsupported},     // digits join a function group
      {"ctg(3-3)", PlainOutcome::Failed},         // function values at small integers
      {"sin(0-0)*2", PlainOutcome::Value},        //
      {"cos(0-9)+tg(511)", PlainOutcome::Value},  //
      {"(0-7)^3+(2-9)^2", PlainOutcome::Value},   // and squares and cubes
      {"(0-0)^3", PlainOutcome::Value},           //
      {"0-0^3", PlainOutcome::Value},             //
      {"tg(11+0)*99999999999", PlainOutcome::Unsupported},
  };
  for (const Case& c : cases) {
    double value = 0;
    EXPECT_EQ(EvaluatePlain(c.formula, true, value), c.outcome) << c.formula;
    EXPECT_EQ(EvaluateFormula(c.formula, true), EvaluateFormulaByRewriting(c.formula, true)) << c.formula;
    EXPECT_EQ(EvaluateFormula(c.formula, true), literal::Evaluate(c.formula, true)) << c.formula;
  }
}

// A value of the quick evaluation is the number its written text reads as.
TEST(QuickEvaluation, ValuesAreTheWrittenOnes) {
  double value = 0;
  ASSERT_EQ(EvaluatePlain("1/3", true, value), PlainOutcome::Value);
  EXPECT_EQ(value, 0.3333333333333);
  ASSERT_EQ(EvaluatePlain("1/3*3", true, value), PlainOutcome::Value);
  EXPECT_EQ(value, 0.9999999999999);
  ASSERT_EQ(EvaluatePlain("0*-3", true, value), PlainOutcome::Value);
  EXPECT_TRUE(value == 0 && std::signbit(value));  // written "-0"
  EXPECT_EQ(EvaluateFormula("0*-3", true), "-0");
  double read_back = 0;
  EXPECT_TRUE(formula::RoundAsWritten(0.1 + 0.2, read_back));
  EXPECT_EQ(read_back, 0.3);
  EXPECT_TRUE(formula::RoundAsWritten(-9999999999999.4, read_back));
  EXPECT_EQ(read_back, -9999999999999.0);
  EXPECT_FALSE(formula::RoundAsWritten(9999999999999.6, read_back));      // 1e+013
  EXPECT_TRUE(formula::RoundAsWritten(0.000099999999999996, read_back));  // rounds up to 0.0001
  EXPECT_EQ(read_back, 0.0001);
  EXPECT_FALSE(formula::RoundAsWritten(0.0000999999999, read_back));  // 9.99999999e-005
  EXPECT_FALSE(formula::RoundAsWritten(std::numeric_limits<double>::infinity(), read_back));
  EXPECT_FALSE(formula::RoundAsWritten(std::nan(""), read_back));
  // Far beyond any integer the check could cast to (5^258, as the fuzz target found): an
  // exponent text, left to the writer without a cast out of range.
  EXPECT_FALSE(formula::RoundAsWritten(2.15904e180, read_back));
  EXPECT_FALSE(formula::RoundAsWritten(-1e300, read_back));
}

// The quick writing of a value text: integers, fractions with and without zeros behind the
// point, the smallest plain values; whatever it leaves (zero, exponent texts, near ties) is the
// writer's.
TEST(QuickEvaluation, WritesPlainValuesAsTheWriter) {
  const struct {
    double value;
    const char* text;  // nullptr: left to the writer
  } kCases[] = {{7, "7"},
                {-10, "-10"},
                {9999999999998, "9999999999998"},
                {0.5, "0.5"},
                {-0.25, "-0.25"},
                {1.0 / 3, "0.3333333333333"},
                {-314.0 / 168, "-1.869047619048"},
                {0.0001, "0.0001"},
                {0.00012345678901234, "0.0001234567890123"},
                {123456.0001, "123456.0001"},
                {2.00000000000001, "2"},
                {999999999999.99, nullptr},  // carried to 1000000000000
                {0, nullptr},
                {9999999999999.6, nullptr},
                {0.00005, nullptr},
                {1e15, nullptr},
                {std::numeric_limits<double>::infinity(), nullptr},
                {0.5 + 1e-13 * 0.5, nullptr}};  // a tie of the 14th digit
  for (const auto& c : kCases) {
    char text[kRealTextCapacity];
    const std::size_t length = formula::WritePlainValue(c.value, text);
    if (c.text == nullptr) {
      EXPECT_EQ(length, 0u) << c.value;
      continue;
    }
    EXPECT_EQ(std::string(text, length), c.text) << c.value;
    EXPECT_EQ(FormatReal(c.value), c.text) << c.value;
  }
}

// Rounding as written on values whose 14th digit is a binary-exact 5 (half to even), a step
// either side of it, close to the limits of the plain texts, and at random: the quick rounding,
// its exact computation and the written text read back agree.
TEST(QuickEvaluation, RoundsLikeTheWrittenText) {
  std::vector<double> values = {
      1234567890123.5,  1234567890122.5,      0.5,  2.5,       1.25, 0.00012345678901235, 9999999999999.5,
      9999999999999.49, 0.000099999999999995, 1e-4, 1e12 + 0.5};
  for (const double tie : {1234567890123.5, 1234567890122.5, 123456789012.25, 0.1234567890123})
    values.insert(values.end(), {std::nextafter(tie, 0.0), std::nextafter(tie, 1e300)});
  std::mt19937_64 random(113);
  for (int k = 0; k < 200000; ++k) {
    const double scale = std::pow(10.0, static_cast<double>(random() % 19) - 5);
    values.push_back(static_cast<double>(random() % 100000000000000ULL) / 1e13 * scale);
    values.push_back(-static_cast<double>((random() % 9000000000000ULL + 1000000000000ULL) * 10 + 5) / scale /
                     1e5);
  }
  for (const double v : values) {
    double quick = 0;
    double exact = 0;
    const bool plain = formula::RoundAsWritten(v, quick);
    const std::string text = FormatReal(v);
    ASSERT_EQ(plain, formula::RoundAsWrittenExactly(v, exact)) << text;
    ASSERT_EQ(plain, text.find('e') == std::string::npos) << text;
    if (!plain) continue;
    ASSERT_EQ(quick, exact) << text;
    ASSERT_EQ(quick, ReadNumberPrefix(text)) << text;
    ASSERT_EQ(std::signbit(quick), std::signbit(v)) << text;
  }
  int written_quickly = 0;
  for (const double v : values) {
    char text[kRealTextCapacity];
    const std::size_t length = formula::WritePlainValue(v, text);
    if (length == 0) continue;
    ++written_quickly;
    ASSERT_EQ(std::string(text, length), FormatReal(v));
  }
  EXPECT_GT(written_quickly, 150000);  // half of them ties, some exponent texts
  double read_back = 0;
  ASSERT_TRUE(formula::RoundAsWritten(1234567890123.5, read_back));
  EXPECT_EQ(read_back, 1234567890124.0);
  ASSERT_TRUE(formula::RoundAsWritten(1234567890122.5, read_back));
  EXPECT_EQ(read_back, 1234567890122.0);
  ASSERT_TRUE(formula::RoundAsWritten(std::nextafter(1234567890122.5, 1e300), read_back));
  EXPECT_EQ(read_back, 1234567890123.0);
}

// The built-in library with random digits for its letters (now and then a letter missing, as
// at the oldest rows), and expressions on the edges of the quick evaluation: every value text is the
// rewriting's. The formula_differential program runs the same families by the ten million.
TEST(QuickEvaluation, AgreesWithTheRewritingOnLibraryAndEdgeFormulas) {
  std::mt19937_64 random(25);
  const auto library = BuiltInFormulaLibrary();
  static const char* const kOperands[] = {"0",   "1",      "2",       "7",       "10",
                                          "99",  "314",    "9999999", "3333333", "9999999999999",
                                          "0.5", "0.0001", "0.25",    "12.5"};
  static const char* const kOperators[] = {"+", "-", "*", "/", "^"};
  static const char* const kOpens[] = {"(", "(", "sin(", "cos(", "tg(", "ctg("};
  int quick = 0;
  for (int round = 0; round < 60000; ++round) {
    std::string text;
    if (round % 2 == 0) {
      char digits[10];
      for (char& d : digits) d = static_cast<char>('0' + random() % 10);
      const int missing = random() % 16 == 0 ? static_cast<int>(random() % 10) : -1;
      for (const char c : library[random() % library.size()]) {
        if (c >= 'A' && c <= 'J') {
          if (c - 'A' != missing) text += digits[c - 'A'];
        } else if (const std::string_view fixed = FixedLetterText(c); fixed.data() != nullptr) {
          text += fixed;
        } else {
          text += c;
        }
      }
    } else {
      const int terms = 2 + static_cast<int>(random() % 4);
      for (int k = 0; k < terms; ++k) {
        if (k > 0) text += kOperators[random() % std::size(kOperators)];
        if (random() % 5 == 0) text += '-';
        if (random() % 3 == 0) {
          text += kOpens[random() % std::size(kOpens)];
          text += kOperands[random() % std::size(kOperands)];
          text += kOperators[random() % std::size(kOperators)];
          if (random() % 4 == 0) text += '-';
          text += kOperands[random() % std::size(kOperands)];
          text += ')';
        } else {
          text += kOperands[random() % std::size(kOperands)];
        }
      }
    }
    const bool radians = random() % 4 != 0;
    double value = 0;
    if (EvaluatePlain(text, radians, value) != PlainOutcome::Unsupported) ++quick;
    const std::string expected = EvaluateFormulaByRewriting(text, radians);
    ASSERT_EQ(EvaluateFormula(text, radians), expected) << text << " radians " << radians;
    if (round % 8 == 0) {
      ASSERT_EQ(expected, literal::Evaluate(text, radians)) << text;
    }
  }
  EXPECT_GT(quick, 60000 / 2);  // most of them took the quick evaluation
}

}  // namespace
}  // namespace lq

namespace lq {
namespace {

// Texts of one shape with other digits in the same places, as the rounds of a walk give them: the
// quick evaluation, by value and by text, gives the rewriting's text, also where the digits make it
// leave the quick evaluation (a leading zero, two signs meeting, a divisor of zero, an exponent text).
TEST(QuickEvaluation, AgreesWithTheRewritingOnEveryRoundsDigits) {
  const char* const kShapes[] = {"1/(1+1)*1*1+(1-1+1)",
                                 "11+1/(1-1)",
                                 "1-(1-1)*(1-1)",
                                 "1^11*1",
                                 "tg(1+1+1)*1-cos(1)",
                                 "1*(1+1",
                                 "1+1)*1",
                                 "-1^1-(-1)",
                                 "1.1+1",
                                 "(1+1*(1-1)/1",
                                 "11^11*1",
                                 "1111111*1111111+1",
                                 "1111111*1111111"};
  std::mt19937_64 random(7);
  for (const char* shape : kShapes) {
    for (int round = 0; round < 2000; ++round) {
      std::string text = shape;
      for (char& c : text)
        if (c >= '0' && c <= '9') c = static_cast<char>('0' + random() % 10);
      double value = 0;
      const PlainOutcome outcome = EvaluatePlain(text, true, value);
      const std::string expected = EvaluateFormulaByRewriting(text, true);
      if (outcome == PlainOutcome::Value) {
        ASSERT_EQ(FormatReal(value), expected) << text;
      } else if (outcome == PlainOutcome::Failed) {
        ASSERT_EQ(expected, "") << text;
      }
      char written[kRealTextCapacity];
      std::size_t length = 0;
      ASSERT_EQ(formula::EvaluatePlainText(text, true, written, length), outcome) << text;
      if (outcome == PlainOutcome::Value) {
        ASSERT_EQ(std::string(written, length), expected) << text;
      }
      ASSERT_EQ(EvaluateFormula(text, true), expected) << text;
    }
  }
}

}  // namespace
}  // namespace lq
