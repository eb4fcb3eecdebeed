// Feeds arbitrary bytes to the formula evaluator: it must not crash, leak out of its buffers
// or hang, and a value text must keep its shape: an optional leading "-", digits and points,
// then only "\" bytes, which come only from a "\" in the formula.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/formula/evaluate_formula.h"

namespace {

bool IsValueText(std::string_view formula, const std::string& value) {
  const bool backslash_allowed = formula.find('\\') != std::string_view::npos;
  std::size_t i = 0;
  if (i < value.size() && value[i] == '-') ++i;
  while (i < value.size() && ((value[i] >= '0' && value[i] <= '9') || value[i] == '.')) ++i;
  while (backslash_allowed && i < value.size() && value[i] == '\\') ++i;
  return i == value.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64 * 1024) return 0;
  const std::string_view formula(reinterpret_cast<const char*>(data), size);
  for (const bool radians : {true, false}) {
    const std::string value = lq::EvaluateFormula(formula, radians);
    if (!IsValueText(formula, value)) __builtin_trap();
  }
  return 0;
}
