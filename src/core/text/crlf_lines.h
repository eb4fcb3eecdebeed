#pragma once
// The program's multi-line texts (box texts, fetched draw lists, search results) end their
// lines with "\r\n".
#include <string_view>
#include <vector>

namespace lq {

// The text split at every "\r\n": no line for an empty text, no empty last line after a final
// "\r\n", an empty line between two adjacent ones. A lone "\n" stays inside its line.
std::vector<std::string_view> SplitCrLfLines(std::string_view text);

}  // namespace lq
