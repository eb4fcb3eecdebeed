/*
 * SplitCrLfLines breaks text only at "\r\n", and a lone CR or LF stays inside its line. A single
 * trailing CRLF adds no empty last line, and empty text gives no lines.
 */
#include "core/text/crlf_lines.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace lq {
namespace {

// Note that "\r\n" alone gives one empty line, while a doubled trailing CRLF gives one empty last
// line.
TEST(SplitCrLfLines, SplitsAtEveryCrLfOnly) {
  using Lines = std::vector<std::string_view>;
  const struct {
    std::string_view text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"\r\n", {""}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\r\nb\r\n\r\n", {"a", "b", ""}},
      {"a\nb\r\nc\r", {"a\nb", "c\r"}},
      {"\r\r\n\n", {"\r", "\n"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCrLfLines(c.text), c.lines) << c.text;
}

}  // namespace
}  // namespace lq
