// The built-in formula library, evaluated with the program's own evaluator: at least 500
// distinct formulas of 15 to 45 characters in the formula alphabet, each evaluating for at
// least 95 % of random draws, no two with the same digit orders on the fixed sample, and the
// kinds' applied formulas evaluating for every sampled draw.
#include "core/settings/formula_library.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "core/formula/evaluate_formula.h"
#include "core/kinds/plan_kind.h"
#include "core/settings/built_in_records.h"
#include "formula_library/formula_sample.h"

namespace lq {
namespace {

using formula_sample::DigitOrder;
using formula_sample::DrawPair;
using formula_sample::ReplaceLetters;

// The formula with its function names taken out, or "" when a letter stands outside them.
std::string WithoutFunctionNames(std::string text) {
  for (const std::string name : {"ctg(", "sin(", "cos(", "tg("}) {
    for (std::size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, name.size(), "(");
  }
  return text;
}

TEST(FormulaLibraryTest, FormulasAreDistinctAndWrittenInTheFormulaAlphabet) {
  const auto library = BuiltInFormulaLibrary();
  ASSERT_GE(library.size(), 500u);
  std::set<std::string_view> seen;
  std::map<std::string, int> uses;
  for (std::string_view formula : library) {
    SCOPED_TRACE(std::string(formula));
    EXPECT_TRUE(seen.insert(formula).second) << "twice in the library";
    EXPECT_GE(formula.size(), 15u);
    EXPECT_LE(formula.size(), 45u);
    const std::string bare = WithoutFunctionNames(std::string(formula));
    bool has_draw_letter = false;
    for (char c : bare) {
      const bool allowed = (c >= 'A' && c <= 'J') || c == 'L' || c == 'M' || c == 'N' || c == 'P' ||
                           (c >= '0' && c <= '9') ||
                           std::string_view("+-*/^()").find(c) != std::string_view::npos;
      EXPECT_TRUE(allowed) << "character " << c;
      has_draw_letter = has_draw_letter || (c >= 'A' && c <= 'J');
    }
    EXPECT_TRUE(has_draw_letter);
    for (const char* piece : {"sin(", "cos(", "tg(", "ctg(", "L", "M", "N", "P", "^", "/", "(", "-"}) {
      if (formula.find(piece) != std::string_view::npos) ++uses[piece];
    }
  }
  // Every operator, function and constant letter occurs somewhere in the library.
  for (const char* piece : {"sin(", "cos(", "tg(", "ctg(", "L", "M", "N", "P", "^", "/", "(", "-"}) {
    EXPECT_GT(uses[piece], 5) << piece;
  }
}

TEST(FormulaLibraryTest, EachFormulaEvaluatesForAtLeast95PercentOfRandomDraws) {
  // Draws other than those the generator screened with.
  const auto pairs = formula_sample::RandomDrawPairs(400, 99u);
  int worst = static_cast<int>(pairs.size());
  for (std::string_view formula : BuiltInFormulaLibrary()) {
    int evaluated = 0;
    for (const DrawPair& pair : pairs) {
      if (!EvaluateFormula(ReplaceLetters(formula, pair), true).empty()) ++evaluated;
    }
    EXPECT_GE(evaluated * 100, 95 * static_cast<int>(pairs.size())) << formula;
    worst = std::min(worst, evaluated);
  }
  RecordProperty("worst_evaluated_of_400", worst);
}

TEST(FormulaLibraryTest, NoTwoFormulasGiveTheSameDigitOrdersOnTheFixedSample) {
  const auto pairs = formula_sample::FixedDrawPairs();
  ASSERT_EQ(pairs.size(), 100u);
  std::map<std::string, std::string_view> by_orders;
  for (std::string_view formula : BuiltInFormulaLibrary()) {
    std::string orders;
    for (const DrawPair& pair : pairs)
      orders += DigitOrder(EvaluateFormula(ReplaceLetters(formula, pair), true));
    const auto [at, fresh] = by_orders.emplace(orders, formula);
    EXPECT_TRUE(fresh) << formula << " predicts as " << at->second;
  }
}

TEST(FormulaLibraryTest, AppliedFormulasShowAPlanForEveryKind) {
  const auto pairs = formula_sample::FixedDrawPairs();
  const auto records = BuiltInRecords();
  const auto field = [](std::string_view name) {
    for (std::size_t i = 0; i < kSettingsFields.size(); ++i) {
      if (kSettingsFields[i].name == name) return i;
    }
    return kSettingsFields.size();
  };
  for (const PlanKindInfo& kind : PlanKinds()) {
    const std::string applied =
        FieldText(records[static_cast<std::size_t>(kind.record - 1)][field("应用的公式")]);
    SCOPED_TRACE(std::string(kind.name) + " " + applied);
    ASSERT_FALSE(applied.empty());
    for (const DrawPair& pair : pairs) {
      ASSERT_FALSE(EvaluateFormula(ReplaceLetters(applied, pair), true).empty())
          << pair.before << " " << pair.before_that;
    }
  }
}

}  // namespace
}  // namespace lq
