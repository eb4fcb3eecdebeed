// Outside pages that are huge, binary, truncated, wrongly declared or hostile: the sources give
// an empty or partial result and always return.
#include <gtest/gtest.h>

#include <random>

#include "core/draws/draw_source_parsing.h"
#include "core/draws/draw_sources.h"
#include "core/text/gbk.h"
#include "core/web/http_request.h"
#include "fixtures/chart_site/chart_site_server.h"

namespace lq {
namespace {

using lq::testing::ChartSiteServer;

std::string PageRow(const std::string& period, const std::string& number) {
  std::string row = "\t\t\t\t\t\t\t   <td class=\"c_fbf5e3 bd_rt_a \">\r\n\t\t\t\t\t\t\t   20" + period +
                    "</td>\r\n\t\t\t\t\t\t\t  <td><i class=\"t_c_d10000\">" + number.substr(0, 1) +
                    "</i></td>";
  for (int k = 1; k < 5; ++k) {
    row += "\r\n\t\t\t\t               <td><i class=\"t_c_d10000\">" + number.substr(k, 1) + "</i></td>";
  }
  return row + "\r\n";
}

class BadPageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { site_ = new ChartSiteServer(); }
  static void TearDownTestSuite() {
    delete site_;
    site_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(site_->Running()); }

  // Serves `body` as a page and reads it through the request routine and the source-1 rows.
  std::string Source1Lines(const std::string& body) {
    EXPECT_TRUE(site_->PutPage("p", body));
    return DrawLinesFromChartPage(HttpRequest(site_->Url("/test/page/p")), "2018");
  }
  std::string Source2Lines(const std::string& body) {
    EXPECT_TRUE(site_->PutPage("p", body));
    return DrawLinesFromChartData(HttpRequest(site_->Url("/test/page/p")));
  }
  static ChartSiteServer* site_;
};
ChartSiteServer* BadPageTest::site_ = nullptr;

TEST_F(BadPageTest, HugePageWithRowsAtBothEnds) {
  std::string page = PageRow("180101001", "12345");
  const std::string filler = "<td class=\"ball\">0123456789</td><i>x</i>\r\n";
  while (page.size() < 8u * 1024 * 1024) page += filler;
  page += PageRow("180101002", "67890");
  EXPECT_EQ(Source1Lines(page), "180101001 12345\r\n180101002 67890\r\n");
}

TEST_F(BadPageTest, BinaryPage) {
  std::mt19937 random(7);
  std::string page(1 << 20, '\0');
  for (char& c : page) c = static_cast<char>(random() & 0xFF);
  page[0] = 'x';  // so the text is not cut at once
  EXPECT_EQ(Source1Lines(page), "");
  EXPECT_EQ(Source2Lines(page), "");
}

TEST_F(BadPageTest, TruncatedPageGivesTheRowsBeforeTheCut) {
  const std::string full = PageRow("180101001", "12345") + PageRow("180101002", "67890");
  EXPECT_EQ(Source1Lines(full.substr(0, full.size() - 40)), "180101001 12345\r\n");
}

TEST_F(BadPageTest, WronglyDeclaredPages) {
  const std::string rows = PageRow("180101001", "12345");
  // declared UTF-8 but GBK bytes: the markup still reads, Chinese becomes U+FFFD
  EXPECT_EQ(Source1Lines("<meta charset=\"utf-8\">" + Utf8ToGbk("<p>中文</p>") + rows),
            "180101001 12345\r\n");
  // an unknown set: nothing
  EXPECT_EQ(Source1Lines("<meta charset=\"x-nonsense\">" + rows), "");
  // a zero byte before the rows: they are cut off
  EXPECT_EQ(Source1Lines(std::string("<p>\0</p>", 8) + rows), "");
}

TEST_F(BadPageTest, HostilePagesEndWithoutResult) {
  // row starts that never finish, many times over
  std::string page;
  const std::string start = "\t\t\t\t\t\t\t   <td class=\"c_fbf5e3 bd_rt_a \">\r\n\t\t\t\t\t\t\t   ";
  while (page.size() < 4u * 1024 * 1024) page += start + std::string(200, '0') + "\r\n";
  EXPECT_EQ(Source1Lines(page), "");
  // one long line of row starts for source 2: each start scans to the line's end
  std::string line;
  while (line.size() < 2u * 1024 * 1024) line += "<tr><td class='a' >1-2</td><td class='";
  EXPECT_EQ(Source2Lines(line), "");
}

}  // namespace
}  // namespace lq
