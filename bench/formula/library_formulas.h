#pragma once
// Formulas of the kind a formula library holds, made deterministically for the benchmarks.
#include <string>
#include <vector>

namespace lq::bench {

// `count` formulas of 20 to 40 characters over the letters A-J, L, M, N and P, with
// operators, brackets and functions.
std::vector<std::string> MakeLibraryFormulas(int count);

// The formula with its letters replaced from two five-digit draws (A-E the first, F-J the
// second), L, M, N as "314", "168", "258" and P as "*".
std::string ReplaceLetters(const std::string& formula, const std::string& draw1, const std::string& draw2);

// A five-digit draw for round `round`, the same on every run.
std::string SampleDraw(int round);

}  // namespace lq::bench
