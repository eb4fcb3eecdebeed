#pragma once
// Draw samples for checking the formula library: the fixed sample of 100 draw pairs on which
// no two library formulas may give the same digit orders, and random draw pairs.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "plans/formula_letters.h"

namespace lq::formula_sample {

// The two draws before a round: `before` gives A-E, `before_that` gives F-J.
struct DrawPair {
  std::string before;
  std::string before_that;
};

inline std::string RandomNumber(std::mt19937& rng) {
  std::string digits(5, '0');
  for (char& digit : digits) digit = static_cast<char>('0' + rng() % 10);
  return digits;
}

inline std::vector<DrawPair> RandomDrawPairs(std::size_t count, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<DrawPair> pairs(count);
  for (DrawPair& pair : pairs) {
    pair.before = RandomNumber(rng);
    pair.before_that = RandomNumber(rng);
  }
  return pairs;
}

inline std::vector<DrawPair> FixedDrawPairs() { return RandomDrawPairs(100, 20180401u); }

// The formula with its letters replaced: A-E and F-J by the digits of the two draws, L, M, N
// and P by their fixed texts (formula_letters.h), every occurrence.
inline std::string ReplaceLetters(std::string_view formula, const DrawPair& pair) {
  std::string text;
  for (char c : formula) {
    if (const int index = DrawLetterIndex(c); index >= 0) {
      text += (index < 5 ? pair.before : pair.before_that)[static_cast<std::size_t>(index % 5)];
    } else if (const std::string_view fixed = FixedLetterText(c); fixed.data() != nullptr) {
      text += fixed;
    } else {
      text += c;
    }
  }
  return text;
}

// The value's characters without "." and "-", then "0123456789", each taken once in order of
// first appearance.
inline std::string DigitOrder(std::string_view value) {
  std::string order;
  auto take = [&order](char c) {
    if (c != '.' && c != '-' && order.find(c) == std::string::npos) order += c;
  };
  for (char c : value) take(c);
  for (char c : std::string_view("0123456789")) take(c);
  return order;
}

}  // namespace lq::formula_sample
