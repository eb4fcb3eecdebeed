#pragma once
// The fixed lists of the three-star tool and the per-number values its stages test.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/threestar/number_list.h"

namespace lq::threestar {

// All 1,000 numbers 000 to 999, each followed by a blank (4,000 characters).
const std::string& ThreeStarUniverse();
// The text of the hidden universe box: the same numbers with single blanks between them and
// none after 999 (3,999 characters).
const std::string& ThreeStarUniverseBoxText();

struct ThreeStarNumberLists {
  std::string group_three;            // 270 组三 ascending, then the ten 豹子
  std::string group_six;              // 720 组六 ascending
  std::array<std::string, 10> spans;  // list k: the numbers of span k
  std::array<std::string, 3> roads;   // 000路, 111路, 222路
  std::string straights;              // orderings of d, d+1, d+2 for d = 0..7, no wrap-around
};

// The constant lists in text form (built once; every caller sees the same texts).
const ThreeStarNumberLists& ThreeStarConstantLists();
// Makes sure the constant lists are set (called when the window is created).
void BuildThreeStarNumberLists();

// The 98 items of the pair combo boxes: "00" to "99" without "06" and "66".
const std::vector<std::string>& ThreeStarPairComboItems();

// The values of a number that the stages test.
enum class NumberValue : std::uint8_t {
  Hundreds,              // b
  Tens,                  // s
  Units,                 // g
  DiffHundredsTens,      // |b-s|
  DiffHundredsUnits,     // |b-g|
  DiffTensUnits,         // |s-g|
  SumTailHundredsTens,   // (b+s) mod 10
  SumTailHundredsUnits,  // (b+g) mod 10
  SumTailTensUnits,      // (s+g) mod 10
  PairSumTotalTail,      // (last(b+s)+last(s+g)+last(g+b)) mod 10
  PairDiffTotalTail,     // (|s-b|+|s-g|+|g-b|) mod 10
  PositionProductTail,   // (last(b)+last(2s)+last(3g)) mod 10
  SumTail,               // (b+s+g) mod 10
  DigitSum,              // b+s+g
  Span,                  // max - min
  BigSmallPattern,       // bit 2: b big, bit 1: s big, bit 0: g big
  OddEvenPattern,        // bit 2: b odd, bit 1: s odd, bit 0: g odd
  RoadPattern,           // 9*route(b) + 3*route(s) + route(g)
  UnorderedPairs,        // bit i: the number holds the pair of check box i+1 (see UnorderedPairIndex)
  Count
};

// The value of a number (0..999).
std::uint64_t ValueOf(NumberValue value, int number);
// The digit a value is compared as (values below 10 are digits already).
inline char DigitChar(std::uint64_t value) { return static_cast<char>('0' + value % 10); }

// Index 0..54 of the unordered pair d <= e among "00" "01" .. "99" (check box 1 + index).
int UnorderedPairIndex(int d, int e);

// The pattern code of a three-character class pattern such as "大小大" or "单双单".
int BigSmallCode(const std::string& pattern);
int OddEvenCode(const std::string& pattern);

}  // namespace lq::threestar
