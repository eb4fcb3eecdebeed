// The generated library once more, its helpers in plain arithmetic (see compiled_plain.h).
#define LQ_COMPILED_PLAIN 1
#define LQ_COMPILED_NAMESPACE compiled_plain
#include "compiled_plain.h"

#include <charconv>

#include "compiled_formulas.cpp"  // NOLINT: the generated functions, compiled a second way

namespace lq::bench::compiled_plain {

std::size_t LibrarySize() { return CompiledLibrary().size(); }

std::size_t PlainValueText(std::size_t k, const int (&digits)[10], char* out) {
  double value = 0;
  if (CompiledLibrary()[k].evaluate(digits, value) != Outcome::Value) return 0;
  return static_cast<std::size_t>(std::to_chars(out, out + 32, value).ptr - out);
}

}  // namespace lq::bench::compiled_plain
