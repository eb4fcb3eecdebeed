#pragma once
// The built-in formula library compiled to plain C++ arithmetic: the same straight-line functions
// as compiled_formulas.h, with no operation's value rounded as written, and the value written by
// std::to_chars (the shortest text that reads back the same). The floor of what compiled code
// costs with no rounding at all, beside the rounding floor the evaluator's texts are checked
// against.
#include <cstddef>

namespace lq::bench::compiled_plain {

// How many formulas the library holds.
std::size_t LibrarySize();

// The plain value of formula `k` for the letters' digits, written by std::to_chars into `out`
// (at least 32 bytes); its length, 0 when the evaluation fails.
std::size_t PlainValueText(std::size_t k, const int (&digits)[10], char* out);

}  // namespace lq::bench::compiled_plain
