// Compound Text titles decoded without the locale: the sets xterm and other Xt programs
// switch between, the segments of other encodings, and bytes no set can read.
#include <gtest/gtest.h>

#include <string>

#include "platform/x11_compound_text.h"

namespace lq::platform {
namespace {

TEST(CompoundText, EachSetReadsAsItsCharacters) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      // as xterm -T "群发聊天 abc" sets it under a UTF-8 locale: JIS X 0208 and GB 2312 in GL
      {"xterm's sets in GL", "\x1b$(B72\x1b$(A7\"\x1b$(BfXE7\x1b(B abc", "群发聊天 abc"},
      {"GB 2312 in GR", "\x1b$)A\xc8\xba\xb7\xa2 1", "群发 1"},
      {"Latin-1, the starting right half", "caf\xe9 \xff", "café ÿ"},
      {"ISO 8859-7 in GR", "\x1b-F\xe1\xe2", "αβ"},
      {"KS C 5601 in GL", "\x1b$(C\x30\x21", "가"},
      {"JIS X 0201 katakana", "\x1b)I\xb1\xdf", "ｱﾟ"},
      {"a UTF-8 stretch", "a\x1b%G群\x1b%@b", "a群b"},
      {"an extended segment in Big5", std::string("\x1b%/2\x80\x89") + "big5-0\x02\xb8\x73" + "!", "群!"},
      {"direction marks",
       "\x9b"
       "1]abc\x9b]",
       "abc"},
      {"control characters but tab and newline", "a\x07\tb\nc\x1b", "a\tb\nc"},
      {"GL back to ASCII", "\x1b$(A7\"\x1b(Bx", "发x"},
  };
  for (const Case& c : cases) EXPECT_EQ(CompoundTextToUtf8(c.bytes), c.text) << c.what;
}

TEST(CompoundText, WhatNoSetReadsIsMarkedAndNothingAfterItIsLost) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"an unknown two-byte set, one mark a character", "\x1b$(Z!!\"#\x1b(Ba",
       "\xEF\xBF\xBD\xEF\xBF\xBD"
       "a"},
      {"unknown one-byte sets in GL and GR", "\x1b(Zq\x1b(B\x1b-Z\xe1s", "\xEF\xBF\xBD\xEF\xBF\xBDs"},
      {"a two-byte character cut short", "\x1b$)Ax\xc8", "x\xEF\xBF\xBD"},
      {"a GB 2312 code with no character", "\x1b$)A\xaa\xa1z", "\xEF\xBF\xBDz"},
      {"an extended segment of an unknown encoding", std::string("\x1b%/1\x80\x86") + "nope\x02\x41" + "k",
       "\xEF\xBF\xBDk"},
      {"UTF-8 stretch never closed", "\x1b%Gé", "é"},
  };
  for (const Case& c : cases) EXPECT_EQ(CompoundTextToUtf8(c.bytes), c.text) << c.what;
}

}  // namespace
}  // namespace lq::platform
