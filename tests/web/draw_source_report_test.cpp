// What the program learns, and tells, when it asks a chart site for draws: a site written
// wrongly, one that refuses, one that is down, one that answers without a draw table, one that
// answers with draws (whatever its status); each against the chart-site simulator or a port nothing listens
// on.
#include "core/draws/draw_source_report.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "core/draws/chart_host.h"
#include "core/draws/draw_sources.h"
#include "fixtures/chart_site/chart_site_server.h"
#include "fixtures/loopback_port.h"

namespace lq {
namespace {

using lq::testing::ChartSiteServer;

// An empty string means the value is acceptable. An unset host passes here too, as do bracketed
// IPv6 literals with or without a port.
TEST(ChartHost, AcceptsHostAndPortForms) {
  for (const char* good : {"", "example.com", "example.com:8080", "127.0.0.1", "127.0.0.1:1",
                           "localhost:65535", "a-b.c-d.example", "[::1]", "[::1]:8080"})
    EXPECT_EQ(ChartHostProblem(good), "") << good;
}

TEST(ChartHost, SaysWhatIsWrong) {
  struct Case {
    const char* value;
    const char* said;  // a part of the message
  };
  // Each rejected value must yield a message containing its paired fragment. A port of 0, of 65536
  // or of twenty digits gets the same out-of-range message, so a port too long for any integer
  // still gets a message of its own.
  const Case cases[] = {
      {"127.0.0.1:8080 # the test site", "后面还有"},
      {"127.0.0.1:8080;old", "注释请另起一行"},
      {"example.com\t", "后面还有"},
      {" example.com", "开头有空格"},
      {"http://example.com", "http://"},
      {"example.com/gaopin_cqssc/", "网页路径"},
      {"example.com:", "缺少端口号"},
      {"example.com:80a", "不是数字"},
      {"example.com:0", "超出范围"},
      {"example.com:65536", "超出范围"},
      {"example.com:99999999999999999999", "超出范围"},
      {":8080", "缺少主机名"},
      {"exa_mple.com", "不能用的字符"},
      {"例子.com", "中文或全角"},
      {"example.com：8080", "中文或全角"},
      {".example.com", "写法不对"},
      {"example..com", "写法不对"},
      {"a:b:c", "冒号太多"},
      {"[::1", "右方括号"},
      {"[::1]8080", ":端口"},
      {"[]:80", "缺少 IPv6"},
      {"[fe80::1%eth0]", "不能用的字符"},
  };
  for (const Case& c : cases) {
    const std::string problem = ChartHostProblem(c.value);
    EXPECT_NE(problem.find(c.said), std::string::npos) << c.value << " => " << problem;
  }
}

// One simulator is switched by Configure between fetches, and the same report object is reused, so
// each check reads only what the latest fetch wrote into it.
TEST(DrawSourceReport, EachWayASiteFailsIsToldApart) {
  ChartSiteServer site;
  ASSERT_TRUE(site.Running());
  ASSERT_TRUE(site.SetDraws("180101001 12345\n180101002 67890\n180101003 00000\n"));

  SourceReport report;
  EXPECT_EQ(FetchDrawsFromChartPage(site.Host(), nullptr, {}, &report).empty(), false);
  EXPECT_EQ(report.state, SourceState::Answered);
  // The count is the number of rows read, three for the three lines set above.
  EXPECT_EQ(report.draws, 3);
  EXPECT_EQ(FetchDrawsFromChartData(site.Host(), nullptr, &report).empty(), false);
  EXPECT_EQ(report.state, SourceState::Answered);
  EXPECT_EQ(report.draws, 3);

  ASSERT_TRUE(site.Configure("source1=down"));
  EXPECT_EQ(FetchDrawsFromChartPage(site.Host(), nullptr, {}, &report), "");
  EXPECT_EQ(report.state, SourceState::HttpError);
  // For a source configured down, the detail starts with the HTTP status the simulator answered,
  // 503.
  EXPECT_EQ(report.detail.rfind("503", 0), 0u) << report.detail;

  ASSERT_TRUE(site.Configure("source1=broken"));
  EXPECT_EQ(FetchDrawsFromChartPage(site.Host(), nullptr, {}, &report), "");
  EXPECT_EQ(report.state, SourceState::NotChartPage);

  // FreeLoopbackPort gives a port nothing listens on, so the connection is refused, while
  // report.host still records the host that was asked.
  const std::string refusing = "127.0.0.1:" + std::to_string(lq::testing::FreeLoopbackPort());
  EXPECT_EQ(FetchDrawsFromChartData(refusing, nullptr, &report), "");
  EXPECT_EQ(report.state, SourceState::Refused);
  EXPECT_EQ(report.host, refusing);

  // A trailing comment makes the host invalid before anything is sent. The detail quotes the
  // offending part, and the simulator's request log shows no request carrying it.
  EXPECT_EQ(FetchDrawsFromChartData(site.Host() + " # comment", nullptr, &report), "");
  EXPECT_EQ(report.state, SourceState::BadHost);
  EXPECT_NE(report.detail.find("# comment"), std::string::npos);
  const std::string asked = site.Requests();
  EXPECT_EQ(asked.find("comment"), std::string::npos);

  // An empty host has its own state, NotSet, apart from BadHost.
  EXPECT_EQ(FetchDrawsFromChartData("", nullptr, &report), "");
  EXPECT_EQ(report.state, SourceState::NotSet);
}

// Rows are read from an answer whatever its status, and the status is named beside the draws.
TEST(DrawSourceReport, DrawsComeFromAnAnswerOfAnyStatusAndTheStatusIsNamed) {
  ChartSiteServer site;
  ASSERT_TRUE(site.Running());
  ASSERT_TRUE(site.SetDraws("180101001 12345\n180101002 67890\n180101003 00000\n"));
  struct Case {
    int source;
    int status;
  };
  // Source 1 is the chart page and source 2 the chart data; each case gives one of them an unusual
  // status while it still serves the rows.
  for (const Case c : {Case{1, 500}, Case{1, 404}, Case{1, 203}, Case{2, 500}, Case{2, 410}}) {
    SCOPED_TRACE("source " + std::to_string(c.source) + " status " + std::to_string(c.status));
    ASSERT_TRUE(site.Configure("status" + std::to_string(c.source) + "=" + std::to_string(c.status)));
    SourceReport report;
    const std::string lines = c.source == 1 ? FetchDrawsFromChartPage(site.Host(), nullptr, {}, &report)
                                            : FetchDrawsFromChartData(site.Host(), nullptr, &report);
    // The status is set back to 200 before any check, so a later case aimed at the other source is
    // not affected by this one.
    ASSERT_TRUE(site.Configure("status" + std::to_string(c.source) + "=200"));
    EXPECT_EQ(lines, "180101003 00000\r\n180101002 67890\r\n180101001 12345\r\n");
    EXPECT_EQ(report.state, SourceState::Answered);
    EXPECT_EQ(report.draws, 3);
    // Only statuses outside 200–299 are named. 203 yields rows with no status in the detail, while
    // 500, 404 and 410 put the number and a space at the start of the detail.
    const bool named = c.status < 200 || c.status >= 300;
    EXPECT_EQ(report.detail.rfind(std::to_string(c.status) + " ", 0) == 0, named) << report.detail;
    const SourceReport none;
    // DescribeSources takes source 1's report first, then source 2's, then the time text shown in
    // the line.
    const std::string line =
        c.source == 1 ? DescribeSources(report, none, "12:00:00") : DescribeSources(none, report, "12:00:00");
    EXPECT_EQ(line.rfind("开奖网站已应答 3 期（12:00:00）", 0), 0u) << line;
    EXPECT_EQ(line.find("回答状态 " + std::to_string(c.status)) != std::string::npos, named) << line;
    // Rows arrived, so the sources need no attention even though the status was an error.
    EXPECT_FALSE(SourcesNeedAttention(report, none));
  }
  // An error status without rows stays the reason no draw came.
  ASSERT_TRUE(site.Configure("status1=500&source1=broken"));
  SourceReport report;
  EXPECT_EQ(FetchDrawsFromChartPage(site.Host(), nullptr, {}, &report), "");
  EXPECT_EQ(report.state, SourceState::HttpError);
  // With no rows, the 500 is what the description gives as the reason.
  EXPECT_NE(DescribeSources(report, SourceReport{}, "12:00:00").find("回答 500"), std::string::npos);
}

// The reports are built by hand with their fields in the order state, host, draws, detail.
TEST(DrawSourceReport, StatusTextsTellWhyNoDrawComes) {
  SourceReport none;
  EXPECT_NE(DescribeSources(none, none, "10:00:00").find("数据源设置"), std::string::npos);
  // Two unset sources need attention, and the text points the user to the source settings.
  EXPECT_TRUE(SourcesNeedAttention(none, none));

  SourceReport answered{SourceState::Answered, "a:1", 40, ""};
  SourceReport refused{SourceState::Refused, "127.0.0.1:9", 0, ""};
  SourceReport page{SourceState::NotChartPage, "b:2", 0, ""};
  EXPECT_EQ(DescribeSources(answered, none, "12:34:56"), "开奖网站已应答 40 期（12:34:56）");
  EXPECT_FALSE(SourcesNeedAttention(answered, none));
  const std::string mixed = DescribeSources(answered, refused, "12:34:56");
  EXPECT_NE(mixed.find("已应答 40 期"), std::string::npos);
  EXPECT_NE(mixed.find("网站2拒绝连接（127.0.0.1:9"), std::string::npos) << mixed;
  // When neither source answers, the text says no draw numbers came, with the time, and then gives
  // each site's reason.
  const std::string failed = DescribeSources(refused, page, "01:02:03");
  EXPECT_NE(failed.find("没有收到开奖号码（01:02:03）"), std::string::npos) << failed;
  EXPECT_NE(failed.find("网站1拒绝连接"), std::string::npos) << failed;
  EXPECT_NE(failed.find("网站2不是开奖走势网页"), std::string::npos) << failed;
  EXPECT_TRUE(SourcesNeedAttention(refused, page));
  // A BadHost report carries ChartHostProblem's message as its detail, and the description
  // includes it.
  SourceReport bad{SourceState::BadHost, "x y", 0, ChartHostProblem("x y")};
  EXPECT_NE(DescribeSources(bad, none, "01:02:03").find("写法有误"), std::string::npos);
}

}  // namespace
}  // namespace lq
