#include "core/text/byte_text.h"

#include <gtest/gtest.h>

#include <string>

namespace lq {
namespace {

// Cuts count GBK bytes: a Chinese character is two of them, and a cut through one leaves a
// byte that reads as U+FFFD.
TEST(ByteText, TextRightAndLeftCutGbkBytes) {
  struct Case {
    std::string text;
    std::size_t count;
    std::string right;
    std::string left;
  };
  const Case cases[] = {
      {"2018123", 3, "123", "201"},
      {"12", 3, "12", "12"},
      {"", 2, "", ""},
      {"第123期", 4, "23期", "第12"},
      {"第123期", 7, "第123期", "第123期"},
      {"第123期", 3, "3期", "第1"},
      {"第123期", 1, "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextRight(c.text, c.count), c.right) << c.text << " " << c.count;
    EXPECT_EQ(TextLeft(c.text, c.count), c.left) << c.text << " " << c.count;
  }
}

TEST(ByteText, BytesOfATextAreItsGbkForm) {
  std::string buffer;
  EXPECT_EQ(GbkBytes("12345", buffer), "12345");
  EXPECT_TRUE(buffer.empty());  // ASCII is not converted
  const std::string_view bytes = GbkBytes("1中3", buffer);
  ASSERT_EQ(bytes.size(), 4u);
  EXPECT_EQ(ByteAt(bytes, 1), '1');
  EXPECT_EQ(ByteAt(bytes, 2), 0xD6);
  EXPECT_EQ(ByteAt(bytes, 4), '3');
  EXPECT_EQ(ByteAt(bytes, 5), -1);
  EXPECT_EQ(ByteAt(bytes, 0), -1);
  EXPECT_EQ(FromGbkBytes(bytes), "1中3");
  EXPECT_EQ(FromGbkBytes(RightBytes(bytes, 3)), "中3");
  EXPECT_EQ(RightBytes(bytes, 9), bytes);
  EXPECT_EQ(LeftBytes(bytes, 9), bytes);
  EXPECT_EQ(GbkByteLength("1中3"), 4u);
}

}  // namespace
}  // namespace lq
