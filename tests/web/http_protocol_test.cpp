/*
 * Checks the HTTP layer's string helpers without opening any socket, by feeding literal inputs and
 * comparing exact results. CrackUrl splits a URL into host, port, target and scheme, and Origin
 * turns those parts back into an origin string. RequestHeaderBlock and HeaderLines build and check
 * outgoing header text, and ReadResponseHeaders reads a raw answer block into status, cookies and
 * redirect location. The expected strings fix the header order, spelling and line endings that the
 * request code must produce.
 */
#include "core/web/http_protocol.h"

#include <gtest/gtest.h>

#include "core/web/http_request.h"

namespace lq::http_protocol {
namespace {

TEST(CrackUrl, Parts) {
  // Each case gives a URL and the UrlParts fields CrackUrl must fill; every one of them must be
  // accepted.
  struct Case {
    const char* url;
    const char* host;
    int port;
    const char* target;
    bool secure;
  };
  const Case cases[] = {
      {"http://example.com", "example.com", 80, "/", false},
      {"http://example.com/a/b.html", "example.com", 80, "/a/b.html", false},
      {"HTTPS://example.com:8443/x", "example.com", 8443, "/x", true},
      {"http://h:8080/zst/getchartdata?lotId=1&r=0.5#roll_302", "h", 8080,
       "/zst/getchartdata?lotId=1&r=0.5#roll_302", false},
      {"http://h?q=1", "h", 80, "/?q=1", false},
      {"http://h#top", "h", 80, "/#top", false},
      {"http://user:pw@h:81/p", "h", 81, "/p", false},
      {"http://[::1]:9000/p", "[::1]", 9000, "/p", false},
      {"http://h/a b", "h", 80, "/a%20b", false},
      {"http://h/中", "h", 80, "/%E4%B8%AD", false},
      {"http://h:/p", "h", 80, "/p", false},
  };
  for (const Case& c : cases) {
    UrlParts p;
    ASSERT_TRUE(CrackUrl(c.url, &p)) << c.url;
    EXPECT_EQ(p.host, c.host) << c.url;
    EXPECT_EQ(p.port, c.port) << c.url;
    EXPECT_EQ(p.target, c.target) << c.url;
    EXPECT_EQ(p.secure, c.secure) << c.url;
  }
  // These are refused: a missing or unsupported scheme, no host, port 0 or above 65535, a port
  // containing a letter, an unclosed IPv6 bracket and a blank inside the host.
  for (const char* bad : {"", "example.com/x", "ftp://h/x", "file:///etc/passwd", "http://", "http:///x",
                          "http://h:0/", "http://h:65536/", "http://h:8o/", "http://[::1/", "http://a b/"}) {
    UrlParts p;
    EXPECT_FALSE(CrackUrl(bad, &p)) << bad;
  }
}

// Origin drops the port only when it is the scheme's default: 80 on http is left out, while 444 on
// https is kept.
TEST(CrackUrl, Origin) {
  UrlParts p;
  ASSERT_TRUE(CrackUrl("http://h:80/x", &p));
  EXPECT_EQ(Origin(p), "http://h");
  ASSERT_TRUE(CrackUrl("https://h:444/x", &p));
  EXPECT_EQ(Origin(p), "https://h:444");
}

constexpr const char* kUserAgent =
    "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n";

// The defaults come in a fixed order. Only POST adds Content-Type, placed before Cache-Control.
// The cookie list goes last as one Cookie line, and extra headers go before every default with
// CRLF appended.
TEST(RequestHeaderBlock, DefaultsInOrder) {
  const std::string defaults = std::string(kUserAgent) +
                               "Accept: text/html, application/xhtml+xml, */*\r\n"
                               "Accept-Encoding: gbk, GB2312\r\n"
                               "Accept-Language: zh-cn\r\n"
                               "Cache-Control: no-cache\r\n";
  EXPECT_EQ(RequestHeaderBlock("", kHttpGet, ""), defaults);
  const std::string post = std::string(kUserAgent) +
                           "Accept: text/html, application/xhtml+xml, */*\r\n"
                           "Accept-Encoding: gbk, GB2312\r\n"
                           "Accept-Language: zh-cn\r\n"
                           "Content-Type: application/x-www-form-urlencoded\r\n"
                           "Cache-Control: no-cache\r\n";
  EXPECT_EQ(RequestHeaderBlock("", kHttpPost, ""), post);
  EXPECT_EQ(RequestHeaderBlock("", kHttpGet, "a=1; b=2"), defaults + "Cookie: a=1; b=2\r\n");
  EXPECT_EQ(RequestHeaderBlock("X-A: 1", kHttpGet, ""), "X-A: 1\r\n" + defaults);
}

// A default is left out when its name followed by ": " already occurs in the extras. Whether the
// search ignores case depends on the header, as the cases below show.
TEST(RequestHeaderBlock, SearchRules) {
  // any case: a lower-case user-agent suppresses the default one
  const std::string ua = RequestHeaderBlock("user-agent: mine", kHttpGet, "");
  EXPECT_EQ(ua.find("User-Agent: Mozilla"), std::string::npos);
  EXPECT_EQ(ua.find("user-agent: mine\r\n"), 0u);
  // exact case: a lower-case content-type does not suppress the default one for POST
  const std::string ct = RequestHeaderBlock("content-type: text/plain", kHttpPost, "");
  EXPECT_NE(ct.find("Content-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
  // the searched names end in ": ", so "Accept:x" without the blank does not count
  const std::string accept = RequestHeaderBlock("Accept:x", kHttpGet, "");
  EXPECT_NE(accept.find("Accept: text/html"), std::string::npos);
  // a cookie header among the extras suppresses the cookie list
  const std::string cookie = RequestHeaderBlock("Cookie: mine=1", kHttpGet, "a=1");
  EXPECT_EQ(cookie.find("a=1"), std::string::npos);
}

// Empty lines are skipped. A later line whose name matches an earlier one in any case takes that
// earlier line's slot, so index 0 ends up as "Content-Type: a/b" and X keeps index 1. One line
// without a colon, or with an empty name, makes the whole call fail.
TEST(HeaderLines, SameNameReplacedAndBadLinesRefused) {
  std::vector<std::string> lines;
  ASSERT_TRUE(HeaderLines("content-type: text/plain\r\nX: 1\r\n\r\nContent-Type: a/b\r\n", &lines));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Content-Type: a/b");
  EXPECT_EQ(lines[1], "X: 1");
  EXPECT_FALSE(HeaderLines("X: 1\r\nno colon here\r\n", &lines));
  EXPECT_FALSE(HeaderLines(": empty name\r\n", &lines));
}

// Zero and negative values alike map to 30000 ms; every value from 1 up is multiplied by 1000.
TEST(Timeouts, BelowOneMeansThirtySeconds) {
  const std::pair<int, long> cases[] = {{0, 30000}, {-5, 30000}, {1, 1000}, {10, 10000}, {30, 30000}};
  for (const auto& [seconds, ms] : cases) EXPECT_EQ(TimeoutMilliseconds(seconds), ms) << seconds;
}

// Indexes 0 to 7 map to the verbs in this order, and any index outside that range, above or below,
// falls back to GET.
TEST(Methods, VerbTable) {
  const char* verbs[] = {"GET", "POST", "HEAD", "PUT", "OPTIONS", "DELETE", "TRACE", "CONNECT"};
  for (int m = 0; m < 8; ++m) EXPECT_STREQ(MethodVerb(m), verbs[m]);
  EXPECT_STREQ(MethodVerb(8), "GET");
  EXPECT_STREQ(MethodVerb(-1), "GET");
}

// Set-Cookie lines are found whatever the case of the name. From each, the first name=value before
// ';' is taken and the results are joined with "; ". The headers text spells each name as
// "Set-Cookie", and of two Location lines the last one wins.
TEST(ReadResponseHeaders, StatusCookiesAndLocation) {
  const std::string block =
      "HTTP/1.1 302 Found\r\n"
      "set-cookie: sid=abc; Path=/\r\n"
      "SET-COOKIE: flag\r\n"
      "Set-Cookie: old=deleted; expires=Thu, 01-Jan-1970 00:00:01 GMT\r\n"
      "location: /first\r\n"
      "Location: /second\r\n"
      "\r\n";
  const ResponseHeaderInfo info = ReadResponseHeaders(block);
  EXPECT_EQ(info.status_text, "302 Found");
  EXPECT_EQ(info.received_cookies, "sid=abc; flag; old=deleted");
  EXPECT_EQ(info.redirect_location, "/second");
  EXPECT_NE(info.headers.find("Set-Cookie: sid=abc"), std::string::npos);
  EXPECT_NE(info.headers.find("Set-Cookie: flag"), std::string::npos);
  EXPECT_EQ(info.headers.find("set-cookie"), std::string::npos);

  // An answer holding only a status line leaves both cookies and location empty.
  const ResponseHeaderInfo plain = ReadResponseHeaders("HTTP/1.1 200 OK\r\n\r\n");
  EXPECT_EQ(plain.status_text, "200 OK");
  EXPECT_EQ(plain.received_cookies, "");
  EXPECT_EQ(plain.redirect_location, "");
}

}  // namespace
}  // namespace lq::http_protocol
