/*
 * Builds, on first use, the fixed lists and per-number value table of the three-star tool from the
 * three digits of each number 0..999. MakeLists sorts every number into the 组三/豹子/组六 classes, span
 * lists, same-route lists and straights, then joins each into a text with a blank after every
 * number. MakeValues fills one 64-bit value per NumberValue kind per number, which ValueOf reads.
 * Function-local statics hold the results, so the first caller builds them and
 * BuildThreeStarNumberLists only forces that build early.
 */
#include "tools/threestar/tables.h"

#include <algorithm>
#include <cstdlib>

namespace lq::threestar {

namespace {

// Position 0 is the hundreds digit, 1 the tens, any other value the units; 472 gives 4, 7 and 2.
// The number is expected to be in 0..999.
int Digit(int number, int position) {
  switch (position) {
    case 0:
      return number / 100;
    case 1:
      return number / 10 % 10;
    default:
      return number % 10;
  }
}

// The route of a digit is its remainder by 3, so 7 is on route 1.
int RouteOf(int digit) { return digit % 3; }

// Every number is followed by a blank, so a non-empty result ends in a blank and an empty vector
// gives an empty string.
std::string JoinNumbers(const std::vector<int>& numbers) {
  std::string text;
  for (int n : numbers) {
    text += ThreeStarNumberText(n);
    text += ' ';
  }
  return text;
}

ThreeStarNumberLists MakeLists() {
  ThreeStarNumberLists lists;
  std::vector<int> group_three, group_six, leopards, straights;
  std::array<std::vector<int>, 10> spans;
  std::array<std::vector<int>, 3> roads;
  for (int n = 0; n < kThreeStarNumbers; ++n) {
    const int b = Digit(n, 0), s = Digit(n, 1), g = Digit(n, 2);
    // Leopards are kept apart so they can be appended after the group-three numbers, which keeps
    // each part ascending.
    if (b == s && s == g) {
      leopards.push_back(n);
    } else if (b == s || s == g || b == g) {
      group_three.push_back(n);
    } else {
      group_six.push_back(n);
    }
    // The span max - min is 0..9 and picks the list; 290 has span 9 - 0 = 9.
    spans[static_cast<std::size_t>(std::max({b, s, g}) - std::min({b, s, g}))].push_back(n);
    // Only numbers whose three digits share one route go into a road list; 369 has all digits on
    // route 0.
    if (RouteOf(b) == RouteOf(s) && RouteOf(s) == RouteOf(g)) {
      roads[static_cast<std::size_t>(RouteOf(b))].push_back(n);
    }
    const int low = std::min({b, s, g});
    const int high = std::max({b, s, g});
    // Three distinct digits whose max and min differ by 2 must be d, d+1, d+2 in some order; 132
    // qualifies, while 890 has span 9 and so no wrap-around straight is produced.
    if (high - low == 2 && b != s && s != g && b != g) straights.push_back(n);
  }
  group_three.insert(group_three.end(), leopards.begin(), leopards.end());
  lists.group_three = JoinNumbers(group_three);
  lists.group_six = JoinNumbers(group_six);
  for (std::size_t k = 0; k < 10; ++k) lists.spans[k] = JoinNumbers(spans[k]);
  for (std::size_t r = 0; r < 3; ++r) lists.roads[r] = JoinNumbers(roads[r]);
  lists.straights = JoinNumbers(straights);
  return lists;
}

// One zero-initialised row per NumberValue kind, indexed by the number.
struct ValueTable {
  std::array<std::array<std::uint64_t, kThreeStarNumbers>, static_cast<std::size_t>(NumberValue::Count)> v{};
};

// For d == e the digit must occur at least twice (343 holds 33, 345 does not); otherwise both
// digits must occur somewhere, so 152 holds 12, 15 and 25.
bool HoldsPair(int number, int d, int e) {
  int with_d = 0, with_e = 0;
  for (int p = 0; p < 3; ++p) {
    const int digit = Digit(number, p);
    if (digit == d) ++with_d;
    if (digit == e) ++with_e;
  }
  if (d == e) return with_d >= 2;
  return with_d > 0 && with_e > 0;
}

ValueTable MakeValues() {
  ValueTable t;
  auto set = [&t](NumberValue which, int n, std::uint64_t value) {
    t.v[static_cast<std::size_t>(which)][static_cast<std::size_t>(n)] = value;
  };
  for (int n = 0; n < kThreeStarNumbers; ++n) {
    const int b = Digit(n, 0), s = Digit(n, 1), g = Digit(n, 2);
    set(NumberValue::Hundreds, n, b);
    set(NumberValue::Tens, n, s);
    set(NumberValue::Units, n, g);
    set(NumberValue::DiffHundredsTens, n, std::abs(b - s));
    set(NumberValue::DiffHundredsUnits, n, std::abs(b - g));
    set(NumberValue::DiffTensUnits, n, std::abs(s - g));
    set(NumberValue::SumTailHundredsTens, n, (b + s) % 10);
    set(NumberValue::SumTailHundredsUnits, n, (b + g) % 10);
    set(NumberValue::SumTailTensUnits, n, (s + g) % 10);
    set(NumberValue::PairSumTotalTail, n, ((b + s) % 10 + (s + g) % 10 + (g + b) % 10) % 10);
    set(NumberValue::PairDiffTotalTail, n, (std::abs(s - b) + std::abs(s - g) + std::abs(g - b)) % 10);
    set(NumberValue::PositionProductTail, n, (b % 10 + (s * 2) % 10 + (g * 3) % 10) % 10);
    set(NumberValue::SumTail, n, (b + s + g) % 10);
    set(NumberValue::DigitSum, n, b + s + g);
    set(NumberValue::Span, n, std::max({b, s, g}) - std::min({b, s, g}));
    set(NumberValue::BigSmallPattern, n, (b >= 5) * 4 + (s >= 5) * 2 + (g >= 5));
    set(NumberValue::OddEvenPattern, n, (b % 2) * 4 + (s % 2) * 2 + (g % 2));
    set(NumberValue::RoadPattern, n, RouteOf(b) * 9 + RouteOf(s) * 3 + RouteOf(g));
    // The 55 unordered pairs fit in the 64-bit value, one bit per UnorderedPairIndex; 343 sets
    // only the bits of 33 and 34.
    std::uint64_t pairs = 0;
    for (int d = 0; d < 10; ++d) {
      for (int e = d; e < 10; ++e) {
        if (HoldsPair(n, d, e)) pairs |= std::uint64_t{1} << UnorderedPairIndex(d, e);
      }
    }
    set(NumberValue::UnorderedPairs, n, pairs);
  }
  return t;
}

const ValueTable& Values() {
  static const ValueTable table = MakeValues();
  return table;
}

// Reads up to three 3-byte characters, shifting in 1 for each that equals `high` and 0 otherwise,
// with the first character as the highest bit; "大小大" gives 1, 0, 1 = 5, the same bit order as
// BigSmallPattern. Text shorter than three bytes gives 0.
int PatternCode(const std::string& pattern, const std::string& high) {
  // Each class word is one UTF-8 character of three bytes.
  int code = 0;
  for (std::size_t i = 0; i < 3 && i * 3 + 3 <= pattern.size(); ++i) {
    code = code * 2 + (pattern.compare(i * 3, 3, high) == 0 ? 1 : 0);
  }
  return code;
}

}  // namespace

const std::string& ThreeStarUniverse() {
  static const std::string text = [] {
    std::string t;
    for (int n = 0; n < kThreeStarNumbers; ++n) t += ThreeStarNumberText(n) + ' ';
    return t;
  }();
  return text;
}

const std::string& ThreeStarUniverseBoxText() {
  // Drops the trailing blank of the universe text, leaving single blanks between numbers.
  static const std::string text = ThreeStarUniverse().substr(0, ThreeStarUniverse().size() - 1);
  return text;
}

const ThreeStarNumberLists& ThreeStarConstantLists() {
  static const ThreeStarNumberLists lists = MakeLists();
  return lists;
}

void BuildThreeStarNumberLists() {
  (void)ThreeStarConstantLists();
  (void)ThreeStarUniverse();
  (void)Values();
}

const std::vector<std::string>& ThreeStarPairComboItems() {
  static const std::vector<std::string> items = [] {
    std::vector<std::string> v;
    for (int n = 0; n < 100; ++n) {
      // Skips 6 and 66, so the items are "06" and "66" short of the 100 two-digit strings.
      if (n == 6 || n == 66) continue;
      v.push_back({static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)});
    }
    return v;
  }();
  return items;
}

std::uint64_t ValueOf(NumberValue value, int number) {
  return Values().v[static_cast<std::size_t>(value)][static_cast<std::size_t>(number)];
}

// Counts the pairs in the rows before d (10, 9, 8, ...) and adds the offset e - d; d=2, e=5 gives
// 20 - 1 + 3 = 22, and 99 gives the last index, 54.
int UnorderedPairIndex(int d, int e) { return 10 * d - d * (d - 1) / 2 + (e - d); }

// Each pattern character equal to 大 (for OddEvenCode, 单) counts as a set bit.
int BigSmallCode(const std::string& pattern) { return PatternCode(pattern, "大"); }
int OddEvenCode(const std::string& pattern) { return PatternCode(pattern, "单"); }

}  // namespace lq::threestar
