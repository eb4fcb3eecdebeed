#include "core/text/gbk.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/byte_text.h"

namespace lq {
namespace {

struct Case {
  std::string utf8;
  std::string gbk;
};

TEST(Gbk, ConvertsBothWays) {
  const Case cases[] = {
      {"", ""},
      {"abc 123\r\n", "abc 123\r\n"},
      {"重庆时时彩", "\xD6\xD8\xC7\xEC\xCA\xB1\xCA\xB1\xB2\xCA"},
      {"中了√", "\xD6\xD0\xC1\xCB\xA1\xCC"},
      {"挂了×", "\xB9\xD2\xC1\xCB\xA1\xC1"},
      {"【】", "\xA1\xBE\xA1\xBF"},
      {"３０：！", "\xA3\xB3\xA3\xB0\xA3\xBA\xA3\xA1"},
      {"倍投器.html", "\xB1\xB6\xCD\xB6\xC6\xF7.html"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk) << c.utf8;
    EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8) << c.utf8;
    EXPECT_EQ(GbkByteLength(c.utf8), c.gbk.size()) << c.utf8;
  }
}

// Nothing fails: a character GBK lacks and a broken UTF-8 sequence each become one "?".
TEST(Gbk, UnconvertibleBecomesQuestionMark) {
  const Case cases[] = {
      // clang-format off
      {"a\xF0\x9F\x98\x80z", "a?z"},       // an emoji
      {"a\xFFz", "a?z"},                   // a byte that never starts a character
      {"a\x80z", "a?z"},                   // a lone continuation byte
      {"a\xE4\xB8", "a?"},                 // a character cut off at the end
      {"\xE4\xB8" "a", "?a"},              // and in the middle
      {"\xC0\xAF", "?"},                   // an over-long form
      {"あア", "\xA4\xA2\xA5\xA2"},          // kana are in GBK
      {"한국", "??"},                       // Hangul is not
      {"ｶ", "?"},                          // nor is half-width katakana
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk) << c.utf8;
  EXPECT_EQ(GbkByteLength("a\xF0\x9F\x98\x80z"), 3u);
}

TEST(Gbk, BrokenGbkBecomesReplacementCharacter) {
  // clang-format off
  EXPECT_EQ(GbkToUtf8("a\x81"), "a\xEF\xBF\xBD");          // a lead byte cut off at the end
  EXPECT_EQ(GbkToUtf8("\xFF" "b"), "\xEF\xBF\xBD" "b");    // a byte GBK never uses
  // clang-format on
  EXPECT_EQ(GbkToUtf8("\xD6\xD0\xD6"), "中\xEF\xBF\xBD");
}

TEST(Gbk, LongTextsRoundTrip) {
  std::string utf8;
  for (int k = 0; k < 5000; ++k) utf8 += "号码12";
  const std::string gbk = Utf8ToGbk(utf8);
  EXPECT_EQ(gbk.size(), 5000u * 6);
  EXPECT_EQ(GbkToUtf8(gbk), utf8);
}

TEST(Gbk, DeclaredCharacterSets) {
  std::string out;
  ASSERT_TRUE(ConvertToUtf8("\xD6\xD0", "GB2312", &out));
  EXPECT_EQ(out, "中");
  ASSERT_TRUE(ConvertToUtf8("\xD6\xD0", "gbk", &out));
  EXPECT_EQ(out, "中");
  ASSERT_TRUE(ConvertToUtf8("\xE4\xB8\xAD", "utf-8", &out));
  EXPECT_EQ(out, "中");
  ASSERT_TRUE(ConvertToUtf8("\xE9", "ISO-8859-1", &out));
  EXPECT_EQ(out, "\xC3\xA9");
  EXPECT_FALSE(ConvertToUtf8("abc", "no-such-charset", &out));
}

TEST(Gbk, ValidUtf8) {
  const struct {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"abc", true},
      {"中文√", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xD6\xD0\xCE\xC4", false},  // GBK bytes
      {"\xC0\xAF", false},          // over-long
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
      {"\xE4\xB8", false},          // cut off
      {"\x80", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

}  // namespace
}  // namespace lq

namespace lq {
namespace {

// Each maximal part of a sequence that went wrong becomes one U+FFFD; what is right stays.
TEST(Utf8Replacement, WhatUnicodeDoesNotHaveBecomesOneReplacementPerPart) {
  const std::string r = "\xEF\xBF\xBD";
  const std::pair<std::string, std::string> cases[] = {
      {"plain ascii", "plain ascii"},
      {"开奖√\xF0\x9F\x98\x80", "开奖√\xF0\x9F\x98\x80"},  // a four-byte character stays
      {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},            // U+10FFFF, the last one
      {"a\xF4\x90\x80\x80z", "a" + r + r + r + r + "z"},   // U+110000
      {"\xF5\x80\x80\x80", r + r + r + r},
      {"\xF8\x88\x80\x80\x80", r + r + r + r + r},  // old five-byte form
      {"\xFC\x84\x80\x80\x80\x80", r + r + r + r + r + r},
      {"\xED\xA0\x80", r + r + r},       // a high surrogate
      {"\xED\xBF\xBF", r + r + r},       // a low surrogate
      {"\xED\x9F\xBF", "\xED\x9F\xBF"},  // U+D7FF, just below them
      {"\xC0\xAF", r + r},               // overlong '/'
      {"\xC1\xBF", r + r},
      {"\xE0\x80\xAF", r + r + r},
      {"\xE0\x9F\xBF", r + r + r},
      {"\xF0\x80\x80\xAF", r + r + r + r},
      {"\xF0\x8F\xBF\xBF", r + r + r + r},
      {"\xE4\xB8", r},             // cut short at the end: one part
      {"\xE4\xB8z", r + "z"},      // cut short before an ascii byte
      {"\xF0\x9F\x98z", r + "z"},  // three of four bytes
      {"\x80\xBF", r + r},         // lone continuation bytes
      {"\xFE\xFF", r + r},
  };
  for (const auto& [in, expected] : cases) {
    EXPECT_EQ(ReplaceInvalidUtf8(in), expected) << in;
    EXPECT_TRUE(IsValidUtf8(ReplaceInvalidUtf8(in))) << in;
    EXPECT_EQ(IsValidUtf8(in), in == expected) << in;
  }
}

}  // namespace
}  // namespace lq
