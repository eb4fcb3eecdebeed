#pragma once
// Random formula texts made of pieces: digits, decimals, operators, brackets, function names,
// stray letters and bytes, "\", exponent texts. Shared by the formula tests and the
// differential program in bench/formula.
#include <cstddef>
#include <iterator>
#include <random>
#include <string>

namespace lq::formula_text {

inline constexpr const char* kPieces[] = {"0",
                                          "1",
                                          "2",
                                          "3",
                                          "5",
                                          "7",
                                          "9",
                                          "05",
                                          "00",
                                          ".",
                                          ".5",
                                          "10",
                                          "314",
                                          "168",
                                          "258",
                                          "+",
                                          "-",
                                          "*",
                                          "/",
                                          "^",
                                          "(",
                                          ")",
                                          "(",
                                          ")",
                                          "+",
                                          "-",
                                          "*",
                                          "/",
                                          "^",
                                          "sin(",
                                          "cos(",
                                          "tg(",
                                          "ctg(",
                                          "c",
                                          "s",
                                          "e",
                                          "E",
                                          "#",
                                          " ",
                                          "A",
                                          "\\",
                                          "0.0000001",
                                          "99999999999999",
                                          "1e+",
                                          "9^9",
                                          "2000",
                                          "0.00001"};

// Pieces that reach the edges of the quick evaluation: signs meeting, groups after a sign,
// 13-digit values, the smallest plain decimal.
inline constexpr const char* kEdgePieces[] = {
    "0.5", "-", "--", "(-", "-(", "0-", "1/3", "2.5", "1234567890123", "9999999999999", "0.0001"};

// `pieces` pieces picked at random (a "\" only one time in four), from kPieces and, `with_edges`,
// kEdgePieces too.
inline std::string RandomFormulaText(std::mt19937_64& random, std::size_t pieces, bool with_edges = false) {
  const std::size_t count = std::size(kPieces) + (with_edges ? std::size(kEdgePieces) : 0);
  std::string text;
  for (std::size_t k = 0; k < pieces; ++k) {
    std::size_t index = random() % count;
    const char* piece = index < std::size(kPieces) ? kPieces[index] : kEdgePieces[index - std::size(kPieces)];
    if (piece[0] == '\\' && random() % 4 != 0) piece = kPieces[0];
    text += piece;
  }
  return text;
}

}  // namespace lq::formula_text
