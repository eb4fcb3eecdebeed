#pragma once
// Two-digit number lists as the two-star tool and the conversion window keep them: numbers
// separated by single blanks, as a rule with a blank after the last one too. The universe
// 00 .. 99 has no blank after 99 and a list keeps that form until 99 goes or a stage
// rebuilds it, so the list value remembers whether its text ends with a blank.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lq::twostar {

// The items of a list text: the pieces between blanks. An empty text has no items, two
// blanks in a row give an empty item, and a blank at the very end gives no trailing item.
std::vector<std::string> SplitItems(std::string_view text);

// The number of items of a list text.
std::size_t CountItems(std::string_view text);

// The 100 numbers "00" .. "99" joined by single blanks, no blank after 99.
const std::string& TwoStarUniverse();

// The 100 numbers "00" .. "99" in ascending order.
const std::vector<std::string>& TwoStarNumbers();

// A list text as items plus whether the text ends with a blank; renders back byte for byte.
class TwoStarList {
 public:
  TwoStarList() = default;
  static TwoStarList Parse(std::string_view text);

  std::string Text() const;
  const std::vector<std::string>& Items() const { return items_; }

  // Whether the number is one of the items.
  bool Contains(std::string_view number) const;

  // Removes the number wherever it stands, with the blank after it; when it
  // is the last item and no blank follows it, the list then ends with the blank before it.
  // Returns whether a number was removed.
  bool Kill(std::string_view number);

  // Appends the number and one blank.
  void Append(std::string_view number);

 private:
  std::vector<std::string> items_;
  bool ends_with_blank_ = false;
};

}  // namespace lq::twostar
