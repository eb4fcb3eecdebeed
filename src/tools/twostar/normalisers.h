#pragma once
// Typed, pasted and loaded lists of two-digit numbers rewritten into the list form: every
// number 00 .. 99 whose two digits stand next to each other anywhere in the text, ascending,
// each followed by one blank.
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

namespace lq::twostar {

// The anywhere rule over a whole text.
std::string NormaliseTwoStarText(std::string_view text);

// The anywhere rule as a stream: feed the text in pieces (pairs across piece borders count).
class TwoStarPairScanner {
 public:
  void Feed(std::string_view bytes);
  std::string Result() const;
  std::size_t Count() const { return found_.count(); }

 private:
  std::bitset<100> found_;
  int previous_digit_ = -1;
};

// A list box losing the focus: the new box text and its count label ("一共输入了:" N "注!");
// an empty text leaves the box empty and empties the label.
struct NormalisedBox {
  std::string text;
  std::string label;
};
NormalisedBox NormaliseTwoStarInput(std::string_view text);

// The base box losing the focus: the new text and "大底注数：" N "注！" (0 for an empty box).
NormalisedBox ParseTwoStarBase(std::string_view text);

// "大底注数：" N "注！"
std::string BaseCountText(std::size_t count);

// Reading a base file.
enum class BaseFileStatus { Ok, Unreadable, TooLarge };
struct BaseFileResult {
  BaseFileStatus status = BaseFileStatus::Unreadable;
  std::string list;  // the normalised list of the file's text (Ok only)
};

// Largest base file taken.
inline constexpr std::uintmax_t kMaxBaseFileBytes = 16u * 1024u * 1024u;

// Scans the file as a stream up to its end, its first zero byte or its first Ctrl-Z byte.
BaseFileResult ScanTwoStarBaseFile(const std::string& path);

}  // namespace lq::twostar
