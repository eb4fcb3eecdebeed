/*
 * Implements ThreeStarList as entries in list order, with a count of occurrences per number and a
 * bitset of killed numbers. A kill zeroes that count, takes it from count_ and marks the number,
 * leaving its entries in items_. Numbers and Text skip marked entries until the next Append
 * compacts. The file also holds the three-digit text conversions and RemoveDuplicateItems, which
 * dedups separated pieces of any text.
 */
#include "tools/threestar/number_list.h"

#include <unordered_set>

namespace lq::threestar {

// Assumes 0 to 999; 7 gives "007".
std::string ThreeStarNumberText(int number) {
  std::string text(3, '0');
  text[0] = static_cast<char>('0' + number / 100);
  text[1] = static_cast<char>('0' + number / 10 % 10);
  text[2] = static_cast<char>('0' + number % 10);
  return text;
}

int ThreeDigitValue(std::string_view text) {
  if (text.size() < 3) return -1;
  int value = 0;
  for (int i = 0; i < 3; ++i) {
    const char c = text[static_cast<std::size_t>(i)];
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

ThreeStarList ThreeStarList::Read(std::string_view text) {
  ThreeStarList list;
  std::size_t start = 0;
  // Using <= lets the piece after the last blank be examined too. For "123 045 ", the pieces are
  // "123", "045" and "", and the empty one is skipped.
  while (start <= text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = text.substr(start, end - start);
    if (piece.size() == 3) {
      const int value = ThreeDigitValue(piece);
      if (value >= 0) list.Append(value);
    }
    start = end + 1;
  }
  return list;
}

void ThreeStarList::Append(int number) {
  // Compacting first clears the killed mark, so a re-added number is not hidden by its earlier
  // kill.
  if (has_killed_) Compact();
  items_.push_back(static_cast<std::uint16_t>(number));
  ++occurrences_[number];
  ++count_;
}

void ThreeStarList::Kill(int number) {
  // An absent number changes nothing, not even has_killed_.
  if (occurrences_[number] == 0) return;
  count_ -= static_cast<int>(occurrences_[number]);
  occurrences_[number] = 0;
  killed_.set(number);
  has_killed_ = true;
}

void ThreeStarList::Kill(const ThreeStarList& other) {
  // Numbers() returns a copy, so killing a list from itself still walks every entry.
  for (std::uint16_t n : other.Numbers()) Kill(n);
}

void ThreeStarList::Clear() {
  items_.clear();
  occurrences_.fill(0);
  killed_.reset();
  has_killed_ = false;
  count_ = 0;
}

void ThreeStarList::Compact() {
  std::size_t out = 0;
  // Compacts in place, keeping list order, and afterwards items_ holds count_ entries.
  for (std::uint16_t n : items_) {
    if (!killed_.test(n)) items_[out++] = n;
  }
  items_.resize(out);
  killed_.reset();
  has_killed_ = false;
}

std::vector<std::uint16_t> ThreeStarList::Numbers() const {
  std::vector<std::uint16_t> numbers;
  numbers.reserve(static_cast<std::size_t>(count_));
  for (std::uint16_t n : items_) {
    if (!killed_.test(n)) numbers.push_back(n);
  }
  return numbers;
}

std::string ThreeStarList::Text() const {
  std::string text;
  text.reserve(static_cast<std::size_t>(count_) * 4);
  for (std::uint16_t n : items_) {
    if (killed_.test(n)) continue;
    text += ThreeStarNumberText(n);
    text += ' ';
  }
  return text;
}

namespace {

constexpr std::string_view kFullWidthBlank = "\xE3\x80\x80";

std::string_view TrimBlanks(std::string_view text) {
  for (;;) {
    if (!text.empty() && text.front() == ' ') {
      text.remove_prefix(1);
    } else if (text.starts_with(kFullWidthBlank)) {
      text.remove_prefix(kFullWidthBlank.size());
    } else {
      break;
    }
  }
  for (;;) {
    if (!text.empty() && text.back() == ' ') {
      text.remove_suffix(1);
    } else if (text.ends_with(kFullWidthBlank)) {
      text.remove_suffix(kFullWidthBlank.size());
    } else {
      break;
    }
  }
  return text;
}

}  // namespace

std::string RemoveDuplicateItems(std::string_view text, std::string_view separator) {
  text = TrimBlanks(text);
  if (text.empty()) return {};
  std::string joined;
  joined.reserve(text.size() + separator.size());
  std::unordered_set<std::string_view> kept;
  auto keep_piece = [&](std::string_view piece) {
    // Empty pieces and repeats are dropped. With separator " ", "1 2 1" joins to "1 2 " and trims
    // to "1 2".
    if (piece.empty() || !kept.insert(piece).second) return;
    joined.append(piece);
    joined.append(separator);
  };
  // An empty separator treats the whole trimmed text as one piece.
  if (separator.empty()) {
    keep_piece(text);
  } else {
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = text.find(separator, start);
      if (end == std::string_view::npos) {
        keep_piece(text.substr(start));
        break;
      }
      keep_piece(text.substr(start, end - start));
      start = end + separator.size();
    }
  }
  // The final trim drops the trailing separator only when it is a blank; a "," stays.
  return std::string(TrimBlanks(joined));
}

}  // namespace lq::threestar
