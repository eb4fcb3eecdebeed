#include "core/web/char_set.h"

#include <gtest/gtest.h>

#include "core/text/gbk.h"

namespace lq {
namespace {

const std::string kChinese = "开奖号码：中了√";

TEST(DeclaredCharset, MetaTagForms) {
  const std::pair<std::string, std::string> cases[] = {
      {R"(<meta charset="utf-8">)", "utf-8"},
      {R"(<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=GB2312">)", "GB2312"},
      {R"(<meta http-equiv=Content-Type content=text/html;charset=gbk>)", "gbk"},
      {R"(<meta charset='big5' />)", "big5"},
      {R"(<html><head><title>x</title></head>)", ""},
      {R"(<p>charset=utf-8</p>)", ""},  // only inside a meta tag
      {R"(<meta charset=>)", ""},
  };
  for (const auto& [page, expected] : cases) EXPECT_EQ(DeclaredCharset(page), expected) << page;
  // only the first 1,024 bytes are searched
  EXPECT_EQ(DeclaredCharset(std::string(1010, ' ') + R"(<meta charset="utf-8">)"), "");
  EXPECT_EQ(DeclaredCharset(std::string(990, ' ') + R"(<meta charset="utf-8">)"), "utf-8");
}

TEST(DecodePageText, ConvertsFromDeclaredSetOrGbk) {
  const std::string utf8_page = "<meta charset=\"utf-8\"><p>" + kChinese + "</p>";
  EXPECT_EQ(DecodePageText(utf8_page), utf8_page);
  const std::string gbk_page = "<meta charset=\"gbk\"><p>" + kChinese + "</p>";
  EXPECT_EQ(DecodePageText(Utf8ToGbk(gbk_page)), gbk_page);
  const std::string gb2312_page = "<meta charset=\"gb2312\"><p>" + kChinese + "</p>";
  EXPECT_EQ(DecodePageText(Utf8ToGbk(gb2312_page)), gb2312_page);
  // no declaration: GBK
  const std::string plain = "<p>" + kChinese + "</p>";
  EXPECT_EQ(DecodePageText(Utf8ToGbk(plain)), plain);
  // a UTF-8 page without declaration is read as GBK, so it does not come back unchanged
  EXPECT_NE(DecodePageText(plain), plain);
}

TEST(DecodePageText, ZeroByteAndBadDeclarations) {
  EXPECT_EQ(DecodePageText(std::string("abc\0def", 7)), "abc");
  EXPECT_EQ(DecodePageText(std::string("\0abc", 4)), "");
  EXPECT_EQ(DecodePageText("<meta charset=\"x-no-such-set\"><p>a</p>"), "");
  // a page declared UTF-8 holding invalid bytes: those become U+FFFD, the rest stays
  const std::string bad = DecodePageText(
      "<meta charset=\"utf-8\">a\xff"
      "b");
  EXPECT_EQ(bad,
            "<meta charset=\"utf-8\">a\xEF\xBF\xBD"
            "b");
  EXPECT_TRUE(IsValidUtf8(DecodePageText("\x81\x30\xff\xfe\x80 binary")));
}

// A page in any declared set whose bytes would decode to what Unicode does not have: every text
// that comes out is valid UTF-8 (in a set of two-byte characters the byte after a broken one
// may go with it); in UTF-8 each part of such a sequence becomes U+FFFD.
TEST(DecodePageText, WhatUnicodeDoesNotHaveIsReplacedForEveryDeclaredSet) {
  const std::string r = "\xEF\xBF\xBD";
  const std::string hostile[] = {
      "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80", "\xFC\x84\x80\x80\x80\x80", "\xED\xA0\x80",
      "\xC0\xAF",         "\xE0\x80\xAF",         "\xF0\x80\x80\xAF",         "+2DiA-",
      "\xFF\xFE"};
  for (const char* set : {"utf-8", "UTF8", "utf-7", "gbk", "gb18030", "big5", "iso-8859-1", "windows-1252",
                          "koi8-r", "shift_jis", "euc-kr", ""}) {
    const std::string head = *set ? std::string("<meta charset=\"") + set + "\">" : std::string("<p>");
    for (const std::string& bytes : hostile) {
      const std::string text = DecodePageText(head + "a" + bytes + "z");
      SCOPED_TRACE(std::string(set) + ": " + bytes);
      EXPECT_TRUE(IsValidUtf8(text));
      EXPECT_EQ(text.rfind(head + "a", 0), 0u) << text;
    }
  }
  // in UTF-8 each part of a hostile sequence becomes U+FFFD (the rest of the page stays)
  const std::string page = "<meta charset=\"utf-8\">";
  EXPECT_EQ(DecodePageText(page + "a\xF4\x90\x80\x80z"), page + "a" + r + r + r + r + "z");
  EXPECT_EQ(DecodePageText(page + "a\xED\xA0\x80z"), page + "a" + r + r + r + "z");
  EXPECT_EQ(DecodePageText(page + "a\xC0\xAFz"), page + "a" + r + r + "z");
  EXPECT_EQ(DecodePageText(page + "开奖\xF0\x9F\x98\x80"), page + "开奖\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace lq
