// The formula evaluator against the tests' slow, plain evaluator of the same rules
// (tests/formula/literal_evaluator.*): for every formula both give the same value text, in
// degrees and in radians.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/formula/evaluate_formula.h"
#include "formula/literal_evaluator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string_view formula(reinterpret_cast<const char*>(data), size);
  for (const bool radians : {true, false}) {
    if (lq::EvaluateFormula(formula, radians) != lq::literal::Evaluate(formula, radians)) __builtin_trap();
  }
  return 0;
}
