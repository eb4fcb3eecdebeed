// Plan lines byte for byte and the favourites block.
#include "plans/plan_text.h"

#include <gtest/gtest.h>

#include "core/kinds/plan_kind.h"
#include "plans/plan_rules.h"

namespace lq {
namespace {

// The name must be in the table, because a missing name makes FindPlanKindByName return nullptr
// and this dereferences it unchecked.
const PlanKindInfo& Kind(std::string_view name) { return *FindPlanKindByName(name); }

// Only the brackets are set here, so every other word, such as in_progress, keeps its default.
PlanTextWords SettingsWords() {
  PlanTextWords words;
  words.left_bracket = "【";
  words.right_bracket = "】";
  return words;
}

// A header is the first period, a dash and the last period ("023" over 3 periods gives
// "023-025期"), then the kind name and the bracketed value. A finished line appends the last three
// characters of the drawn period, the number, the judged text in parentheses unless it is empty
// (as for 五星定位), the round index, the verdict and CRLF.
TEST(PlanLines, TheFiveExampleLines) {
  const auto words = SettingsWords();
  const auto big_small = Kind("个位大小");
  struct Case {
    std::string line;
    const char* expected;
  } cases[] = {
      {FormatInProgressLine(FormatRoundHeader(big_small, "023", 3, "大", "个位", words), 2,
                            words.in_progress),
       "023-025期:个位大小 【大】 第[2]期进行中..."},
      {FormatFinishedLine(big_small, FormatRoundHeader(big_small, "023", 3, "大", "个位", words), "180512024",
                          "12345", "大", 2, true, words),
       "023-025期:个位大小 【大】 024期:12345(大) 第[2]期中了√\r\n"},
      {FormatFinishedLine(big_small, FormatRoundHeader(big_small, "023", 3, "小", "个位", words), "180512025",
                          "12345", "小", 3, false, words),
       "023-025期:个位大小 【小】 025期:12345(小) 第[3]期挂了×\r\n"},
      {FormatFinishedLine(Kind("个位定位"),
                          FormatRoundHeader(Kind("个位定位"), "023", 3, "0235", "个位", words), "180512023",
                          "12345", "5", 1, true, words),
       "023-025期:个位定位 【0235】 023期:12345(5) 第[1]期中了√\r\n"},
      {FormatFinishedLine(Kind("五星定位"),
                          FormatRoundHeader(Kind("五星定位"), "023", 3, "58", "五星", words), "180512023",
                          "12345", "", 1, true, words),
       "023-025期:五星定位 【58】 023期:12345 第[1]期中了√\r\n"},
      // the two-star and three-star examples
      {FormatFinishedLine(Kind("后二定位"),
                          FormatRoundHeader(Kind("后二定位"), "034", 3, "01358", "后二", words), "180513035",
                          "42853", "53", 2, true, words),
       "034-036期:后二定位 【01358】 035期:42853(53) 第[2]期中了√\r\n"},
      {FormatFinishedLine(Kind("后三定位"),
                          FormatRoundHeader(Kind("后三定位"), "023", 3, "01378", "后三", words), "180513024",
                          "12387", "387", 2, true, words),
       "023-025期:后三定位 【01378】 024期:12387(387) 第[2]期中了√\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.line, c.expected);
}

// With empty brackets the value stands bare. With an empty caption the 五星定位 header shows only
// "定位".
TEST(PlanLines, HeadersAtStartAndPeriodNumbers) {
  const PlanTextWords start_words;  // empty brackets before the settings are loaded
  EXPECT_EQ(FormatRoundHeader(Kind("个位大小"), "023", 3, "大", "个位", start_words),
            "023-025期:个位大小 大");
  EXPECT_EQ(FormatRoundHeader(Kind("五星定位"), "023", 3, "58", "", start_words), "023-025期:定位 58");
  struct Case {
    const char* first;
    int periods;
    const char* last;
  } cases[] = {{"119", 3, "121"}, {"001", 1, "001"}, {"005", 3, "007"}, {"034", 3, "036"},
               {"098", 5, "102"}, {"119", 5, "123"}, {"999", 3, "001"}, {"000", 0, "0-1"}};
  // The last period is the first plus periods minus one, printed as three digits. "119" over 5
  // gives "123" with no wrap at 120, "999" over 3 comes back to "001", and 0 periods from "000"
  // yields "0-1".
  for (const auto& c : cases) EXPECT_EQ(LastPeriodNumber(c.first, c.periods), c.last) << c.first;
  EXPECT_EQ(NextFirstPeriodNumber("180512120"), "121");  // no wrap at the end of a day
  EXPECT_EQ(NextFirstPeriodNumber("180513001"), "002");
  // A short period is read whole and not padded.
  EXPECT_EQ(NextFirstPeriodNumber("5"), "6");
  // a hand-typed period far past the integer range saturates instead of overflowing
  EXPECT_EQ(NextFirstPeriodNumber("99999999999999999999999"), "807");
  // Both functions give the same result once the period text is past the integer range.
  EXPECT_EQ(LastPeriodNumber("99999999999999999999999", 20), "807");
}

// A word that lies inside another word is not replaced: setting in_progress to "中" leaves the "中了"
// of a finished line untouched.
TEST(PlanLines, WordsInsideOtherWordsChangeNothing) {
  PlanTextWords words = SettingsWords();
  words.in_progress = "中";
  const auto kind = Kind("个位定位");
  const std::string line = FormatFinishedLine(kind, FormatRoundHeader(kind, "023", 3, "5", "个位", words),
                                              "180512023", "12345", "5", 1, true, words);
  EXPECT_EQ(line, "023-025期:个位定位 【5】 023期:12345(5) 第[1]期中了√\r\n");
}

// The block is the last count lines of the box, each ended by CRLF, plus one blank line. For
// example, count 3 of the eight lines gives l6, l7 and open. A count of zero, a negative count or
// no count gives only CRLF. A count longer than the box takes the whole box.
TEST(FavouritesBlock, CountsAndShortBoxes) {
  const std::string eight = "l1\r\nl2\r\nl3\r\nl4\r\nl5\r\nl6\r\nl7\r\nopen";
  const std::string three = "l1\r\nl2\r\nopen";
  struct Case {
    std::string box;
    const char* count;
    const char* block;
  } cases[] = {
      {eight, "5", "l4\r\nl5\r\nl6\r\nl7\r\nopen\r\n\r\n"},
      {eight, "3", "l6\r\nl7\r\nopen\r\n\r\n"},
      {eight, "0", "\r\n"},
      {eight, "-2", "\r\n"},
      {eight, "abc", "\r\n"},               // no leading number reads as 0
      {eight, "２", "l7\r\nopen\r\n\r\n"},  // full-width digits are read
      {eight, "99999999999999999999", "l1\r\nl2\r\nl3\r\nl4\r\nl5\r\nl6\r\nl7\r\nopen\r\n\r\n"},
      {three, "5", "l1\r\nl2\r\nopen\r\n\r\n"},
      {"", "5", "\r\n"},
      {"a\r\n\r\nb", "5", "a\r\n\r\nb\r\n\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(FavouritesBlock(c.box, c.count), c.block) << c.count;

  std::string favourites = "x";
  // Nothing is appended while the flag is false. Each call with the flag true appends its own
  // block, so count 1 adds just "open" and a blank line.
  AppendFavouritesLines(favourites, false, three, "5");
  EXPECT_EQ(favourites, "x");
  AppendFavouritesLines(favourites, true, three, "5");
  AppendFavouritesLines(favourites, true, three, "1");
  EXPECT_EQ(favourites, "xl1\r\nl2\r\nopen\r\n\r\nopen\r\n\r\n");
}

}  // namespace
}  // namespace lq

namespace lq {
namespace {

// Hand-typed texts count their characters as GBK bytes and read their numbers after folding
// full-width digits.
TEST(HandTypedTexts, BytesAndNumbers) {
  // Lengths are counted in GBK bytes: a check fails with four bytes and passes with six.
  EXPECT_FALSE(IsPeriodDrawn("１２", DrawnTest::FiveChars));  // four GBK bytes
  EXPECT_TRUE(IsPeriodDrawn("１２", DrawnTest::NonEmpty));
  EXPECT_TRUE(IsPeriodDrawn("一二三", DrawnTest::FiveChars));  // six GBK bytes
  EXPECT_FALSE(IsPeriodDrawn("", DrawnTest::NonEmpty));
  // Full-width digits are folded before the number is read and incremented.
  EXPECT_EQ(NextFirstPeriodNumber("１８０５１３００７"), "008");
  EXPECT_EQ(LastPeriodNumber("０２３", 3), "025");
  const auto& units = *FindPlanKindByName("个位定位");
  const auto& last_two = *FindPlanKindByName("后二定位");
  const RoundPrediction prediction = PredictFromValue(units, "3", 1);
  // The plan form judges the last character, while the search form treats a number this short as
  // not yet drawn.
  EXPECT_EQ(JudgeDraw(units, prediction, "中3", JudgeForm::Plan), DrawVerdict::Hit);  // no fifth byte
  EXPECT_EQ(JudgeDraw(units, prediction, "中3", JudgeForm::Search), DrawVerdict::NotDrawnYet);
  // The last two bytes are taken as they stand, so they can be the two bytes of one character.
  EXPECT_EQ(JudgedText(last_two, prediction, "12中"), "中");  // the last two bytes are one character
}

}  // namespace
}  // namespace lq
