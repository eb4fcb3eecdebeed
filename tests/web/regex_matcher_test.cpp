/*
 * Pins down how RegexMatcher behaves. Create compiles a pattern and searches the whole subject at
 * once, keeping every match so MatchText and SubMatchText can read them by 1-based index
 * afterwards. Replace rewrites the subject using $ references. Each Create discards the previous
 * pattern and results, and a failed compile or a search stopped by its limits leaves zero matches.
 * By default matching is case-insensitive, multiline and global, with the quote marker off.
 * CreateOverText and ForEachMatch are compared against Create, so all three paths must give the
 * same matches, positions and groups.
 */
#include "core/web/regex_matcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lq {
namespace {

// Before any Create, every reader gives empty or zero, and Replace returns an empty string rather
// than the replacement.
TEST(RegexMatcher, NothingBeforeTheFirstSearch) {
  RegexMatcher m;
  EXPECT_EQ(m.MatchCount(), 0);
  EXPECT_EQ(m.MatchText(1), "");
  EXPECT_EQ(m.SubMatchText(1, 1), "");
  EXPECT_EQ(m.SubMatchCount(), 0);
  EXPECT_EQ(m.Pattern(), "");
  EXPECT_EQ(m.Replace("x"), "");
}

// Create reports that the search ran, not that it found anything, so no match still returns true.
TEST(RegexMatcher, SubjectWithoutMatches) {
  RegexMatcher m;
  EXPECT_TRUE(m.Create("(\\d+)", "no digits here"));
  EXPECT_EQ(m.MatchCount(), 0);
  EXPECT_EQ(m.SubMatchText(1, 1), "");
  EXPECT_EQ(m.SubMatchCount(), 0);
}

// A failed Create also clears the earlier results, so the "(a)" match is gone.
TEST(RegexMatcher, InvalidPatternFails) {
  RegexMatcher m;
  ASSERT_TRUE(m.Create("(a)", "a"));
  EXPECT_FALSE(m.Create("(unclosed", "unclosed"));
  EXPECT_EQ(m.MatchCount(), 0);
  EXPECT_EQ(m.MatchText(1), "");
}

TEST(RegexMatcher, OneBasedMatchesAndGroups) {
  RegexMatcher m;
  // The subject yields "12-x", "34-" and "56-x". SubMatchCount is the pattern's group count, the
  // same for every match.
  ASSERT_TRUE(m.Create("(\\d)(\\d)-(x)?", "ab12-x 34- 56-x"));
  ASSERT_EQ(m.MatchCount(), 3);
  EXPECT_EQ(m.SubMatchCount(), 3);
  EXPECT_EQ(m.MatchText(1), "12-x");
  EXPECT_EQ(m.MatchText(2), "34-");
  EXPECT_EQ(m.SubMatchText(2, 1), "3");
  EXPECT_EQ(m.SubMatchText(2, 2), "4");
  EXPECT_EQ(m.SubMatchText(2, 3), "");  // took no part in the match
  EXPECT_EQ(m.SubMatchText(3, 3), "x");
  // out of range
  EXPECT_EQ(m.MatchText(0), "");
  EXPECT_EQ(m.MatchText(4), "");
  EXPECT_EQ(m.SubMatchText(1, 0), "");
  EXPECT_EQ(m.SubMatchText(1, 4), "");
  EXPECT_EQ(m.SubMatchText(4, 1), "");
  // Negative indexes read as empty too.
  EXPECT_EQ(m.SubMatchText(-1, 1), "");
}

// All six groups can be read, and the group one past the last is empty.
TEST(RegexMatcher, GroupBeyondSixGroupPatternIsEmpty) {
  RegexMatcher m;
  ASSERT_TRUE(m.Create("(a)(b)(c)(d)(e)(f)", "abcdef"));
  EXPECT_EQ(m.SubMatchText(1, 6), "f");
  EXPECT_EQ(m.SubMatchText(1, 7), "");
}

// Positions are 0-based offsets through an optional pointer. In "xbaba" the second "ba" starts at
// 3 and the first group "a" at 2. A missing match writes -1 over the old value.
TEST(RegexMatcher, Positions) {
  RegexMatcher m;
  ASSERT_TRUE(m.Create("b(a)", "xbaba"));
  long long pos = 99;
  EXPECT_EQ(m.MatchText(2, &pos), "ba");
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(m.SubMatchText(1, 1, &pos), "a");
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(m.MatchText(3, &pos), "");
  EXPECT_EQ(pos, -1);
}

// The third argument is case_sensitive. By default the upper-case pattern matches lower-case text.
TEST(RegexMatcher, IgnoresCaseUnlessAsked) {
  RegexMatcher m;
  ASSERT_TRUE(m.Create("<TD CLASS=\"(.*?)\">", "<td class=\"x\">"));
  EXPECT_EQ(m.SubMatchText(1, 1), "x");
  ASSERT_TRUE(m.Create("<TD", "<td", /*case_sensitive=*/true));
  EXPECT_EQ(m.MatchCount(), 0);
}

// Dot accepts "\r" and "\t" but not "\n", so "a\nb" is skipped and only two matches remain.
TEST(RegexMatcher, DotExcludesOnlyLineFeed) {
  RegexMatcher m;
  ASSERT_TRUE(m.Create("a.b", "a\rb a\nb a\tb"));
  ASSERT_EQ(m.MatchCount(), 2);
  EXPECT_EQ(m.MatchText(1), "a\rb");
  EXPECT_EQ(m.MatchText(2), "a\tb");
}

// \w covers ASCII only, so the Chinese characters split the run, while "." takes a whole
// multi-byte character.
TEST(RegexMatcher, WordClassIsAscii) {
  RegexMatcher m;
  ASSERT_TRUE(m.Create("[-\\w]+", "中文utf-8字"));
  ASSERT_EQ(m.MatchCount(), 1);
  EXPECT_EQ(m.MatchText(1), "utf-8");
  ASSERT_TRUE(m.Create("(中.)", "重庆中了√"));
  EXPECT_EQ(m.SubMatchText(1, 1), "中了");
}

// The arguments after the subject are case_sensitive, multiline and global. Multiline lets ^ match
// after each "\n", giving 3 matches instead of 1. With global off the search stops after the first
// match.
TEST(RegexMatcher, MultilineAndGlobalDefaults) {
  RegexMatcher m;
  ASSERT_TRUE(m.Create("^(\\w)", "a1\nb2\nc3"));
  EXPECT_EQ(m.MatchCount(), 3);
  ASSERT_TRUE(m.Create("^(\\w)", "a1\nb2\nc3", false, /*multiline=*/false));
  EXPECT_EQ(m.MatchCount(), 1);
  ASSERT_TRUE(m.Create("\\d", "a1b2c3", false, true, /*global=*/false));
  ASSERT_EQ(m.MatchCount(), 1);
  EXPECT_EQ(m.MatchText(1), "1");
}

// The lazy .*? stops at the first "</i>", so the two items are separate matches.
TEST(RegexMatcher, LazyRepetition) {
  RegexMatcher m;
  ASSERT_TRUE(m.Create("<i>(.*?)</i>", "<i>1</i><i>2</i>"));
  ASSERT_EQ(m.MatchCount(), 2);
  EXPECT_EQ(m.SubMatchText(2, 1), "2");
}

// "x*" on "abc" gives empty matches before a, b, c and at the end, 4 in all. After an empty match
// the search advances by a whole character, so the bytes of 中 hold no extra empty matches.
TEST(RegexMatcher, EmptyMatchesAdvance) {
  RegexMatcher m;
  ASSERT_TRUE(m.Create("x*", "abc"));
  EXPECT_EQ(m.MatchCount(), 4);
  ASSERT_TRUE(m.Create("x*", "中x"));
  ASSERT_EQ(m.MatchCount(), 3);  // before 中, "x", at the end
  EXPECT_EQ(m.MatchText(2), "x");
}

// The sixth argument turns "#引号" into a double quote before compiling, and Pattern returns the
// rewritten pattern. Without it the marker stays literal and nothing matches.
TEST(RegexMatcher, QuoteMarker) {
  RegexMatcher m;
  ASSERT_TRUE(m.Create("a=#引号(.*?)#引号", "a=\"v\"", false, true, true, /*quote_marker=*/true));
  EXPECT_EQ(m.SubMatchText(1, 1), "v");
  EXPECT_EQ(m.Pattern(), "a=\"(.*?)\"");
  ASSERT_TRUE(m.Create("a=#引号(.*?)#引号", "a=\"v\""));
  EXPECT_EQ(m.MatchCount(), 0);
}

// The second Create replaces the pattern, the matches and the group count together.
TEST(RegexMatcher, SecondCreateReplacesFirst) {
  RegexMatcher m;
  ASSERT_TRUE(m.Create("(a)", "aaa"));
  ASSERT_TRUE(m.Create("(b)(c)", "bc"));
  EXPECT_EQ(m.MatchCount(), 1);
  EXPECT_EQ(m.SubMatchText(1, 1), "b");
  EXPECT_EQ(m.SubMatchCount(), 2);
  EXPECT_EQ(m.Pattern(), "(b)(c)");
}

// $n is a group, $& the whole match, $` and $' the text before and after it, and $$ a dollar sign.
// $9 with no such group stays as written, and an empty replacement deletes the match. With global
// off only the first match is replaced; for "b" in "abc", "$`|$'" gives "a"+"a|c"+"c".
TEST(RegexMatcher, Replace) {
  struct Case {
    const char* pattern;
    const char* subject;
    bool global;
    const char* replacement;
    const char* expected;
  };
  const Case cases[] = {
      {"(\\d)(\\d)", "a12b34", true, "[$2$1]", "a[21]b[43]"},
      {"(\\d)(\\d)", "a12b34", false, "[$2$1]", "a[21]b34"},
      {"\\d+", "a12b", true, "<$&>", "a<12>b"},
      {"b", "abc", true, "$`|$'", "aa|cc"},
      {"b", "abc", true, "$$", "a$c"},
      {"b", "abc", true, "$9", "a$9c"},
      {"b", "abc", true, "", "ac"},
  };
  for (const Case& c : cases) {
    RegexMatcher m;
    ASSERT_TRUE(m.Create(c.pattern, c.subject, false, true, c.global)) << c.pattern;
    EXPECT_EQ(m.Replace(c.replacement), c.expected) << c.pattern << " " << c.replacement;
  }
}

// Invalid bytes do not fail the search, and the valid "def" after them is still matched.
TEST(RegexMatcher, InvalidUtf8SubjectStillSearched) {
  RegexMatcher m;
  ASSERT_TRUE(m.Create("d(e)f", std::string("abc\xff\xfe"
                                            "def\x80")));
  ASSERT_EQ(m.MatchCount(), 1);
  EXPECT_EQ(m.SubMatchText(1, 1), "e");
}

// Nested repetition on 40 a's and a b must hit the search limits and fail with zero matches,
// rather than run on.
TEST(RegexMatcher, CatastrophicBacktrackingEndsInFailure) {
  RegexMatcher m;
  const std::string subject = std::string(40, 'a') + "b";
  EXPECT_FALSE(m.Create("(a+)+$", subject));
  EXPECT_EQ(m.MatchCount(), 0);
  // a long alternation walk over a megabyte: bounded by the limits, no stack overflow
  std::string long_subject;
  // 500 000 copies of "ab" make a one-megabyte subject.
  for (int i = 0; i < 500'000; ++i) long_subject += "ab";
  EXPECT_FALSE(m.Create("(?:a|b)*\\d", long_subject));
  EXPECT_EQ(m.MatchCount(), 0);
  // and the same matcher works afterwards
  EXPECT_TRUE(m.Create("(b)$", long_subject));
  EXPECT_EQ(m.MatchCount(), 1);
}

TEST(RegexMatcher, BadBytesAreBarriersWhereverTheyStand) {
  // the subject's UTF-8 is judged once per search; matches on both sides of bad bytes are found,
  // and no match runs across them
  struct Case {
    std::string subject;
    int count;
    const char* first;
  } cases[] = {
      {"<b>1</b>\xff<b>2</b>", 2, "1"},
      {"<b>1\xc0\x80</b><b>2</b>", 1, "2"},         // overlong form
      {"<b>\xed\xa0\x80</b><b>3</b>", 1, "3"},      // surrogate
      {"<b>\xf4\x90\x80\x80</b><b>4</b>", 1, "4"},  // past U+10FFFF
      {"<b>\xe4\xb8</b><b>5</b>", 1, "5"},          // cut short
      {"<b>中</b><b>文</b>", 2, "中"},
  };
  RegexMatcher m;
  for (const Case& c : cases) {
    // One matcher is reused for every case. When bad bytes sit inside a <b>..</b> pair, that pair
    // never matches and the first match is the later pair.
    ASSERT_TRUE(m.Create("<b>(.*?)</b>", c.subject)) << c.first;
    EXPECT_EQ(m.MatchCount(), c.count) << c.first;
    EXPECT_EQ(m.SubMatchText(1, 1), c.first);
  }
}

TEST(RegexMatcher, SearchOverTheCallersTextReadsAsASearchOverACopy) {
  const std::string subject = "<b>1</b>\xff<B>二</B>\n<b></b>";
  // The patterns cover groups, an optional group, an anchor, "[" which fails to compile, and "x*"
  // with empty matches.
  for (const char* pattern : {"<b>(.*?)</b>", "(<)(b)?", "^<b>", "[", "x*"}) {
    RegexMatcher copy;
    RegexMatcher over;
    // Both the success flags and the match counts must agree, including for the failing "["
    // pattern.
    EXPECT_EQ(copy.Create(pattern, subject), over.CreateOverText(pattern, subject)) << pattern;
    ASSERT_EQ(copy.MatchCount(), over.MatchCount()) << pattern;
    for (int i = 1; i <= copy.MatchCount(); ++i) {
      long long at_copy = 0;
      long long at_over = 0;
      EXPECT_EQ(copy.MatchText(i, &at_copy), over.MatchText(i, &at_over)) << pattern;
      EXPECT_EQ(at_copy, at_over);
      EXPECT_EQ(copy.SubMatchText(i, 1, &at_copy), over.SubMatchText(i, 1, &at_over)) << pattern;
      EXPECT_EQ(at_copy, at_over);
    }
    // Replace must give the same text on both paths too.
    EXPECT_EQ(copy.Replace("[$&]"), over.Replace("[$&]")) << pattern;
  }
}

// Matches handed over one at a time are the matches of a search that keeps them all, groups that
// took no part, empty matches, bad bytes and failed searches included.
TEST(RegexMatcher, MatchesOneAtATimeAreTheMatchesKept) {
  // The subject mixes bad bytes, upper-case tags, an empty pair, optional groups and a multi-byte
  // character.
  const std::string subject = "<b>1</b>\xff<B>二</B>\n<b></b>ab12-x 34- 中x";
  const std::string backtracking = std::string(40, 'a') + "b";
  struct Case {
    const char* pattern;
    const std::string& subject;
  } cases[] = {{"<b>(.*?)</b>", subject},
               {"(\\d)(\\d)-(x)?", subject},
               {"x*", subject},
               {"^<b>", subject},
               {"[", subject},
               {"(a+)+$", backtracking}};
  for (const Case& c : cases) {
    RegexMatcher kept;
    RegexMatcher streamed;
    const bool kept_ran = kept.Create(c.pattern, c.subject);
    std::vector<std::string> found;
    // Each Found gives Text, a byte Position that must slice the same text out of the subject, and
    // Group(j). j runs from 0 to 4, so indexes outside the group range are compared against
    // SubMatchText as well.
    const bool streamed_ran = streamed.ForEachMatch(c.pattern, c.subject, [&](const RegexMatcher::Found& m) {
      EXPECT_EQ(c.subject.substr(m.Position(), m.Text().size()), m.Text()) << c.pattern;
      std::string row(m.Text());
      for (int j = 0; j <= 4; ++j) row += "|" + std::string(m.Group(j));
      found.push_back(row);
    });
    // Streaming must succeed or fail exactly where Create does, including after hitting the
    // backtracking limits.
    EXPECT_EQ(streamed_ran, kept_ran) << c.pattern;
    std::vector<std::string> expected;
    for (int i = 1; i <= kept.MatchCount(); ++i) {
      std::string row = kept.MatchText(i);
      for (int j = 0; j <= 4; ++j) row += "|" + kept.SubMatchText(i, j);
      expected.push_back(row);
    }
    EXPECT_EQ(found, expected) << c.pattern;
    // Streamed matches are not kept, so the matcher reports none afterwards.
    EXPECT_EQ(streamed.MatchCount(), 0);
  }
  // a cancelled search hands nothing over and fails
  CancelToken cancelled;
  // The token is cancelled before the search starts, so ForEachMatch must return false without
  // calling the callback.
  cancelled.Cancel();
  RegexMatcher m;
  m.SetCancel(&cancelled);
  int handed = 0;
  EXPECT_FALSE(m.ForEachMatch("(b)", subject, [&](const RegexMatcher::Found&) { ++handed; }));
  EXPECT_EQ(handed, 0);
}

}  // namespace
}  // namespace lq
