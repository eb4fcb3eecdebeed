/*
 * Bridges the generated formula functions to the evaluator's value texts. Letter digits are
 * spliced into a formula's text. A compiled function's outcome becomes the text the evaluator
 * would give, falling back to the evaluator itself on Unsupported. The compiled library is
 * cross-checked against the evaluator on given digit sets.
 */
#include <string>

#include "compiled_formulas.h"
#include "core/formula/evaluate_formula.h"
#include "core/formula/plain_digits.h"
#include "core/settings/formula_library.h"
#include "core/text/number_text.h"
#include "plans/formula_letters.h"

namespace lq::bench::compiled {

std::string ReplaceLetterDigits(std::string_view formula, const int (&digits)[10]) {
  std::string text;
  for (const char c : formula) {
    // Draw letters become their digit, and letters with a fixed text become that text. Every other
    // character is copied as it stands.
    if (const int k = DrawLetterIndex(c); k >= 0)
      text += static_cast<char>('0' + digits[k]);
    else if (const std::string_view fixed = FixedLetterText(c); fixed.data() != nullptr)
      text += fixed;
    else
      text += c;
  }
  return text;
}

std::string_view CompiledValueText(std::size_t k, const int (&digits)[10], char* out, long long& evaluated) {
  double value = 0;
  // Value is written by the quick writer when it returns a length, else by WriteReal. Failed gives
  // an empty view.
  switch (CompiledLibrary()[k].evaluate(digits, value)) {
    case Outcome::Value:
      // as the evaluator writes a value: the quick writer where it knows the text
      if (const std::size_t length = formula::WritePlainValue(value, out); length != 0) return {out, length};
      return {out, WriteReal(value, out)};
    case Outcome::Failed:
      return {};
    case Outcome::Unsupported:
      break;
  }
  ++evaluated;
  // thread_local keeps the returned view valid until the next fallback on the same thread.
  thread_local std::string text;
  text = EvaluateFormula(ReplaceLetterDigits(CompiledLibrary()[k].text, digits), true);
  return text;
}

std::string CheckCompiledLibrary(std::span<const std::array<int, 10>> inputs, long long& evaluated) {
  if (CompiledLibrary().size() != BuiltInFormulaLibrary().size())
    return "the compiled library is not the built-in one";
  char buffer[kRealTextCapacity];
  for (std::size_t k = 0; k < CompiledLibrary().size(); ++k) {
    if (CompiledLibrary()[k].text != BuiltInFormulaLibrary()[k])
      return "formula " + std::to_string(k + 1) + " of the compiled library is not the built-in one";
    for (const auto& input : inputs) {
      // Views the array's ten ints as the int[10] the compiled functions take.
      const int(&digits)[10] = *reinterpret_cast<const int(*)[10]>(input.data());
      const std::string compiled(CompiledValueText(k, digits, buffer, evaluated));
      const std::string text = ReplaceLetterDigits(CompiledLibrary()[k].text, digits);
      // This direct evaluation is not added to `evaluated`; only fallbacks inside
      // CompiledValueText are.
      const std::string expected = EvaluateFormula(text, true);
      if (compiled != expected)
        return "formula " + std::to_string(k + 1) + " (" + text + "): compiled C++ gives \"" + compiled +
               "\", the evaluator \"" + expected + "\"";
    }
  }
  return {};
}

}  // namespace lq::bench::compiled
