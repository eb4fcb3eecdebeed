/*
 * Keeps list texts as split items and renders them back, with the 00 .. 99 numbers and their
 * universe text each built once on first use. Parse splits a text with SplitItems and remembers
 * whether it ends with a blank. Kill and Append edit the items and that flag. Text joins the items
 * with single blanks and adds the final blank from the flag.
 */
#include "tools/twostar/number_list.h"

#include <algorithm>

namespace lq::twostar {

// Example: "00 01 " gives 00 and 01; "00  01" gives 00, an empty item and 01; "00" gives 00 alone.
std::vector<std::string> SplitItems(std::string_view text) {
  std::vector<std::string> items;
  if (text.empty()) return items;
  std::size_t start = 0;
  while (true) {
    const std::size_t blank = text.find(' ', start);
    if (blank == std::string_view::npos) {
      items.emplace_back(text.substr(start));
      break;
    }
    items.emplace_back(text.substr(start, blank - start));
    start = blank + 1;
    if (start == text.size()) break;  // a final blank gives no item
  }
  return items;
}

// Counts the blanks and adds one unless the text ends with a blank, so it agrees with SplitItems:
// "00 01" and "00 01 " both give 2.
std::size_t CountItems(std::string_view text) {
  if (text.empty()) return 0;
  std::size_t blanks = static_cast<std::size_t>(std::count(text.begin(), text.end(), ' '));
  return text.back() == ' ' ? blanks : blanks + 1;
}

const std::vector<std::string>& TwoStarNumbers() {
  static const std::vector<std::string> numbers = [] {
    std::vector<std::string> all;
    for (char t = '0'; t <= '9'; ++t)
      for (char u = '0'; u <= '9'; ++u) all.push_back(std::string{t, u});
    return all;
  }();
  return numbers;
}

const std::string& TwoStarUniverse() {
  static const std::string universe = [] {
    std::string text;
    for (const auto& n : TwoStarNumbers()) {
      if (!text.empty()) text += ' ';
      text += n;
    }
    return text;
  }();
  return universe;
}

TwoStarList TwoStarList::Parse(std::string_view text) {
  TwoStarList list;
  list.items_ = SplitItems(text);
  list.ends_with_blank_ = !text.empty() && text.back() == ' ';
  return list;
}

std::string TwoStarList::Text() const {
  std::string text;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (i) text += ' ';
    text += items_[i];
  }
  if (ends_with_blank_ && !items_.empty()) text += ' ';
  return text;
}

bool TwoStarList::Contains(std::string_view number) const {
  return std::find(items_.begin(), items_.end(), number) != items_.end();
}

// Only the first equal item goes, so a duplicate stays. Example: killing 99 in "98 99" leaves "98
// ", and killing 00 in "00 01 " leaves "01 ".
bool TwoStarList::Kill(std::string_view number) {
  auto it = std::find(items_.begin(), items_.end(), number);
  if (it == items_.end()) return false;
  const bool last = std::next(it) == items_.end();
  items_.erase(it);
  // The bare last number goes alone: the blank that stood before it now ends the list.
  if (last && !ends_with_blank_) ends_with_blank_ = true;
  // An emptied list carries no blank, so it renders as "" just as Parse of an empty text does.
  if (items_.empty()) ends_with_blank_ = false;
  return true;
}

// Example: appending 05 to "98 99" renders "98 99 05 ".
void TwoStarList::Append(std::string_view number) {
  items_.emplace_back(number);
  ends_with_blank_ = true;
}

}  // namespace lq::twostar
