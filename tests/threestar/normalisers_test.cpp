// The input normalisers against the rules' cases and against the literal sub-text rules.
#include "tools/threestar/normalisers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "tools/threestar/number_list.h"

namespace lq::threestar {
namespace {

// The separator rule keeps a three-digit number when a comma, tab, space or CR LF follows it, when
// a tab or space precedes it, or when it ends the text after a separator. The list comes out in
// ascending order with each number once. For example, in "1234 5678" only 234 (before the space)
// and 567 (after it) qualify.
TEST(NormaliseInputTest, SeparatorRuleCases) {
  const struct {
    const char* text;
    const char* list;
  } cases[] = {
      {"123", "123 "},          // the whole text is one number
      {"123,456", "123 456 "},  // the last number follows a comma
      {"123 456", "123 456 "},
      {"123\r\n456\r\n", "123 456 "},
      {"123\r\n456", "123 456 "},  // the last number follows a line feed
      {"123\n456\n", ""},          // bare LF ends are not separators
      {"1234 5678", "234 567 "},
      {"999 000 999 ", "000 999 "},
      {"123\t456", "123 456 "},
      {"a123", ""},
      {"x 123", "123 "},
      {"12", ""},
      {"000 001 002 ", "000 001 002 "},
  };
  for (const auto& c : cases) {
    const auto out = NormaliseThreeStarInput(c.text);
    ASSERT_TRUE(out) << c.text;
    EXPECT_EQ(out->list, c.list) << c.text;
    // The expected count text is built by counting the expected list, so it always agrees with the
    // list and any repeats are already gone.
    EXPECT_EQ(out->count_text, "一共输入了:" + std::to_string(ThreeStarList::Read(c.list).Count()) + "注!");
  }
  // Empty text yields no result at all. Text with no numbers, such as "12", still yields an empty
  // list.
  EXPECT_FALSE(NormaliseThreeStarInput(""));
  EXPECT_FALSE(NormaliseJunkBase(""));
  // "999 000 999 " holds three items but only two distinct numbers, so the count is 2.
  EXPECT_EQ(NormaliseThreeStarInput("999 000 999 ")->count_text, "一共输入了:2注!");
}

// This rule takes every three-digit run anywhere in the text, overlapping, so "12345" gives 123,
// 234 and 345. Non-ASCII separators such as the full-width comma need no special handling.
TEST(NormaliseInputTest, AnywhereRuleCases) {
  EXPECT_EQ(NormaliseJunkBase("12345")->list, "123 234 345 ");
  EXPECT_EQ(NormaliseJunkBase("12")->list, "");
  EXPECT_EQ(NormaliseJunkBase("12")->count_text, "一共输入了:0注!");
  EXPECT_EQ(NormaliseJunkBase("号码123，456")->list, "123 456 ");
}

// A list already in normal form (ascending, three digits and a space each) must come back
// unchanged from all three normalisers.
TEST(NormaliseInputTest, NormalisedListsAreFixedPoints) {
  for (const char* list : {"000 999 ", "123 ", "001 002 003 004 "}) {
    EXPECT_EQ(NormaliseBySeparators(list), list);
    EXPECT_EQ(NormaliseAnywhere(list), list);
    EXPECT_EQ(NormaliseFileText(list), list);
  }
}

// The rules written as the sub-text searches they stand for, candidate by candidate.
bool Occurs(const std::string& text, const std::string& form) { return text.find(form) != std::string::npos; }

// Builds the expected separator-rule list by testing each of the 1000 three-digit texts in turn.
// The result is therefore ascending and free of repeats by construction.
std::string LiteralSeparators(const std::string& t) {
  std::string out;
  for (int n = 0; n < 1000; ++n) {
    const std::string c = ThreeStarNumberText(n);
    // A comma or line feed before a number is not enough on its own. It only counts for the number
    // that ends the text.
    bool keep = Occurs(t, c + ",") || Occurs(t, c + "\t") || Occurs(t, c + " ") || Occurs(t, c + "\r\n") ||
                Occurs(t, "\t" + c) || Occurs(t, " " + c);
    // the last number typed
    if (t == c) keep = true;
    // At the very end of the text, a number counts after a space, tab, comma or bare line feed.
    // This is why "123\r\n456" keeps 456 but "123\n456\n" keeps nothing.
    for (const char* before : {" ", "\t", ",", "\n"}) {
      if (t.size() >= 4 && t.ends_with(before + c)) keep = true;
    }
    if (keep) out += c + " ";
  }
  return out;
}

// Every three-digit text that occurs anywhere in the text, ascending, each once.
std::string LiteralAnywhere(const std::string& t) {
  std::string out;
  for (int n = 0; n < 1000; ++n) {
    if (Occurs(t, ThreeStarNumberText(n))) out += ThreeStarNumberText(n) + " ";
  }
  return out;
}

// File rule: comma is not a separator, but a bare line feed after a number is. A number at the
// very end of the text always counts, whatever precedes it.
std::string LiteralFile(std::string t) {
  // The two-character set is built with an explicit length because a plain C string would stop at
  // the NUL. If neither byte occurs, find returns npos and the whole text is kept.
  t = t.substr(0, t.find_first_of(std::string("\0\x1A", 2)));
  std::string out;
  for (int n = 0; n < 1000; ++n) {
    const std::string c = ThreeStarNumberText(n);
    if (Occurs(t, c + "\t") || Occurs(t, c + " ") || Occurs(t, "\t" + c) || Occurs(t, " " + c) ||
        Occurs(t, c + "\r\n") || Occurs(t, c + "\n") || t.ends_with(c)) {
      out += c + " ";
    }
  }
  return out;
}

#ifdef __SANITIZE_ADDRESS__
// Fewer random texts under the address sanitizer keep the run time bearable.
constexpr int kRounds = 1500;  // the instrumented build is some twenty times slower
#else
constexpr int kRounds = 8000;
#endif

// Random short texts are compared, per normaliser, against the literal sub-text rules above. This
// checks that the linear scans give exactly the same list on odd mixes of digits and separators.
TEST(NormaliseInputTest, LinearScansEqualTheSubTextRulesOnRandomTexts) {
  std::mt19937 rng(6113);
  // Digits 0 to 5 appear twice, so three-digit runs are common. The alphabet also holds CR, LF,
  // tab, comma, a letter, 0x1A and an embedded NUL.
  static const char kAlphabet[] = "0123456789012345 ,\t\r\na\x1A\0";
  // Only the terminating NUL is dropped, so the explicit \0 stays a possible character.
  const std::string alphabet(kAlphabet, sizeof kAlphabet - 1);
  for (int round = 0; round < kRounds; ++round) {
    std::string text;
    // Each text is 0 to 13 characters long.
    for (int i = static_cast<int>(rng() % 14); i > 0; --i) text += alphabet[rng() % alphabet.size()];
    // PrintToString shows control bytes and the NUL readably in a failure message.
    ASSERT_EQ(NormaliseBySeparators(text), LiteralSeparators(text)) << testing::PrintToString(text);
    ASSERT_EQ(NormaliseAnywhere(text), LiteralAnywhere(text)) << testing::PrintToString(text);
    ASSERT_EQ(NormaliseFileText(text), LiteralFile(text)) << testing::PrintToString(text);
  }
}

// Each test gets its own temporary folder, created before the test and deleted with everything in
// it afterwards.
class BaseFileTest : public testing::Test {
 protected:
  // The folder name mixes the run's random seed with the fixture's address, so fixtures at
  // different addresses get different folders.
  std::filesystem::path dir_ =
      std::filesystem::temp_directory_path() /
      ("threestar_base_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
       std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  void SetUp() override { std::filesystem::create_directories(dir_); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Binary mode writes CR LF, NUL and 0x1A bytes exactly. The temporary stream is closed at the
  // end of the statement, so the file is complete before its path is returned.
  std::string Write(const std::string& name, const std::string& bytes) {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
};

// Through the loader, the file rule applies: one number per line or per tab or space, a comma
// joining two numbers into one non-number, and reading stopping at a NUL or 0x1A. An empty file
// still counts as Loaded with an empty list.
TEST_F(BaseFileTest, FileRuleCases) {
  const struct {
    std::string bytes;
    const char* list;
  } cases[] = {
      {"123\r\n456\r\n789", "123 456 789 "},  // one number per line, last line without an end
      {"123\n456\n", "123 456 "},
      {"123 456\t789", "123 456 789 "},
      {"123,456", "456 "},  // a comma is no separator in files
      {std::string("123 456 \0 789 ", 14), "123 456 "},
      {"123 \x1A 456 ", "123 "},
      {"", ""},
  };
  for (const auto& c : cases) {
    const BaseFileResult r = LoadThreeStarBaseFile(Write("base.txt", c.bytes));
    ASSERT_EQ(r.status, BaseFileResult::Status::Loaded);
    EXPECT_EQ(r.input.list, c.list) << testing::PrintToString(c.bytes);
    EXPECT_EQ(r.input.count_text,
              "一共输入了:" + std::to_string(ThreeStarList::Read(c.list).Count()) + "注!");
  }
}

// A missing file and a path naming a folder are both reported as Unreadable.
TEST_F(BaseFileTest, MissingFolderAndHugeFilesAreRefused) {
  EXPECT_EQ(LoadThreeStarBaseFile((dir_ / "missing.txt").string()).status,
            BaseFileResult::Status::Unreadable);
  EXPECT_EQ(LoadThreeStarBaseFile(dir_.string()).status, BaseFileResult::Status::Unreadable);
  const auto big = dir_ / "big.txt";
  {
    std::ofstream out(big, std::ios::binary);
    // Seeking to the limit and writing one byte makes the file exactly one byte over
    // kMaxThreeStarFileBytes without writing the bytes in between. The inner block closes the
    // stream before the load.
    out.seekp(static_cast<std::streamoff>(kMaxThreeStarFileBytes));
    out.put('1');
  }
  EXPECT_EQ(LoadThreeStarBaseFile(big.string()).status, BaseFileResult::Status::TooLarge);
}

}  // namespace
}  // namespace lq::threestar
