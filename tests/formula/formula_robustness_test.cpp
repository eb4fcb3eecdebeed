// Arbitrary and hostile texts: the evaluator must end, stay inside its buffers (the sanitizer
// build runs this too) and give either the empty text or a value text of the allowed shape.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/formula/evaluate_formula.h"

namespace lq {
namespace {

// Size, in bytes, that the long texts below are built around; a full repeat plus a short tail can
// pass it by a few bytes.
constexpr std::size_t kMaxInput = 64 * 1024;

// Empty, or an optional leading "-", digits and points, then only "\" bytes (only when the
// formula holds a "\").
::testing::AssertionResult IsValueText(const std::string& formula, const std::string& value) {
  // Trailing "\" bytes are accepted in the value only when the formula itself holds a "\".
  const bool backslash_allowed = formula.find('\\') != std::string::npos;
  std::size_t i = 0;
  // The shape is scanned in three greedy runs: one optional sign, then digits and points, then
  // backslashes.
  if (i < value.size() && value[i] == '-') ++i;
  while (i < value.size() && ((value[i] >= '0' && value[i] <= '9') || value[i] == '.')) ++i;
  while (backslash_allowed && i < value.size() && value[i] == '\\') ++i;
  // The value passes only if the three runs consume it whole, and an empty value passes at once.
  // For example, "-1." passes, while "1e5" stops at byte 1 and fails.
  if (i == value.size()) return ::testing::AssertionSuccess();
  // Only the first 80 bytes of each text go into the message, since the texts here run to 64 KiB.
  return ::testing::AssertionFailure() << "byte " << i << " of value \"" << value.substr(0, 80)
                                       << "\" for formula \"" << formula.substr(0, 80) << "\"";
}

// Adds whole copies of piece only, never a partial one: Repeat("ab", 5) gives "abab", and a piece
// longer than total gives the empty text.
std::string Repeat(const std::string& piece, std::size_t total) {
  std::string s;
  while (s.size() + piece.size() <= total) s += piece;
  return s;
}

// Both angle units are tried, since the degree unit rescales function arguments.
void ExpectSound(const std::string& formula) {
  for (const bool radians : {true, false}) {
    const std::string value = EvaluateFormula(formula, radians);
    // A failed ASSERT here returns only from this helper; the test is still marked failed and the
    // caller's loop goes on with the next text.
    ASSERT_TRUE(IsValueText(formula, value));
  }
}

TEST(FormulaRobustness, HostileTexts) {
  // Each text strains one thing: long operator chains, deep or unbalanced nesting, function names
  // rebuilt by removals, long digit runs, exponent and non-finite texts, "\" and high or zero
  // bytes.
  std::vector<std::string> texts = {
      Repeat("1+", kMaxInput) + "1",
      Repeat("2*", kMaxInput) + "2",
      Repeat("9^", kMaxInput) + "9",
      Repeat("2/", kMaxInput) + "3",
      Repeat("1-", kMaxInput),
      Repeat("-", kMaxInput),
      Repeat("+", kMaxInput),
      Repeat(".", kMaxInput),
      Repeat("^", kMaxInput),
      Repeat("(", kMaxInput / 2) + "1" + Repeat(")", kMaxInput / 2 - 1),
      Repeat("(", kMaxInput),
      Repeat(")", kMaxInput),
      Repeat("()", kMaxInput),
      Repeat("(1", kMaxInput),
      Repeat("(", 16 * 1024) + Repeat("7", 32 * 1024) + Repeat(")", 16 * 1024),
      // every level reads the long digit run again as its right operand
      Repeat("(-", 16 * 1024) + Repeat("7", 32 * 1024) + Repeat(")", 16 * 1024),
      Repeat("(1+", 24 * 1024) + Repeat("7", 16 * 1024) + Repeat(")", 8 * 1024),
      Repeat("(", 20 * 1024) + "1" + Repeat("/3)", 44 * 1024),
      Repeat("sin(", kMaxInput / 2) + Repeat(")", kMaxInput / 2),
      Repeat("sin()", kMaxInput),
      Repeat("ssin()in(", kMaxInput) + "1)",
      Repeat("ctg(1)", kMaxInput),
      Repeat("ctgtg(", kMaxInput) + ")",
      Repeat("cos(sin(tg(ctg(", kMaxInput) + Repeat(")", 64),
      Repeat("tg(1.5707963267949)*", kMaxInput) + "1",
      Repeat("9", kMaxInput),
      Repeat("9", 400) + "*2" + Repeat("+" + std::string(400, '9'), kMaxInput - 410),
      "1" + Repeat("0", kMaxInput - 3) + "/3",
      "0." + Repeat("0", kMaxInput - 10) + "1*2",
      "1+" + Repeat("0", 400) + ".5",
      Repeat("1e+", kMaxInput),
      Repeat("0.0000001/", kMaxInput) + "1",
      Repeat("1/0.00000011", kMaxInput),
      Repeat(".5*", kMaxInput) + ".5",
      Repeat("1-.5", kMaxInput),
      Repeat("2^2000-", kMaxInput) + "1",
      Repeat("(0-8)^(1/3)*", kMaxInput) + "1",
      "\\" + Repeat("1+2", kMaxInput - 1),
      Repeat("1+2\\(3)", kMaxInput),
      Repeat("2*.5\\", kMaxInput),
      Repeat("\xFF\x80", kMaxInput),
      std::string(kMaxInput, '\0'),
  };
  for (const std::string& text : texts) ExpectSound(text);
}

TEST(FormulaRobustness, RandomBytes) {
  std::mt19937_64 random(20180401);
  for (int round = 0; round < 200; ++round) {
    // The first 150 rounds use texts under 256 bytes; the last 50 may reach kMaxInput bytes.
    const std::size_t length = round < 150 ? random() % 256 : random() % (kMaxInput + 1);
    std::string text(length, '\0');
    // Every byte value can occur, zero and bytes of 0x80 and above included.
    for (char& c : text) c = static_cast<char>(random());
    ExpectSound(text);
  }
}

// Texts made of the pieces a formula is made of, so that deep and odd expressions occur.
TEST(FormulaRobustness, RandomExpressions) {
  static const char* const kPieces[] = {"0",   "1",    "2", "5",   "9", "05", ".", ".5", "314",  "168",
                                        "258", "+",    "-", "*",   "/", "^",  "(", ")",  "sin(", "cos(",
                                        "tg(", "ctg(", "e", "1e+", "#", "\\", " ", "A"};
  std::mt19937_64 random(1681);
  for (int round = 0; round < 3000; ++round) {
    // The last 100 rounds join up to 20000 pieces, giving long and deep texts.
    const std::size_t pieces = round < 2900 ? random() % 40 : random() % 20000;
    std::string text;
    for (std::size_t k = 0; k < pieces; ++k) {
      // "\" makes the rest of a text uninteresting: keep it rare
      std::size_t index = random() % std::size(kPieces);
      // A drawn "\" is kept with chance 1 in 8; otherwise the piece at index 0, "0", takes its
      // place.
      if (kPieces[index][0] == '\\' && random() % 8 != 0) index = 0;
      text += kPieces[index];
    }
    ExpectSound(text);
  }
}

// The evaluator keeps nothing between calls: threads evaluating together agree with one alone.
TEST(FormulaRobustness, ThreadsAgree) {
  std::vector<std::string> formulas;
  std::mt19937_64 random(7);
  static const char* const kPieces[] = {"1", "3", "7", "314", "+",    "-",   "*",
                                        "/", "^", "(", ")",   "sin(", "ctg("};
  for (int k = 0; k < 400; ++k) {
    std::string text;
    for (int piece = 0; piece < 15; ++piece) text += kPieces[random() % std::size(kPieces)];
    formulas.push_back(text);
  }
  std::vector<std::string> expected;
  // Expected values come from this thread alone before any other thread starts, so the threads are
  // compared against single-threaded results.
  for (const auto& f : formulas) expected.push_back(EvaluateFormula(f, true));
  // Each thread has its own counter, so no two threads write the same element.
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Shared data is captured by reference and t by value, so each thread keeps its own index.
    threads.emplace_back([&, t] {
      for (int pass = 0; pass < 20; ++pass) {
        for (std::size_t k = 0; k < formulas.size(); ++k) {
          if (EvaluateFormula(formulas[k], true) != expected[k]) ++mismatches[t];
        }
      }
    });
  }
  // Joining every thread before the checks makes each counter's final value visible here.
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace lq
