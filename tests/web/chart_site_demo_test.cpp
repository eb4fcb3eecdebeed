// The chart-site simulator feeding itself, as scripts/run.sh --demo starts it: whole days of
// consecutive draws through both sources, then new draws arriving on their own.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/draws/draw_sources.h"
#include "fixtures/chart_site/chart_site_server.h"

namespace lq {
namespace {

using lq::testing::ChartSiteServer;
using Draws = std::vector<std::pair<std::string, std::string>>;

Draws ParseLines(const std::string& text) {
  Draws draws;
  std::istringstream in(text);
  std::string period, number;
  while (in >> period >> number) draws.emplace_back(period, number);
  return draws;
}

// The period after `period` ("yymmddnnn"): 120 draws a day, then the next day's first.
std::string NextPeriod(const std::string& period) {
  const int n = std::stoi(period.substr(6));
  if (n < 120) {
    const std::string digits = std::to_string(n + 1);
    return period.substr(0, 6) + std::string(3 - digits.size(), '0') + digits;
  }
  std::tm day{};
  day.tm_year = 100 + std::stoi(period.substr(0, 2));
  day.tm_mon = std::stoi(period.substr(2, 2)) - 1;
  day.tm_mday = std::stoi(period.substr(4, 2)) + 1;
  day.tm_hour = 12;
  std::mktime(&day);
  char buffer[16];
  std::strftime(buffer, sizeof buffer, "%y%m%d001", &day);
  return buffer;
}

void ExpectConsecutiveDraws(const Draws& draws) {
  for (std::size_t i = 0; i < draws.size(); ++i) {
    EXPECT_EQ(draws[i].first.size(), 9u) << draws[i].first;
    EXPECT_EQ(draws[i].second.size(), 5u) << draws[i].second;
    EXPECT_EQ(draws[i].second.find_first_not_of("0123456789"), std::string::npos) << draws[i].second;
    if (i > 0) {
      EXPECT_EQ(draws[i].first, NextPeriod(draws[i - 1].first)) << i;
    }
  }
}

TEST(ChartSiteDemo, DaysOfConsecutiveDrawsOnBothSources) {
  ChartSiteServer site({"--demo", "--demo-days", "3", "--order", "oldest", "--demo-every", "100000"});
  ASSERT_TRUE(site.Running());
  const std::string page = FetchDrawsFromChartPage(site.Host());
  EXPECT_EQ(FetchDrawsFromChartData(site.Host()), page);
  const Draws draws = ParseLines(page);
  ASSERT_GT(draws.size(), 3u * 120u);
  EXPECT_EQ(draws.front().first.substr(6), "001");
  ExpectConsecutiveDraws(draws);
}

TEST(ChartSiteDemo, NewDrawsArriveOnTheirOwn) {
  ChartSiteServer site({"--demo", "--demo-days", "1", "--order", "oldest", "--demo-every", "0.05"});
  ASSERT_TRUE(site.Running());
  const std::size_t first = ParseLines(FetchDrawsFromChartPage(site.Host())).size();
  ASSERT_GT(first, 120u);
  // Waits for the condition, however slow the machine; the bound only ends a broken run.
  Draws later;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < deadline) {
    later = ParseLines(FetchDrawsFromChartPage(site.Host()));
    if (later.size() >= first + 2) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_GE(later.size(), first + 2);
  ExpectConsecutiveDraws(later);
}

}  // namespace
}  // namespace lq
