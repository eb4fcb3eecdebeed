/*
 * Checks that trend chart settings come back unchanged after conversion to ini values and back,
 * and that ini text outside the accepted choices leaves a field at its default.
 */
#include "core/settings/trend_chart_settings.h"

#include <gtest/gtest.h>

namespace lq {
namespace {

// Only four fields are changed; the others must come back at their defaults, which read as true
// here.
TEST(TrendChartSettings, WrittenValuesReadBack) {
  TrendChartSettings s;
  s.rows = 0;
  s.omissions = false;
  s.span = false;
  s.odd_even = false;
  const TrendChartSettings back = TrendChartSettingsFrom(TrendChartIniValues(s));
  EXPECT_EQ(back.rows, 0);
  EXPECT_FALSE(back.omissions);
  EXPECT_TRUE(back.lines);
  EXPECT_TRUE(back.sum);
  EXPECT_FALSE(back.span);
  EXPECT_TRUE(back.big_small);
  EXPECT_FALSE(back.odd_even);
}

TEST(TrendChartSettings, ValuesOutsideTheChoicesKeepTheirDefaults) {
  const std::pair<const char*, int> rows[] = {{"30", 30},  {"200", 200}, {"0", 0},  {"40", 100},
                                              {"-1", 100}, {"30x", 100}, {"", 100}, {"1e2", 100}};
  // rows takes only exact choices such as 30, 200 and 0; "40", "-1", "30x", "" and "1e2" all fall
  // back to 100.
  for (const auto& [text, expected] : rows)
    EXPECT_EQ(TrendChartSettingsFrom({{"rows", text}}).rows, expected) << text;
  EXPECT_TRUE(TrendChartSettingsFrom({{"lines", "1"}}).lines);
  // Of the texts tried, only "false" turns lines off; "no" leaves the default.
  EXPECT_TRUE(TrendChartSettingsFrom({{"lines", "no"}}).lines);
  EXPECT_FALSE(TrendChartSettingsFrom({{"lines", "false"}}).lines);
}

}  // namespace
}  // namespace lq
