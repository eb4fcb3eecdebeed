// The two draw sources against the chart-site simulator.
#include "core/draws/draw_sources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

#include "core/draws/draw_source_parsing.h"
#include "fixtures/chart_site/chart_site_server.h"

namespace lq {
namespace {

using lq::testing::ChartSiteServer;

const std::string kDraws = "180101001 12345\n180101002 67890\n180101003 00000\n180102001 98765\n";
const std::string kNewestFirst =
    "180102001 98765\r\n180101003 00000\r\n180101002 67890\r\n180101001 12345\r\n";
const std::string kOldestFirst =
    "180101001 12345\r\n180101002 67890\r\n180101003 00000\r\n180102001 98765\r\n";

// The local time zone set to China Standard Time (UTC+8, no summer time) while it lives, so
// local midnight is not UTC midnight.
class ChinaTime {
 public:
  ChinaTime() {
    const char* tz = std::getenv("TZ");
    had_ = tz != nullptr;
    if (had_) old_ = tz;
    ::setenv("TZ", "CST-8", 1);
    ::tzset();
  }
  ~ChinaTime() {
    if (had_) {
      ::setenv("TZ", old_.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  // The moment of that local date and time.
  static std::time_t At(int year, int month, int day, int hour, int minute) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_isdst = -1;
    return std::mktime(&local);
  }

 private:
  bool had_ = false;
  std::string old_;
};

// One row of the chart page's markup: the period cell, then the five digit cells of `number`.
std::string ChartPageRow(const std::string& cell, const std::string& number = "12345") {
  std::string row = "\t\t\t\t\t\t\t   <td class=\"c_fbf5e3 bd_rt_a \">\r\n\t\t\t\t\t\t\t   " + cell +
                    "</td>\r\n\t\t\t\t\t\t\t  <td><i class=\"t_c_d10000\">" + number.substr(0, 1) +
                    "</i></td>\r\n";
  for (std::size_t d = 1; d < 5; ++d)
    row += "\t\t\t\t               <td><i class=\"t_c_d10000\">" + number.substr(d, 1) + "</i></td>\r\n";
  return row;
}

TEST(ChartPagePattern, SevenLinesOf357Bytes) {
  const std::string& p = ChartPagePattern();
  EXPECT_EQ(p.size(), 357u);
  EXPECT_EQ(p.rfind("\t\t\t\t\t\t\t   <td class=\"c_fbf5e3 bd_rt_a \">\r\n", 0), 0u);
  EXPECT_NE(
      p.find("\r\n\t\t\t\t\t\t\t   (.*?)</td>\r\n\t\t\t\t\t\t\t  <td><i class=\"t_c_d10000\">(.*?)</i></td>"),
      std::string::npos);
  EXPECT_EQ(p.substr(p.size() - 61), "\r\n\t\t\t\t               <td><i class=\"t_c_d10000\">(.*?)</i></td>");
}

class DrawSourcesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { site_ = new ChartSiteServer(); }
  static void TearDownTestSuite() {
    delete site_;
    site_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(site_->Running());
    ASSERT_TRUE(site_->SetDraws(kDraws));
    ASSERT_TRUE(site_->Configure("order=newest&period_style=full&page_charset=gb2312&source1=ok&source2=ok"));
  }
  static ChartSiteServer* site_;
};
ChartSiteServer* DrawSourcesTest::site_ = nullptr;

TEST_F(DrawSourcesTest, BothSourcesKeepPageOrder) {
  EXPECT_EQ(FetchDrawsFromChartPage(site_->Host()), kNewestFirst);
  EXPECT_EQ(FetchDrawsFromChartData(site_->Host()), kNewestFirst);
  ASSERT_TRUE(site_->Configure("order=oldest"));
  EXPECT_EQ(FetchDrawsFromChartPage(site_->Host()), kOldestFirst);
  EXPECT_EQ(FetchDrawsFromChartData(site_->Host()), kOldestFirst);
}

TEST_F(DrawSourcesTest, FixedPathsAndQueryAreSent) {
  site_->ClearRequests();
  FetchDrawsFromChartPage(site_->Host());
  FetchDrawsFromChartData(site_->Host());
  EXPECT_EQ(
      site_->Requests(),
      "GET /gaopin_cqssc/5xjbzs/\n"
      "GET /zst/getchartdata?lotId=255401&chartType=x5zh&spanType=0&span=100&r=0.8412761532325346#roll_302\n"
      "GET /_control/requests\n");
}

TEST_F(DrawSourcesTest, EmptyHostMakesNoRequest) {
  site_->ClearRequests();
  EXPECT_EQ(FetchDrawsFromChartPage(""), "");
  EXPECT_EQ(FetchDrawsFromChartData(""), "");
  EXPECT_EQ(site_->Requests(), "GET /_control/requests\n");  // only the control call itself
}

TEST_F(DrawSourcesTest, NewDrawsArriveWhileRunning) {
  ASSERT_TRUE(site_->AddDraws("180102002 11111\n"));
  EXPECT_EQ(FetchDrawsFromChartPage(site_->Host()), "180102002 11111\r\n" + kNewestFirst);
  EXPECT_EQ(FetchDrawsFromChartData(site_->Host()), "180102002 11111\r\n" + kNewestFirst);
}

TEST_F(DrawSourcesTest, DuplicateRule) {
  ASSERT_TRUE(site_->Configure("order=given"));
  // the same period twice: one line; same period, other number: both, in page order;
  // a number that is the beginning of an earlier one: skipped (found inside the result)
  ASSERT_TRUE(
      site_->SetDraws("180101001 12345\n180101001 12345\n180101002 67890\n180101002 11111\n"
                      "180101001 1234\n"));
  const std::string expected = "180101001 12345\r\n180101002 67890\r\n180101002 11111\r\n";
  EXPECT_EQ(FetchDrawsFromChartPage(site_->Host()), expected);
  EXPECT_EQ(FetchDrawsFromChartData(site_->Host()), expected);
}

TEST_F(DrawSourcesTest, PeriodCellWithoutYearGetsTheCurrentYear) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string yy = std::to_string(local.tm_year + 1900).substr(2);
  ASSERT_TRUE(site_->SetDraws(yy + "0101001 12345\n" + yy + "0101002 67890\n"));
  ASSERT_TRUE(site_->Configure("period_style=short"));
  EXPECT_EQ(FetchDrawsFromChartPage(site_->Host()), yy + "0101002 67890\r\n" + yy + "0101001 12345\r\n");
}

// On New Year's night the chart page still lists the old year's last draws without their year:
// they keep that year, so the first draw of the new year is the newest.
TEST_F(DrawSourcesTest, NewYearsNightKeepsTheOldYearsDraws) {
  const ChinaTime china;
  ASSERT_TRUE(site_->SetDraws("261231119 11111\n261231120 22222\n270101001 33333\n"));
  ASSERT_TRUE(site_->Configure("period_style=short&order=oldest"));
  const std::time_t night = ChinaTime::At(2027, 1, 1, 0, 5);
  EXPECT_EQ(FetchDrawsFromChartPage(site_->Host(), nullptr, [&] { return night; }),
            "261231119 11111\r\n261231120 22222\r\n270101001 33333\r\n");
  EXPECT_EQ(FetchDrawsFromChartData(site_->Host()),
            "261231119 11111\r\n261231120 22222\r\n270101001 33333\r\n");
}

TEST_F(DrawSourcesTest, PageCharsets) {
  for (const char* charset : {"utf-8", "gbk", "none"}) {
    ASSERT_TRUE(site_->Configure(std::string("page_charset=") + charset));
    EXPECT_EQ(FetchDrawsFromChartPage(site_->Host()), kNewestFirst) << charset;
  }
}

TEST_F(DrawSourcesTest, SourceDownOrChangedGivesNothing) {
  ASSERT_TRUE(site_->Configure("source1=down&source2=broken"));
  EXPECT_EQ(FetchDrawsFromChartPage(site_->Host()), "");
  EXPECT_EQ(FetchDrawsFromChartData(site_->Host()), "");
  ASSERT_TRUE(site_->Configure("source1=broken&source2=down"));
  EXPECT_EQ(FetchDrawsFromChartPage(site_->Host()), "");
  EXPECT_EQ(FetchDrawsFromChartData(site_->Host()), "");
  ASSERT_TRUE(site_->SetDraws(""));
  ASSERT_TRUE(site_->Configure("source1=ok&source2=ok"));
  EXPECT_EQ(FetchDrawsFromChartPage(site_->Host()), "");
  EXPECT_EQ(FetchDrawsFromChartData(site_->Host()), "");
}

TEST(DrawSources, UnreachableHostGivesNothing) {
  // a simulator that has gone: its port refuses connections
  std::string host;
  {
    ChartSiteServer gone;
    ASSERT_TRUE(gone.Running());
    host = gone.Host();
  }
  EXPECT_EQ(FetchDrawsFromChartPage(host), "");
  EXPECT_EQ(FetchDrawsFromChartData(host), "");
}

TEST(DrawLinesFromChartPage, PeriodCellTakesTheYearOfItsLatestDateNotAfterToday) {
  const ChinaTime china;
  struct Case {
    const char* when;
    std::time_t now;
    std::vector<std::string> cells;  // the page's period cells, top to bottom
    std::string periods;             // the periods read, one line each
  };
  const Case cases[] = {
      {"New Year's Eve 23:59, the page lists 30 and 31 December",
       ChinaTime::At(2026, 12, 31, 23, 59),
       {"1230119", "1230120", "1231001", "1231119"},
       "261230119 261230120 261231001 261231119"},
      {"New Year's night 00:05, the page lists 31 December and 1 January",
       ChinaTime::At(2027, 1, 1, 0, 5),
       {"1231119", "1231120", "0101001"},
       "261231119 261231120 270101001"},
      {"1 March after a leap day",
       ChinaTime::At(2028, 3, 1, 0, 10),
       {"0228120", "0229001", "0229120", "0301001"},
       "280228120 280229001 280229120 280301001"},
      {"29 February seen in a year without one",
       ChinaTime::At(2027, 3, 1, 9, 0),
       {"0228120", "0229120", "0301001"},
       "270228120 240229120 270301001"},
      {"29 February seen before the day in a leap year",
       ChinaTime::At(2028, 2, 28, 9, 0),
       {"0229120", "0228001"},
       "240229120 280228001"},
      {"an ordinary day",
       ChinaTime::At(2026, 6, 15, 10, 0),
       {"0614120", "0615001", "0616001", "1231120"},
       "260614120 260615001 250616001 251231120"},
      {"cells with their own year, cells of other lengths and no month or day keep today's rule",
       ChinaTime::At(2027, 1, 1, 0, 5),
       {"20261231120", "261231119", "1332001", "0230001", "12a1001", "001"},
       "261231120 261231119 271332001 270230001 2712a1001 2027001"},
  };
  for (const Case& c : cases) {
    std::string page;
    std::string expected;
    for (std::size_t k = 0; k < c.cells.size(); ++k)
      page += ChartPageRow(c.cells[k], "1234" + std::to_string(k));
    std::size_t k = 0;
    for (std::size_t at = 0; at < c.periods.size(); at += 10, ++k)
      expected += c.periods.substr(at, 9) + " 1234" + std::to_string(k) + "\r\n";
    EXPECT_EQ(DrawLinesFromChartPage(page, c.now), expected) << c.when;
  }
}

TEST(DrawLinesFromChartPage, YearPrefixAndLastNineBytes) {
  const auto row = [](const std::string& cell) {
    return "\t\t\t\t\t\t\t   <td class=\"c_fbf5e3 bd_rt_a \">\r\n\t\t\t\t\t\t\t   " + cell +
           "</td>\r\n\t\t\t\t\t\t\t  <td><i class=\"t_c_d10000\">1</i></td>\r\n" +
           "\t\t\t\t               <td><i class=\"t_c_d10000\">2</i></td>\r\n"
           "\t\t\t\t               <td><i class=\"t_c_d10000\">3</i></td>\r\n"
           "\t\t\t\t               <td><i class=\"t_c_d10000\">4</i></td>\r\n"
           "\t\t\t\t               <td><i class=\"t_c_d10000\">5</i></td>\r\n";
  };
  const std::pair<std::string, std::string> cases[] = {
      {"0101001", "180101001 12345\r\n"},      // seven characters: the year's last two in front
      {"180101001", "180101001 12345\r\n"},    // nine: kept
      {"20180101001", "180101001 12345\r\n"},  // more: the last nine
      {"001", "2018001 12345\r\n"},            // short cells are not padded
      {"", "2018 12345\r\n"},
  };
  for (const auto& [cell, expected] : cases) {
    EXPECT_EQ(DrawLinesFromChartPage(row(cell), "2018"), expected) << cell;
  }
  // upper-case markup matches too (the search ignores case)
  std::string upper = row("0101001");
  upper.replace(upper.find("<td class"), 9, "<TD CLASS");
  EXPECT_EQ(DrawLinesFromChartPage(upper, "2018"), "180101001 12345\r\n");
}

TEST(DrawLinesFromChartData, PeriodCellWithoutItsDash) {
  const std::string text =
      "<tr><td class='p' >180101-001</td><td class='g'></td><td class='a' ><strong "
      "class='r'>12345</strong></td>"
      "<tr><td class='p' >20180101-002</td><td class='g'></td><td class='a' ><strong "
      "class='r'>6,7,8</strong></td>";
  EXPECT_EQ(DrawLinesFromChartData(text), "180101001 12345\r\n20180101002 6,7,8\r\n");
}

TEST(DrawLineCollector, KeepsExactlyTheLinesOfTheSubstringRule) {
  // crafted: suffix/prefix overlaps, lines of other shapes, blanks and breaks inside the parts
  const std::vector<std::vector<std::pair<std::string, std::string>>> runs = {
      {{"180101001", "12345"}, {"180101001", "12345"}, {"180101002", "12345"}},
      {{"180101001", "12345"}, {"80101001", "1234"}, {"0101001", "12"}, {"180101001", "123456"}},
      {{"80101001", "1234"}, {"180101001", "12345"}, {"80101001", "1234"}},
      {{"1 2", "3"}, {"2", "3"}, {"1", "2 3"}, {"1", "2"}},
      {{"", ""}, {"", ""}, {"1", ""}, {"", "1"}},
      {{"5\r\n6", "7"}, {"6", "7"}, {"5", ""}},
      {{"180101001", "12345"}, {"180101002", "6,7,8"}, {"180101002", "6,7,8"}, {"180101003", "67"}},
  };
  for (const auto& run : runs) {
    std::string reference;
    DrawLineCollector collector;
    for (const auto& [period, number] : run) {
      AppendDrawLine(&reference, period, number);
      collector.Append(period, number);
    }
    EXPECT_EQ(collector.Lines(), reference) << run.front().first;
  }
  // random runs over a small alphabet, so overlaps are common
  std::mt19937 random(20);
  const std::string alphabet = "0011 9";
  auto part = [&](std::size_t max_length) {
    std::string p(random() % (max_length + 1), '0');
    for (char& c : p) c = alphabet[random() % alphabet.size()];
    return p;
  };
  for (int run = 0; run < 200; ++run) {
    std::string reference;
    DrawLineCollector collector;
    const bool fixed = run % 2 == 0;  // half the runs keep one shape, as real sources do
    for (int k = 0; k < 60; ++k) {
      std::string period = fixed ? std::to_string(100 + random() % 40) : part(4);
      std::string number = fixed ? std::to_string(10 + random() % 8) : part(3);
      AppendDrawLine(&reference, period, number);
      collector.Append(period, number);
    }
    ASSERT_EQ(collector.Lines(), reference) << run;
  }
}

TEST(DrawLinesFromChartData, LongAnswerGivesEveryRow) {
  // one line of 100,000 rows (14 MB): the search's limits never cut a sound answer short
  std::string text = "{\"html\":\"<table>";
  std::string expected;
  for (int k = 0; k < 100'000; ++k) {
    char period[16];
    std::snprintf(period, sizeof period, "%06d%03d", 100000 + k / 1000, k % 1000);
    const std::string number = std::to_string(10000 + k % 90000);
    text += std::string("<tr><td class='p' >") + std::string(period, 6) + "-" + (period + 6) +
            "</td><td class='g'></td><td class='a' ><strong class='r'>" + number + "</strong></td></tr>";
    expected += std::string(period) + " " + number + "\r\n";
  }
  EXPECT_EQ(DrawLinesFromChartData(text), expected);
}

// A parse whose task is cancelled gives nothing (the same answers give every row otherwise).
TEST(DrawLines, CancelledParseGivesNothing) {
  std::string page;
  std::string data;
  for (int k = 0; k < 10'000; ++k) {
    const std::string cell = std::to_string(1000000 + k);
    page += ChartPageRow(cell);
    data += "<tr><td class='p' >18" + cell.substr(0, 4) + "-" + cell.substr(4) +
            "</td><td class='g'></td><td class='a' ><strong class='r'>12345</strong></td>";
  }
  const CancelToken running;
  CancelToken cancelled;
  cancelled.Cancel();
  EXPECT_EQ(DrawLinesFromChartPage(page, std::time(nullptr), &running).size(), 10'000u * 17);
  EXPECT_EQ(DrawLinesFromChartData(data, &running).size(), 10'000u * 17);
  EXPECT_EQ(DrawLinesFromChartPage(page, std::time(nullptr), &cancelled), "");
  EXPECT_EQ(DrawLinesFromChartData(data, &cancelled), "");

  DrawLineCollector collector(&cancelled);
  collector.Append("180101001", "12345");
  EXPECT_EQ(collector.Lines(), "");
  EXPECT_TRUE(collector.Cancelled());
}

// Rows of mixed shapes read back in several steps: each step's rows are searched for in all the
// lines kept before them, as one text.
TEST(DrawLineCollector, LinesReadBetweenAppendsFollowTheSubstringRule) {
  std::mt19937 random(29);
  const std::string alphabet = "0119 \r\n";
  auto part = [&](std::size_t max_length) {
    std::string p(random() % (max_length + 1), '0');
    for (char& c : p) c = alphabet[random() % alphabet.size()];
    return p;
  };
  for (int run = 0; run < 200; ++run) {
    std::string reference;
    DrawLineCollector collector;
    for (int k = 0; k < 80; ++k) {
      // an odd first row, then rows of one shape, with odd ones among them
      const bool odd = k == 0 || random() % 8 == 0;
      const std::string period = odd ? part(5) : "1" + std::to_string(random() % 10);
      const std::string number = odd ? part(4) : std::to_string(100 + random() % 10);
      AppendDrawLine(&reference, period, number);
      collector.Append(period, number);
      if (random() % 16 == 0) {
        ASSERT_EQ(collector.Lines(), reference) << run << " " << k;
      }
    }
    ASSERT_EQ(collector.Lines(), reference) << run;
  }
}

// Rows decided in small batches: every batch is searched for in all the lines kept before it,
// the odd rows longer than a batch too.
TEST(DrawLineCollector, SmallBatchesFollowTheSubstringRule) {
  std::mt19937 random(31);
  const std::string alphabet = "0119 \r\n";
  auto part = [&](std::size_t max_length) {
    std::string p(random() % (max_length + 1), '0');
    for (char& c : p) c = alphabet[random() % alphabet.size()];
    return p;
  };
  for (const std::size_t batch : {1, 3, 8, 20, 64}) {
    for (int run = 0; run < 100; ++run) {
      std::string reference;
      DrawLineCollector collector(nullptr, batch);
      for (int k = 0; k < 80; ++k) {
        const bool odd = k == 0 || random() % 6 == 0;
        const std::string period = odd ? part(12) : "1" + std::to_string(random() % 10);
        const std::string number = odd ? part(9) : std::to_string(100 + random() % 10);
        AppendDrawLine(&reference, period, number);
        collector.Append(period, number);
        if (random() % 16 == 0) {
          ASSERT_EQ(collector.Lines(), reference) << batch << " " << run << " " << k;
        }
      }
      ASSERT_EQ(collector.Lines(), reference) << batch << " " << run;
    }
  }
}

// Rows of many lengths, decided in batches of a few hundred bytes or of one: each batch is searched
// for in all the lines kept before it, rows longer than a batch and rows of one length among them.
TEST(DrawLineCollector, RowsOfManyLengthsFollowTheSubstringRule) {
  std::mt19937 random(41);
  const std::string alphabet = "019 \r\n";
  auto part = [&](std::size_t max_length) {
    std::string p(random() % (max_length + 1), '0');
    for (char& c : p) c = alphabet[random() % alphabet.size()];
    return p;
  };
  for (const std::size_t batch : {16, 64, 400, 4096}) {
    for (int run = 0; run < 60; ++run) {
      std::string reference;
      DrawLineCollector collector(nullptr, batch);
      for (int k = 0; k < 150; ++k) {
        const bool alike = (k / 40) % 2 == 1;  // a stretch of rows of one length now and then
        const std::string period = alike ? "1" + std::to_string(random() % 10) : part(random() % 8 ? 8 : 90);
        const std::string number = alike ? std::to_string(100 + random() % 10) : part(6);
        AppendDrawLine(&reference, period, number);
        collector.Append(period, number);
        if (random() % 32 == 0) {
          ASSERT_EQ(collector.Lines(), reference) << batch << " " << run << " " << k;
        }
      }
      ASSERT_EQ(collector.TakeLines(), reference) << batch << " " << run;
    }
  }
}

// Rows of 100,000-byte cells over several batches of the real size: rows that stand in lines of
// earlier batches (a whole line, a line's middle, across a line break) are dropped, a row longer
// than a batch is decided alone, and the rest kept.
TEST(DrawLineCollector, RowsAcrossBatchesFollowTheSubstringRule) {
  std::mt19937 random(37);
  auto cell = [&](std::size_t length) {
    std::string c(length, '0');
    for (char& ch : c) ch = static_cast<char>('0' + random() % 10);
    return c;
  };
  std::vector<std::pair<std::string, std::string>> rows;
  for (int k = 0; k < 30; ++k) rows.emplace_back(std::to_string(180101000 + k), cell(100'000));
  rows.push_back(rows[2]);                                                    // a whole line
  rows.emplace_back(rows[3].first.substr(5), rows[3].second.substr(0, 500));  // a line's start
  rows.emplace_back(rows[4].first.substr(3), rows[4].second + "\r\n" + rows[5].first.substr(0, 4));
  rows.emplace_back(rows[6].second.substr(100, 50), "x");  // not in any line: kept
  rows.emplace_back("180101099", cell(2'500'000));         // longer than a batch
  rows.push_back(rows.back());                             // and again
  rows.emplace_back(rows[8].first, rows[8].second + "\r\n" + rows[9].first + " " + rows[9].second);
  for (int k = 0; k < 15; ++k) rows.emplace_back(std::to_string(180102000 + k), cell(100'000));
  rows.push_back(rows[40]);
  std::string reference;
  DrawLineCollector collector;
  for (const auto& [period, number] : rows) {
    AppendDrawLine(&reference, period, number);
    collector.Append(period, number);
  }
  EXPECT_GT(reference.size(), 5 * kDrawLineBatchBytes);
  EXPECT_EQ(collector.Lines(), reference);
}

}  // namespace
}  // namespace lq
