// Evaluates candidate formulas (one per line on standard input) for the library generator.
// Prints one line per formula: the per cent of random draw pairs it evaluates for, "1" when it
// evaluates for every pair (else "0"), and its digit orders on the fixed sample, joined.
#include <iostream>
#include <string>

#include "core/formula/evaluate_formula.h"
#include "formula_library/formula_sample.h"

int main() {
  using namespace lq::formula_sample;
  const auto random_pairs = RandomDrawPairs(1000, 7u);
  const auto fixed_pairs = FixedDrawPairs();
  std::string formula;
  while (std::getline(std::cin, formula)) {
    int evaluated = 0;
    for (const DrawPair& pair : random_pairs) {
      if (!lq::EvaluateFormula(ReplaceLetters(formula, pair), true).empty()) ++evaluated;
    }
    std::string signature;
    bool all = evaluated == static_cast<int>(random_pairs.size());
    for (const DrawPair& pair : fixed_pairs) {
      const std::string value = lq::EvaluateFormula(ReplaceLetters(formula, pair), true);
      all = all && !value.empty();
      signature += DigitOrder(value);
    }
    std::cout << evaluated * 100.0 / static_cast<double>(random_pairs.size()) << ' ' << (all ? 1 : 0) << ' '
              << signature << '\n';
  }
  return 0;
}
