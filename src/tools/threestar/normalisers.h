#pragma once
// Turning typed, pasted or loaded texts into three-star lists: the numbers found in the text,
// ascending, each followed by a blank. Every rule is one linear scan of the text's bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lq::threestar {

// A number (three digits) counts when, somewhere in the text, it is followed by ",", a tab, a
// blank or CR LF, or preceded by a tab or a blank; also when it ends the text and is the whole
// text or follows a blank, tab, comma or line feed (the last number typed).
std::string NormaliseBySeparators(std::string_view text);
// Any three digits in a row count.
std::string NormaliseAnywhere(std::string_view text);
// File rule: followed by a tab, a blank, CR LF, LF or the end of the text, or preceded by a tab
// or a blank. The text ends at its first zero byte or Ctrl-Z.
std::string NormaliseFileText(std::string_view bytes);

// "一共输入了:" N "注!" with N the numbers of a normalised list.
std::string ThreeStarInputCountText(std::string_view list);

struct NormalisedInput {
  std::string list;
  std::string count_text;
};

// The focus-out rewrite of the A, B and base boxes; nothing when the box is empty.
std::optional<NormalisedInput> NormaliseThreeStarInput(std::string_view text);
// The focus-out rewrite of the junk-list box; nothing when the box is empty.
std::optional<NormalisedInput> NormaliseJunkBase(std::string_view text);

// Files larger than this are refused.
constexpr std::uintmax_t kMaxThreeStarFileBytes = 16u * 1024u * 1024u;

struct BaseFileResult {
  enum class Status { Loaded, Unreadable, TooLarge } status;
  NormalisedInput input;  // set when loaded
};

// Reads a chosen base file and normalises it by the file rule.
BaseFileResult LoadThreeStarBaseFile(const std::string& path);

}  // namespace lq::threestar
