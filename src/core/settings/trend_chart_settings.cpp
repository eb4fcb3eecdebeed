/*
 * Converts trend chart settings to and from the ini key/value pairs, with one table of switch keys
 * and member pointers serving both directions.
 */
#include "core/settings/trend_chart_settings.h"

#include <algorithm>
#include <charconv>

namespace lq {

namespace {

struct Switch {
  const char* key;
  bool TrendChartSettings::*member;
};
constexpr Switch kSwitches[] = {
    {"omissions", &TrendChartSettings::omissions},
    {"lines", &TrendChartSettings::lines},
    {"sum", &TrendChartSettings::sum},
    {"span", &TrendChartSettings::span},
    {"big_small", &TrendChartSettings::big_small},
    {"odd_even", &TrendChartSettings::odd_even},
};

}  // namespace

std::vector<std::pair<std::string, std::string>> TrendChartIniValues(const TrendChartSettings& settings) {
  std::vector<std::pair<std::string, std::string>> values;
  values.emplace_back("rows", std::to_string(settings.rows));
  for (const Switch& s : kSwitches) values.emplace_back(s.key, settings.*s.member ? "true" : "false");
  return values;
}

TrendChartSettings TrendChartSettingsFrom(const std::vector<std::pair<std::string, std::string>>& values) {
  TrendChartSettings settings;
  for (const auto& [key, value] : values) {
    if (key == "rows") {
      int rows = -1;
      // The whole value must parse and be one of the row choices: "50" and "0" are accepted, while
      // "50x", "40" or "" keep the default.
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), rows);
      if (error == std::errc() && end == value.data() + value.size() &&
          std::find(kTrendRowChoices.begin(), kTrendRowChoices.end(), rows) != kTrendRowChoices.end())
        settings.rows = rows;
      continue;
    }
    // Unknown keys are ignored; for a repeated key the last valid value wins.
    for (const Switch& s : kSwitches) {
      if (key != s.key) continue;
      // Anything other than exactly "true" or "false" leaves the switch as it was.
      if (value == "true") settings.*s.member = true;
      if (value == "false") settings.*s.member = false;
    }
  }
  return settings;
}

}  // namespace lq
