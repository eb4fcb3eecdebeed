#pragma once
// [trend_chart] of "lqycq.ini": what the trend chart window shows, kept between starts.
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace lq {

// The choices of rows shown: the last 30, 50, 100 or 200 periods, or all (0).
inline constexpr std::array<int, 5> kTrendRowChoices = {30, 50, 100, 200, 0};

struct TrendChartSettings {
  int rows = 100;         // rows: one of kTrendRowChoices
  bool omissions = true;  // omissions: omission counts in the cells without a ball
  bool lines = true;      // lines: a line through each position's balls
  bool sum = true;        // sum: 和值 column
  bool span = true;       // span: 跨度 column
  bool big_small = true;  // big_small: 大小 column
  bool odd_even = true;   // odd_even: 单双 column
};

// The keys and their values as the file holds them ("true"/"false", a number of rows).
std::vector<std::pair<std::string, std::string>> TrendChartIniValues(const TrendChartSettings& settings);
// The settings from the file's keys and values: a missing key or a value that is not one of the
// choices ("true"/"false", a row count of kTrendRowChoices) keeps its default.
TrendChartSettings TrendChartSettingsFrom(const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace lq
