#pragma once
// Lists of three-digit numbers in their text form: each number as its three digits followed by
// one blank ("123 045 "). A list is a set for every rule of the filtering tool: a kill removes a
// number wherever it stands, a count counts numbers. Kills are recorded and the list compacts
// lazily, so walking a list while killing from it stays linear.
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lq::threestar {

constexpr int kThreeStarNumbers = 1000;

// "007" for 7.
std::string ThreeStarNumberText(int number);

// The number written by three ASCII digits at `text[0..2]`, or -1.
int ThreeDigitValue(std::string_view text);

class ThreeStarList {
 public:
  ThreeStarList() = default;

  // Splits the text at single blanks; each piece of exactly three ASCII digits is one number,
  // in text order; any other piece (empty or not three digits) is skipped.
  static ThreeStarList Read(std::string_view text);

  // Appends the number (with its blank, in text form).
  void Append(int number);
  // Whether the number stands in the list.
  bool Contains(int number) const { return occurrences_[number] > 0; }
  // Removes every occurrence of the number; nothing when it is not in the list.
  void Kill(int number);
  // Kills each number of `other` in turn.
  void Kill(const ThreeStarList& other);
  // The number of numbers (repeats counted).
  int Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  void Clear();

  // The numbers in list order (a copy: the "number array" a stage walks).
  std::vector<std::uint16_t> Numbers() const;
  // The text form, a blank after every number.
  std::string Text() const;

  friend bool operator==(const ThreeStarList& a, const ThreeStarList& b) {
    return a.Numbers() == b.Numbers();
  }

 private:
  void Compact();

  std::vector<std::uint16_t> items_;  // may hold killed numbers until compacted
  std::array<std::uint32_t, kThreeStarNumbers> occurrences_{};
  std::bitset<kThreeStarNumbers> killed_;
  bool has_killed_ = false;
  int count_ = 0;
};

// Trims the text (ASCII and full-width blanks), splits it at the separator, keeps each non-empty
// piece at its first occurrence and joins them, each followed by the separator, trimmed again.
std::string RemoveDuplicateItems(std::string_view text, std::string_view separator);

}  // namespace lq::threestar
