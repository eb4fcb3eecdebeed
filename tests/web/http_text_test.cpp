/*
 * Checks the text helpers used around HTTP work: pulling text from between two markers, reading
 * cookie names, finding items in lists, dropping repeated list items and merging received cookies
 * into sent ones. Each table case runs one input through a helper and compares the result with the
 * expected string. The merge test also checks both arguments after the call, because MergeCookies
 * rewrites them in place.
 */
#include "core/web/http_text.h"

#include <gtest/gtest.h>

namespace lq {
namespace {

// `from` is a 1-based position. In "a[b]c[d]", the first "[" is at 2 and the second at 6, so from
// 4 skips to "d" and from 9 finds nothing. The "#引号" marker matches a double quote, and
// ignore_case keeps the leading blank after the start marker.
TEST(TextBetween, Cases) {
  struct Case {
    const char* text;
    const char* start;
    const char* end;
    int from;
    bool ignore_case;
    const char* expected;
  };
  const Case cases[] = {
      {"a[b]c[d]", "[", "]", 1, false, "b"},
      {"a[b]c[d]", "[", "]", 4, false, "d"},
      {"a[b]c[d]", "[", "]", 0, false, "b"},  // below 1 counts as 1
      {"a[b]c[d]", "[", "]", 9, false, ""},
      {"a[b", "[", "]", 1, false, ""},
      {"ab]", "[", "]", 1, false, ""},
      {"]x[y]", "[", "]", 1, false, "y"},  // the end marker after the start marker
      {"name=\"v\";", "name=#引号", "#引号", 1, false, "v"},
      {"Set-Cookie: a=1; Path=/", "set-cookie:", ";", 1, true, " a=1"},
      {"Set-Cookie: a=1; Path=/", "set-cookie:", ";", 1, false, ""},
      {"<p>中文</p>", "<p>", "</p>", 1, false, "中文"},
  };
  for (const Case& c : cases) {
    // The message names the text, start marker and position, so a failing row can be identified.
    EXPECT_EQ(TextBetween(c.text, c.start, c.end, c.from, c.ignore_case), c.expected)
        << c.text << " " << c.start << " " << c.from;
  }
}

// CookieName trims the blanks around the text before the first "=" and returns the whole item when
// there is none. HasCookieName compares case-sensitively.
TEST(CookieHelpers, NamesAndLists) {
  EXPECT_EQ(CookieName(" sid =abc"), "sid");
  EXPECT_EQ(CookieName("flag"), "flag");
  EXPECT_EQ(CookieName("=v"), "");
  EXPECT_EQ(CookieName("a=b=c"), "a");
  EXPECT_TRUE(HasCookieName({"a=1", "sid=2"}, "sid"));
  EXPECT_FALSE(HasCookieName({"a=1", "sid=2"}, "SID"));
  EXPECT_FALSE(HasCookieName({}, "a"));

  // IndexOfText is 1-based and returns the first hit, so "a" at positions 1 and 3 gives 1.
  EXPECT_EQ(IndexOfText({"a", "b", "a"}, "a"), 1);
  EXPECT_EQ(IndexOfText({"a", "b", "a"}, "b"), 2);
  EXPECT_EQ(IndexOfText({"a", "b"}, "c"), -1);
  EXPECT_EQ(IndexOfText({}, ""), -1);

  // The first occurrence of each item is kept in its place, and comparison is case-sensitive.
  EXPECT_EQ(RemoveDuplicateListItems("a; b; a; c; b", "; "), "a; b; c");
  EXPECT_EQ(RemoveDuplicateListItems("a;;b;;a", ";"), "a;;b");  // empty items count too
  EXPECT_EQ(RemoveDuplicateListItems("", "; "), "");
  EXPECT_EQ(RemoveDuplicateListItems("A; a", "; "), "A; a");
}

// Received cookies come first, followed by the sent cookies they do not override. A cookie whose
// value is "deleted" is dropped from the result.
TEST(MergeCookies, FiveSteps) {
  struct Case {
    const char* cookies;
    const char* received;
    const char* expected;
  };
  const Case cases[] = {
      {"a=1; b=2", "b=3", "b=3; a=1"},   // received replaces a sent one
      {"a=1; b=2", "b=deleted", "a=1"},  // "=deleted" drops the cookie
      {"a=1", "", "a=1"},
      {"", "x=9; y=8", "x=9; y=8"},
      {"a = 1 ;　b=2", "c=3", "c=3; a=1; b=2"},  // ASCII and full-width blanks go
      {"a=1; a=1", "", "a=1"},                   // duplicates go
      {"a=1;", "b=2;", "b=2; a=1"},              // empty items are not cookies
      {"sid=old; keep=2", "sid=abc123; old=deleted", "sid=abc123; keep=2"},
  };
  for (const Case& c : cases) {
    // Copies are passed because both arguments are rewritten. The result must equal the new
    // `cookies`, and `received` must come back without blanks.
    std::string cookies = c.cookies;
    std::string received = c.received;
    EXPECT_EQ(MergeCookies(cookies, received), c.expected) << c.cookies << " + " << c.received;
    EXPECT_EQ(cookies, c.expected);
    EXPECT_EQ(received.find(' '), std::string::npos);
  }
}

}  // namespace
}  // namespace lq
