#include "core/text/gbk.h"

#include <gtest/gtest.h>

namespace lq {
namespace {

TEST(Gbk, RoundTripsChinese) {
  const std::string utf8 = "重庆时时彩 中了√";
  const std::string gbk = Utf8ToGbk(utf8);
  EXPECT_EQ(gbk.size(), 17u);
  EXPECT_EQ(GbkToUtf8(gbk), utf8);
  EXPECT_EQ(GbkByteLength(utf8), 17u);
  EXPECT_EQ(GbkByteLength("abc"), 3u);
}

TEST(Gbk, UnconvertibleBecomesQuestionMark) {
  EXPECT_EQ(Utf8ToGbk("a\xF0\x9F\x98\x80z"), "a?z");
  EXPECT_EQ(Utf8ToGbk("a\xFFz"), "a?z");
}

TEST(Gbk, ValidUtf8) {
  EXPECT_TRUE(IsValidUtf8("中文"));
  EXPECT_FALSE(IsValidUtf8(Utf8ToGbk("中文")));
}

}  // namespace
}  // namespace lq
