// HttpRequest against the chart-site simulator on 127.0.0.1.
#include "core/web/http_request.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "core/text/gbk.h"
#include "fixtures/chart_site/chart_site_server.h"

namespace lq {
namespace {

using lq::testing::ChartSiteServer;

// The charset pages and the thread test search the returned text for this UTF-8 string; finding it
// shows the body came back as UTF-8.
const std::string kChinese = "开奖号码：中了√ 挂了×";

// One simulator serves the whole suite: it is made before the first test and deleted after the
// last. Tests therefore share its request log and must clear or count it themselves.
class HttpRequestTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { site_ = new ChartSiteServer(); }
  static void TearDownTestSuite() {
    delete site_;
    site_ = nullptr;
  }
  // If the simulator did not start, each test fails here at once.
  void SetUp() override { ASSERT_TRUE(site_->Running()); }

  // Fetches with the given options, recording the status text.
  std::string Get(const std::string& target, HttpRequestOptions o = {}) {
    // Cleared first so the checks see only this call's status.
    status_.clear();
    // Every fetch through Get reports into status_, replacing any status_text pointer the caller
    // put in o.
    o.status_text = &status_;
    return HttpRequest(site_->Url(target), o);
  }

  static ChartSiteServer* site_;
  std::string status_;
};
ChartSiteServer* HttpRequestTest::site_ = nullptr;

// A port on 127.0.0.1 where nothing listens.
int ClosedPort() {
  // Binding to port 0 lets the system pick a free loopback port. getsockname reads that port back,
  // and closing the socket frees it, so a later connect there finds no listener.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

std::size_t Pos(const std::string& text, const std::string& what) { return text.find(what); }

// The echo page's lines as expected here end in a bare LF, not CRLF.
TEST_F(HttpRequestTest, UrlOnlySendsGetWithDefaultHeadersInOrder) {
  const std::string echo = Get("/test/echo");
  EXPECT_EQ(status_, "200 OK");
  EXPECT_EQ(echo.rfind("GET /test/echo HTTP/1.1\n", 0), 0u) << echo;
  const std::size_t ua =
      Pos(echo, "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\n");
  const std::size_t accept = Pos(echo, "Accept: text/html, application/xhtml+xml, */*\n");
  const std::size_t encoding = Pos(echo, "Accept-Encoding: gbk, GB2312\n");
  const std::size_t language = Pos(echo, "Accept-Language: zh-cn\n");
  const std::size_t cache = Pos(echo, "Cache-Control: no-cache\n");
  ASSERT_NE(ua, std::string::npos) << echo;
  ASSERT_NE(cache, std::string::npos) << echo;
  // Only the first and last lines are asserted present. A missing middle line becomes npos, which
  // fails the comparison with the line after it.
  EXPECT_LT(ua, accept);
  EXPECT_LT(accept, encoding);
  EXPECT_LT(encoding, language);
  EXPECT_LT(language, cache);
  // A GET with no body, cookies or credentials carries none of these headers.
  EXPECT_EQ(Pos(echo, "Content-Type"), std::string::npos);
  EXPECT_EQ(Pos(echo, "Cookie"), std::string::npos);
  EXPECT_EQ(Pos(echo, "Authorization"), std::string::npos);
  EXPECT_EQ(Pos(echo, "Expect"), std::string::npos);
}

// The log is cleared first so the search sees only this call; the fragment reaches the server
// inside the request line.
TEST_F(HttpRequestTest, QueryAndFragmentArePartOfTheTarget) {
  site_->ClearRequests();
  Get("/test/echo?lotId=255401&r=0.84#roll_302");
  EXPECT_EQ(status_, "200 OK");
  EXPECT_NE(site_->Requests().find("GET /test/echo?lotId=255401&r=0.84#roll_302\n"), std::string::npos);
}

// The extras come before the defaults, and the lower-case user-agent keeps the default one out, so
// no MSIE appears anywhere.
TEST_F(HttpRequestTest, ExtraHeadersComeFirstAndSuppressDefaults) {
  HttpRequestOptions o;
  o.extra_headers = "X-First: 1\r\nuser-agent: mine";
  const std::string echo = Get("/test/echo", o);
  EXPECT_LT(Pos(echo, "X-First: 1\n"), Pos(echo, "Accept: "));
  EXPECT_NE(Pos(echo, "user-agent: mine\n"), std::string::npos) << echo;
  EXPECT_EQ(Pos(echo, "MSIE"), std::string::npos);
}

TEST_F(HttpRequestTest, PostSendsBodyAndDefaultContentType) {
  HttpRequestOptions o;
  o.method = kHttpPost;
  o.body = "a=1&b=2";
  std::string echo = Get("/test/echo", o);
  EXPECT_EQ(echo.rfind("POST /test/echo HTTP/1.1\n", 0), 0u);
  EXPECT_NE(Pos(echo, "Content-Type: application/x-www-form-urlencoded\n"), std::string::npos);
  EXPECT_NE(Pos(echo, "Content-Length: 7\n"), std::string::npos);
  // The body ends the echo, so the echo's last seven bytes must be the body.
  EXPECT_EQ(echo.substr(echo.size() - 7), "a=1&b=2");
  // a lower-case content-type does not suppress the default (exact-case search); the later
  // line of the same name replaces the earlier one
  o.extra_headers = "content-type: text/plain";
  echo = Get("/test/echo", o);
  EXPECT_NE(Pos(echo, "Content-Type: application/x-www-form-urlencoded\n"), std::string::npos);
  EXPECT_EQ(Pos(echo, "text/plain"), std::string::npos);
  // a large body goes at once
  o.extra_headers.clear();
  // The echo's last 100000 bytes must equal the body, so none of it was lost or cut off.
  o.body = std::string(100000, 'z');
  echo = Get("/test/echo", o);
  EXPECT_EQ(status_, "200 OK");
  EXPECT_EQ(echo.substr(echo.size() - 100000), o.body);
}

TEST_F(HttpRequestTest, MethodTable) {
  // Method numbers outside the table, 42 and -3, go out as GET.
  const std::pair<int, const char*> cases[] = {{kHttpPut, "PUT"},
                                               {kHttpOptions, "OPTIONS"},
                                               {kHttpDelete, "DELETE"},
                                               {kHttpTrace, "TRACE"},
                                               {kHttpGet, "GET"},
                                               {42, "GET"},
                                               {-3, "GET"}};
  for (const auto& [method, verb] : cases) {
    HttpRequestOptions o;
    o.method = method;
    const std::string echo = Get("/test/echo?m", o);
    EXPECT_EQ(echo.rfind(std::string(verb) + " /test/echo?m HTTP/1.1\n", 0), 0u) << verb << ": " << echo;
  }
  // A HEAD answer has no body, so the returned text is empty while the status is still set.
  HttpRequestOptions head;
  head.method = kHttpHead;
  std::string headers;
  head.response_headers = &headers;
  EXPECT_EQ(Get("/test/echo", head), "");
  EXPECT_EQ(status_, "200 OK");
  EXPECT_NE(site_->Requests().find("HEAD /test/echo\n"), std::string::npos);
  // a PUT with a body sends no content type of its own
  HttpRequestOptions put;
  put.method = kHttpPut;
  put.body = "payload";
  const std::string echo = Get("/test/echo", put);
  EXPECT_EQ(Pos(echo, "Content-Type"), std::string::npos) << echo;
  EXPECT_EQ(echo.substr(echo.size() - 7), "payload");
}

// Authorization is sent only when both the name and the password are set; clearing the password
// drops the header.
TEST_F(HttpRequestTest, ServerCredentialsOnlyWhenBothGiven) {
  HttpRequestOptions o;
  o.user_name = "user";
  o.user_password = "secret";
  EXPECT_NE(Pos(Get("/test/echo", o), "Authorization: Basic dXNlcjpzZWNyZXQ=\n"), std::string::npos);
  o.user_password.clear();
  EXPECT_EQ(Pos(Get("/test/echo", o), "Authorization"), std::string::npos);
}

// With a proxy set, the request goes to the simulator, whose answer begins with PROXY GET and the
// full absolute URL. Host still names the URL's host, and Proxy-Authorization needs both proxy
// fields.
TEST_F(HttpRequestTest, ProxyGetsTheWholeAddressAndItsCredentials) {
  HttpRequestOptions o;
  o.proxy = site_->Host();
  o.proxy_user_name = "pu";
  o.proxy_password = "pp";
  const std::string answer = HttpRequest("http://chart.example/gaopin_cqssc/5xjbzs/?x=1", o);
  EXPECT_EQ(answer.rfind("PROXY GET http://chart.example/gaopin_cqssc/5xjbzs/?x=1", 0), 0u) << answer;
  EXPECT_NE(Pos(answer, "Proxy-Authorization: Basic cHU6cHA=\n"), std::string::npos) << answer;
  EXPECT_NE(Pos(answer, "Host: chart.example\n"), std::string::npos) << answer;
  o.proxy_password.clear();
  EXPECT_EQ(Pos(HttpRequest("http://chart.example/", o), "Proxy-Authorization"), std::string::npos);
}

// A 4 s wait against a 1 s time-out gives the empty text and kHttpNoResponse.
TEST_F(HttpRequestTest, TimeOuts) {
  HttpRequestOptions o;
  o.timeout_seconds = 1;
  EXPECT_EQ(Get("/test/slow?seconds=4", o), "");
  EXPECT_EQ(status_, kHttpNoResponse);
  // below 1 means 30 s, not "no time at all"
  for (int seconds : {0, -5}) {
    o.timeout_seconds = seconds;
    // A 1.5 s wait passes because zero and negative values both mean 30 s.
    EXPECT_EQ(Get("/test/slow?seconds=1.5", o), "slow answer") << seconds;
    EXPECT_EQ(status_, "200 OK");
  }
  // a body that stops arriving: the bytes read so far, and the status line as status
  o.timeout_seconds = 1;
  std::string bytes;
  o.response_bytes = &bytes;
  // Here the headers arrive in time but the body stalls after 100 bytes. Those bytes come back as
  // both the text and the raw bytes, and the status is the real status line.
  EXPECT_EQ(Get("/test/slow-body?seconds=4", o), std::string(100, 'a'));
  EXPECT_EQ(status_, "200 OK");
  EXPECT_EQ(bytes.size(), 100u);
}

// When the redirect is followed, the result is the echo of the second request, with %3F decoded to
// '?', and location is left empty.
TEST_F(HttpRequestTest, Redirects) {
  std::string location;
  HttpRequestOptions o;
  o.redirect_location = &location;
  EXPECT_EQ(Get("/test/redirect?to=/test/echo%3Fafter", o).rfind("GET /test/echo?after HTTP/1.1", 0), 0u);
  EXPECT_EQ(status_, "200 OK");
  EXPECT_EQ(location, "");

  // With no_redirect set, the 302 answer itself comes back: its body, its status and its Location
  // value.
  o.no_redirect = true;
  EXPECT_EQ(Get("/test/redirect?to=/test/echo", o), "moved");
  EXPECT_EQ(status_, "302 Found");
  EXPECT_EQ(location, "/test/echo");

  // an absolute Location and a 303 after a POST (which becomes a GET)
  HttpRequestOptions post;
  post.method = kHttpPost;
  post.body = "x=1";
  const std::string to = site_->Url("/test/echo");
  // The Location here is the simulator's own absolute URL, and after a POST the 303 hop goes out
  // as a GET.
  EXPECT_EQ(Get("/test/redirect?code=303&to=" + to, post).rfind("GET /test/echo HTTP/1.1", 0), 0u);
  // a 307 keeps the method and the body
  const std::string kept = Get("/test/redirect?code=307&to=/test/echo", post);
  EXPECT_EQ(kept.rfind("POST /test/echo HTTP/1.1", 0), 0u) << kept;
  EXPECT_EQ(kept.substr(kept.size() - 3), "x=1");

  // A chain that keeps redirecting ends with the empty text and kHttpNoResponse.
  EXPECT_EQ(Get("/test/redirect-loop"), "");
  EXPECT_EQ(status_, kHttpNoResponse);
}

// A redirect, then an answer whose first header line is folded: no earlier answer's headers
// are reached (each hop starts afresh), and the answer is refused as a whole.
TEST_F(HttpRequestTest, FoldedFirstHeaderAfterARedirectIsRefused) {
  // The twenty repeats check that every call gives the same refusal, not only the first.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(Get("/test/folded"), "");
    EXPECT_EQ(status_, kHttpNoResponse);
  }
  // Fetched directly, without the redirect, the folded answer is refused too.
  EXPECT_EQ(Get("/test/folded-answer"), "");
  EXPECT_EQ(status_, kHttpNoResponse);
}

// Odd header blocks, alone and at the end of a redirect chain: each is refused or read whole,
// and the request after them is sound.
TEST_F(HttpRequestTest, OddHeaderLinesAreRefusedOrReadSafely) {
  // Each answer is stored under its name with PutPage, then fetched directly and as the end of a
  // redirect. A fold (a line starting with a blank or tab) refuses the answer only as the first
  // header line. Later folds, a lone ':' line and bare LF endings are accepted, while a line
  // without a colon refuses the answer.
  struct Case {
    const char* name;
    const char* answer;
    const char* body;  // nullptr: refused
  } cases[] = {
      {"fold-first", "HTTP/1.1 200 OK\r\n :\r\nContent-Length: 2\r\n\r\nok", nullptr},
      {"fold-tab-first", "HTTP/1.1 200 OK\r\n\tx\r\nContent-Length: 2\r\n\r\nok", nullptr},
      {"fold-later", "HTTP/1.1 200 OK\r\nX-A: 1\r\n 2\r\n\t3\r\nContent-Length: 2\r\n\r\nok", "ok"},
      {"fold-only-blank", "HTTP/1.1 200 OK\r\nX-A: 1\r\n \r\nContent-Length: 2\r\n\r\nok", "ok"},
      {"no-colon", "HTTP/1.1 200 OK\r\nnonsense\r\nContent-Length: 2\r\n\r\nok", nullptr},
      {"colon-first", "HTTP/1.1 200 OK\r\n:\r\nContent-Length: 2\r\n\r\nok", "ok"},
      {"bare-lf", "HTTP/1.1 200 OK\nX-A: 1\n\nok", "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(site_->PutPage(c.name, c.answer));
    for (const std::string& target :
         {"/test/raw/" + std::string(c.name), "/test/redirect?to=/test/raw/" + std::string(c.name)}) {
      const std::string text = Get(target);
      if (c.body) {
        EXPECT_EQ(text, c.body) << target;
        EXPECT_EQ(status_, "200 OK") << target;
      } else {
        EXPECT_EQ(text, "") << target;
        EXPECT_EQ(status_, kHttpNoResponse) << target;
      }
      // After each case an ordinary echo request must still work.
      EXPECT_EQ(Get("/test/echo").rfind("GET /test/echo HTTP/1.1", 0), 0u);
    }
  }
}

// received_cookies gets each cookie's name=value. response_headers gets the raw block with CRLF
// endings and names spelled Set-Cookie, ending with the blank line.
TEST_F(HttpRequestTest, ReceivedCookiesAndMerging) {
  std::string received;
  std::string headers;
  HttpRequestOptions o;
  o.received_cookies = &received;
  o.response_headers = &headers;
  EXPECT_EQ(Get("/test/cookies", o), "cookies");
  EXPECT_EQ(received, "sid=abc123; old=deleted");
  EXPECT_EQ(headers.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  EXPECT_NE(headers.find("\r\nSet-Cookie: old=deleted;"), std::string::npos) << headers;
  EXPECT_EQ(headers.find("set-cookie"), std::string::npos);
  EXPECT_EQ(headers.substr(headers.size() - 4), "\r\n\r\n");

  // With merging on, the site's old=deleted removes old from the caller's list, keep stays with
  // the blanks around '=' dropped, and sid is placed first. received_cookies then holds the same
  // merged list.
  std::string cookies = "old=1; keep = 2";
  o.cookies = &cookies;
  Get("/test/cookies", o);
  EXPECT_EQ(cookies, "sid=abc123; keep=2");
  EXPECT_EQ(received, "sid=abc123; keep=2");

  cookies = "old=1";
  // With merging off, the caller's list is left as it was and received_cookies holds only the
  // site's own cookies.
  o.merge_cookies = false;
  Get("/test/cookies", o);
  EXPECT_EQ(cookies, "old=1");
  EXPECT_EQ(received, "sid=abc123; old=deleted");
}

// The redirect sets hop=1; with a cookies string, the follow-up request sends both the given
// cookie and the received one.
TEST_F(HttpRequestTest, CookieHeaderAndAutomaticCookiesOnRedirect) {
  std::string cookies = "a=1";
  HttpRequestOptions o;
  o.cookies = &cookies;
  std::string echo = Get("/test/cookie-redirect", o);
  EXPECT_NE(Pos(echo, "Cookie: a=1"), std::string::npos) << echo;
  EXPECT_NE(Pos(echo, "hop=1"), std::string::npos) << echo;  // set by the redirect, sent on
  // without the cookies argument automatic cookie handling is off
  echo = Get("/test/cookie-redirect");
  EXPECT_EQ(Pos(echo, "hop=1"), std::string::npos) << echo;
  EXPECT_EQ(Pos(echo, "Cookie"), std::string::npos) << echo;
}

// Every charset page must come back as valid UTF-8 with non-empty raw bytes. The expected text is
// readable for utf8, gbk, gb2312 and none, but not for late.
TEST_F(HttpRequestTest, CharacterSets) {
  struct Case {
    const char* kind;
    bool readable;
  };
  const Case cases[] = {{"utf8", true}, {"gbk", true}, {"gb2312", true}, {"none", true}, {"late", false}};
  for (const Case& c : cases) {
    std::string bytes;
    HttpRequestOptions o;
    o.response_bytes = &bytes;
    const std::string text = Get(std::string("/test/charset/") + c.kind, o);
    EXPECT_EQ(status_, "200 OK");
    EXPECT_TRUE(IsValidUtf8(text)) << c.kind;
    EXPECT_EQ(text.find(kChinese) != std::string::npos, c.readable) << c.kind << ": " << text;
    EXPECT_FALSE(bytes.empty());
  }
  // a declared set that cannot be converted: the empty text
  EXPECT_EQ(Get("/test/charset/bogus"), "");
  EXPECT_EQ(status_, "200 OK");
}

// The text stops at the first zero byte, while response_bytes keeps all twelve bytes, the zero
// included.
TEST_F(HttpRequestTest, BodyCutAtZeroByteButBytesKept) {
  std::string bytes;
  HttpRequestOptions o;
  o.response_bytes = &bytes;
  EXPECT_EQ(Get("/test/zero", o), "before");
  EXPECT_EQ(bytes, std::string("before\0after", 12));
}

// The server closes after 100 bytes: the text is those 100 characters, "<p>" plus 97 'x', and the
// raw bytes have the same size.
TEST_F(HttpRequestTest, ServerClosingMidBodyKeepsWhatCame) {
  std::string bytes;
  HttpRequestOptions o;
  o.response_bytes = &bytes;
  const std::string text = Get("/test/truncated", o);
  EXPECT_EQ(text, "<p>" + std::string(97, 'x'));
  EXPECT_EQ(bytes.size(), 100u);
  EXPECT_EQ(status_, "200 OK");  // the status line replaces the read failure
}

// A site that closes without answering gives kHttpNoResponse, while a port with no listener gives
// kHttpSendFailed.
TEST_F(HttpRequestTest, NoAnswerAndNoServer) {
  EXPECT_EQ(Get("/test/close"), "");
  EXPECT_EQ(status_, kHttpNoResponse);
  std::string status;
  HttpRequestOptions o;
  o.status_text = &status;
  EXPECT_EQ(HttpRequest("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", o), "");
  EXPECT_EQ(status, kHttpSendFailed);
  // https is never downgraded: a plain-HTTP server fails the TLS handshake
  EXPECT_EQ(HttpRequest("https://" + site_->Host() + "/test/echo", o), "");
  EXPECT_EQ(status, kHttpSendFailed);
}

// Each of these URLs fails to split and reports kHttpBadUrl. One bad extra header line fails the
// call with kHttpHeadersFailed.
TEST_F(HttpRequestTest, BadAddressesAndHeaders) {
  std::string status;
  HttpRequestOptions o;
  o.status_text = &status;
  for (const char* url : {"", "chart.example/x", "ftp://127.0.0.1/", "http://:80/", "http://h:99999/"}) {
    // The status is cleared so each URL must set kHttpBadUrl on its own.
    status.clear();
    EXPECT_EQ(HttpRequest(url, o), "") << url;
    EXPECT_EQ(status, kHttpBadUrl) << url;
  }
  o.extra_headers = "X-Good: 1\r\nnot a header";
  EXPECT_EQ(HttpRequest(site_->Url("/test/echo"), o), "");
  EXPECT_EQ(status, kHttpHeadersFailed);
}

// A status other than 200 still returns the body, and status_text holds the whole status line
// after the version.
TEST_F(HttpRequestTest, StatusOtherThanOkStillReturnsTheBody) {
  EXPECT_EQ(Get("/test/status?code=404"), "status page");
  EXPECT_EQ(status_, "404 Not Found");
  EXPECT_EQ(Get("/test/status?code=500"), "status page");
  EXPECT_EQ(status_, "500 Internal Server Error");
}

// Ten megabytes fit the default limits, and the converted text keeps the full size of the raw
// bytes.
TEST_F(HttpRequestTest, TenMegabyteBody) {
  std::string bytes;
  HttpRequestOptions o;
  o.response_bytes = &bytes;
  const std::string text = Get("/test/big?mb=10", o);
  EXPECT_EQ(bytes.size(), 10u * 1024 * 1024);
  EXPECT_EQ(text.size(), bytes.size());
  EXPECT_EQ(text.substr(0, 10), "0123456789");
}

TEST_F(HttpRequestTest, CallersOnSeveralThreadsAtOnce) {
  // the version check and the draw update may request at the same time
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  const std::string url = site_->Url("/test/charset/gbk");
  // Four threads make five requests each, each with its own options and status; all 20 must return
  // the text with 200 OK.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int k = 0; k < 5; ++k) {
        std::string status;
        HttpRequestOptions o;
        o.status_text = &status;
        if (HttpRequest(url, o).find(kChinese) != std::string::npos && status == "200 OK") ++good;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(good.load(), 20);
}

// ---- cancel token, whole-request deadline and size cap ----

// Counts the site's requests whose line holds `target`.
int RequestsFor(ChartSiteServer& site, const std::string& target) {
  const std::string seen = site.Requests();
  int n = 0;
  // Each search starts one past the last hit, so overlapping matches are counted too.
  for (std::size_t at = seen.find(target); at != std::string::npos; at = seen.find(target, at + 1)) ++n;
  return n;
}

TEST_F(HttpRequestTest, DeadlineEndsSilentAndDrippingSites) {
  // The per-phase time-out never fires: the drip resets it every second, and it is 30 s.
  struct Case {
    const char* target;
    const char* status;
  } cases[] = {
      {"/test/silent", kHttpNoResponse},
      {"/test/drip?phase=headers&interval=0.2", kHttpNoResponse},
      {"/test/drip?phase=body&interval=0.2", kHttpReadFailed},
  };
  for (const Case& c : cases) {
    HttpRequestOptions o;
    HttpStop stop = HttpStop::None;
    // bytes starts as "untouched" so that any write, even an empty one, would be seen.
    std::string bytes = "untouched";
    o.deadline_ms = 1500;
    o.stopped_by = &stop;
    o.response_bytes = &bytes;
    EXPECT_EQ(Get(c.target, o), "") << c.target;
    EXPECT_EQ(stop, HttpStop::Deadline) << c.target;
    EXPECT_EQ(status_, c.status) << c.target;
    EXPECT_EQ(bytes, "untouched") << c.target;  // a cut answer gives nothing at all
  }
}

TEST_F(HttpRequestTest, DeadlineCoversTheWholeRedirectChain) {
  // each hop answers at once; only the chain as a whole is slow
  HttpRequestOptions o;
  HttpStop stop = HttpStop::None;
  o.deadline_ms = 1500;
  o.stopped_by = &stop;
  // The redirect answers at once but the silent target never does, so the 1500 ms run out on the
  // second hop.
  EXPECT_EQ(Get("/test/redirect?to=/test/silent", o), "");
  EXPECT_EQ(stop, HttpStop::Deadline);
  EXPECT_EQ(status_, kHttpNoResponse);
  // within its deadline a request is untouched by it
  o.deadline_ms = 60'000;
  EXPECT_EQ(Get("/test/redirect?to=/test/zero", o), "before");
  EXPECT_EQ(stop, HttpStop::None);
  EXPECT_EQ(status_, "200 OK");
}

TEST_F(HttpRequestTest, SizeCapEndsHugeAndEndlessAnswers) {
  // Each target is bigger than the 1 MiB cap (200 MB, endless and 2 MB), and each must end with
  // SizeCap, kHttpReadFailed and no bytes written.
  for (const char* target : {"/test/huge?mb=200", "/test/endless", "/test/big?mb=2"}) {
    HttpRequestOptions o;
    HttpStop stop = HttpStop::None;
    std::string bytes = "untouched";
    o.max_response_bytes = 1u << 20;
    o.stopped_by = &stop;
    o.response_bytes = &bytes;
    EXPECT_EQ(Get(target, o), "") << target;
    EXPECT_EQ(stop, HttpStop::SizeCap) << target;
    EXPECT_EQ(status_, kHttpReadFailed) << target;
    EXPECT_EQ(bytes, "untouched") << target;
  }
  // an answer of exactly the cap passes
  HttpRequestOptions o;
  std::string bytes;
  o.max_response_bytes = 1u << 20;
  o.response_bytes = &bytes;
  // 1u << 20 is 1048576 bytes, exactly the cap: reaching the cap is allowed, only going past it
  // stops the request.
  Get("/test/big?mb=1", o);
  EXPECT_EQ(status_, "200 OK");
  EXPECT_EQ(bytes.size(), 1u << 20);
}

// The cap holds over a whole redirect chain: an answer that fits alone is refused at the end
// of a chain whose earlier answers already took most of the cap.
TEST_F(HttpRequestTest, SizeCapCoversTheWholeRedirectChain) {
  // Percent-encodes ?, =, & and % so each nested target stays the value of one to= parameter. '%'
  // is encoded too, so inner levels are escaped again at every wrap: '?' becomes %3F, then %253F.
  const auto escaped = [](const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c == '?' || c == '=' || c == '&' || c == '%') {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
        out += hex;
      } else {
        out += c;
      }
    }
    return out;
  };
  std::string chain = "/test/big?mb=0.001";  // 1048 bytes
  // Five wraps give five redirects before the 1048-byte page.
  for (int i = 0; i < 5; ++i) chain = "/test/redirect?to=" + escaped(chain);
  HttpRequestOptions o;
  HttpStop stop = HttpStop::None;
  // A cap of 1500 fits one page alone but not the whole chain, so the chain ends with SizeCap; a
  // cap of 8000 leaves room for all of it.
  o.max_response_bytes = 1500;
  o.stopped_by = &stop;
  EXPECT_EQ(Get("/test/big?mb=0.001", o).size(), 1048u);
  EXPECT_EQ(stop, HttpStop::None);
  EXPECT_EQ(Get(chain, o), "");
  EXPECT_EQ(stop, HttpStop::SizeCap);
  o.max_response_bytes = 8000;
  EXPECT_EQ(Get(chain, o).size(), 1048u);
  EXPECT_EQ(stop, HttpStop::None);
}

TEST_F(HttpRequestTest, CancelEndsAWaitingRequestAndStopsOneNotStarted) {
  site_->ClearRequests();
  CancelToken cancel;
  HttpStop stop = HttpStop::None;
  std::string status;
  // The request runs on its own thread because it blocks until the token is cancelled.
  std::thread request([&] {
    HttpRequestOptions o;
    o.cancel = &cancel;
    o.deadline_ms = 0;  // no deadline: only the token can end it before the 30 s time-out
    o.stopped_by = &stop;
    o.status_text = &status;
    HttpRequest(site_->Url("/test/silent?cancel-me"), o);
  });
  // cancel once the site holds the request
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Polls the log every 5 ms for up to 20 s, so Cancel is called only once the site holds the
  // request.
  while (RequestsFor(*site_, "cancel-me") == 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(RequestsFor(*site_, "cancel-me"), 1);
  cancel.Cancel();
  request.join();
  EXPECT_EQ(stop, HttpStop::Cancelled);
  EXPECT_EQ(status, kHttpNoResponse);

  // a token cancelled before the call: no request reaches the site
  HttpRequestOptions o;
  o.cancel = &cancel;
  o.stopped_by = &stop;
  // The token is still cancelled from above, so the call fails with kHttpSendFailed and the log
  // shows nothing was sent.
  EXPECT_EQ(Get("/test/echo?never-sent", o), "");
  EXPECT_EQ(stop, HttpStop::Cancelled);
  EXPECT_EQ(status_, kHttpSendFailed);
  EXPECT_EQ(RequestsFor(*site_, "never-sent"), 0);
}

// New options start with kDefaultHttpLimits, and SetLimits copies both fields of a preset at once.
TEST_F(HttpRequestTest, CallersLimitsAreSetTogether) {
  HttpRequestOptions o;
  EXPECT_EQ(o.deadline_ms, kDefaultHttpLimits.deadline_ms);
  EXPECT_EQ(o.max_response_bytes, kDefaultHttpLimits.max_response_bytes);
  o.SetLimits(kVersionTextHttpLimits);
  EXPECT_EQ(o.deadline_ms, kVersionTextHttpLimits.deadline_ms);
  EXPECT_EQ(o.max_response_bytes, kVersionTextHttpLimits.max_response_bytes);
  // every caller's limits are finite and leave room for its answer
  for (const HttpLimits& l : {kChartPageHttpLimits, kVersionTextHttpLimits, kSignatureHttpLimits}) {
    EXPECT_GT(l.deadline_ms, 0);
    EXPECT_GE(l.max_response_bytes, 4096u);
  }
  EXPECT_LT(kChartPageHttpLimits.deadline_ms, 15'000);  // a fetch ends within an update interval
}

}  // namespace
}  // namespace lq
