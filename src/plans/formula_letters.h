#pragma once
// The letters of a formula: A-E stand for the five characters of the draw a round is predicted
// from, F-J for those of the draw before it, and L, M, N, P for fixed texts. Replacements go in
// the order of kFormulaLetters, each on the text the one before left.
#include <array>
#include <string_view>

namespace lq {

inline constexpr std::string_view kFormulaLetters = "ABCDEFGHIJLMNP";

struct FixedLetter {
  char letter;
  std::string_view text;
};
inline constexpr std::array<FixedLetter, 4> kFixedLetters{
    {{'L', "314"}, {'M', "168"}, {'N', "258"}, {'P', "*"}}};

// 0-9 for A-J (draw position letter % 5 of the draw, the older draw from F on); -1 otherwise.
constexpr int DrawLetterIndex(char c) { return c >= 'A' && c <= 'J' ? c - 'A' : -1; }

// The text of L, M, N or P; a view with no data (data() == nullptr) for any other byte.
constexpr std::string_view FixedLetterText(char c) {
  for (const FixedLetter& fixed : kFixedLetters)
    if (fixed.letter == c) return fixed.text;
  return {};
}

}  // namespace lq
