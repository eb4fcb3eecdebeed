/*
 * Checks the two-star text normaliser, the count labels for list and base boxes, the pair scanner
 * fed in pieces, and the base file reader. The expected values show the rule: each two adjacent
 * ASCII digits make a number, and the numbers come out sorted, each once, each followed by one
 * blank. A fixture gives every file test a fresh directory under the build tree. The file tests
 * cover the bytes that end a read, a pair that crosses a read border, and the size limit.
 */
#include "tools/twostar/normalisers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tools/twostar/number_list.h"

namespace lq::twostar {
namespace {

// In "2017" the pairs 20, 01 and 17 overlap and sort to "01 17 20 ". A lone digit such as "5"
// gives nothing, and full-width digits give nothing either.
TEST(TwoStarNormalise, AnywhereRule) {
  struct Case {
    std::string text, list;
  } cases[] = {
      {"123", "12 23 "},     {"2017", "01 17 20 "},   {"5", ""},         {"01,02;03\r\n04", "01 02 03 04 "},
      {"0102", "01 02 10 "}, {"07, 07 03", "03 07 "}, {"０１ 十二", ""}, {"号码12号34", "12 34 "},
  };
  for (const auto& c : cases) EXPECT_EQ(NormaliseTwoStarText(c.text), c.list) << c.text;
  // Normalising a normalised list leaves it as it is.
  for (const auto& c : cases) EXPECT_EQ(NormaliseTwoStarText(c.list), c.list);
  std::string all;
  // The universe has no blank after 99, so normalising it still changes it: the result ends with a
  // blank.
  for (const auto& n : TwoStarNumbers()) all += n + " ";
  EXPECT_EQ(NormaliseTwoStarText(TwoStarUniverse()), all);
}

TEST(TwoStarNormalise, ListBoxesAndBaseBoxCountTexts) {
  EXPECT_EQ(NormaliseTwoStarInput("123").text, "12 23 ");
  EXPECT_EQ(NormaliseTwoStarInput("123").label, "一共输入了:2注!");
  EXPECT_EQ(NormaliseTwoStarInput("5").text, "");
  EXPECT_EQ(NormaliseTwoStarInput("5").label, "一共输入了:0注!");
  EXPECT_EQ(NormaliseTwoStarInput("").label, "");  // an empty list box empties its label
  // Unlike a list box, an empty base box still gets a zero count label.
  EXPECT_EQ(ParseTwoStarBase("").text, "");
  EXPECT_EQ(ParseTwoStarBase("").label, "大底注数：0注！");
  EXPECT_EQ(ParseTwoStarBase("2017").label, "大底注数：3注！");
}

TEST(TwoStarNormalise, ScannerFedInPiecesEqualsTheWholeText) {
  const std::string text = "1a23 45,6\r\n7890 0102 99";
  // Every cut is tried, including 0 and the full size, so one feed is empty and each pair is split
  // once across two feeds. For example, the "23" after "1a" is split between its 2 and its 3.
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    TwoStarPairScanner scanner;
    scanner.Feed(text.substr(0, cut));
    scanner.Feed(text.substr(cut));
    EXPECT_EQ(scanner.Result(), NormaliseTwoStarText(text)) << cut;
  }
}

class TwoStarBaseFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts from an empty directory and removes it afterwards, so files from an earlier
    // run cannot change the results.
    dir_ = std::filesystem::path(LQ_BINARY_DIR) / "twostar_base_file_test";
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  std::filesystem::path dir_;
};

TEST_F(TwoStarBaseFile, ReadsUpToTheEndZeroOrCtrlZ) {
  // The case with a NUL is built with an explicit length of 6, since a plain literal would end at
  // the zero.
  struct Case {
    std::string bytes, list;
  } cases[] = {
      {"12 34\r\n56", "12 34 56 "},   {"", ""}, {std::string("12\0 34", 6), "12 "}, {"12\x1a 34", "12 "},
      {"\xba\xc5\xc2\xeb 05", "05 "},  // GBK text around a number
  };
  int i = 0;
  for (const auto& c : cases) {
    const auto r = ScanTwoStarBaseFile(Write("f" + std::to_string(i++) + ".txt", c.bytes));
    EXPECT_EQ(r.status, BaseFileStatus::Ok);
    EXPECT_EQ(r.list, c.list);
  }
}

TEST_F(TwoStarBaseFile, LargeFileScannedAcrossBufferBorders) {
  // The 65535 'x' bytes put the '4' last in the first 64 KiB and the '7' first in the next. The
  // lone '8' after the blanks is a single digit and adds nothing.
  std::string bytes(64 * 1024 - 1, 'x');
  bytes += "47";  // the pair straddles the first read
  bytes += std::string(100000, ' ') + "8";
  const auto r = ScanTwoStarBaseFile(Write("big.txt", bytes));
  EXPECT_EQ(r.status, BaseFileStatus::Ok);
  EXPECT_EQ(r.list, "47 ");
}

TEST_F(TwoStarBaseFile, UnreadableAndTooLargeFilesAreRefused) {
  EXPECT_EQ(ScanTwoStarBaseFile((dir_ / "missing.txt").string()).status, BaseFileStatus::Unreadable);
  // A directory path is refused as Unreadable, just like a missing file.
  EXPECT_EQ(ScanTwoStarBaseFile(dir_.string()).status, BaseFileStatus::Unreadable);
  const auto big = dir_ / "huge.txt";
  std::ofstream(big, std::ios::binary) << "12";
  // resize_file pads with zero bytes, so the file holds "12" and then zeros. One byte over the
  // limit gives TooLarge. Exactly at the limit the scan is Ok and stops at the first zero, giving
  // "12 ".
  std::filesystem::resize_file(big, kMaxBaseFileBytes + 1);
  EXPECT_EQ(ScanTwoStarBaseFile(big.string()).status, BaseFileStatus::TooLarge);
  std::filesystem::resize_file(big, kMaxBaseFileBytes);
  const auto at_limit = ScanTwoStarBaseFile(big.string());
  EXPECT_EQ(at_limit.status, BaseFileStatus::Ok);
  EXPECT_EQ(at_limit.list, "12 ");
}

}  // namespace
}  // namespace lq::twostar
