#pragma once
// The program's one routine for web requests (libcurl underneath).
//
//   std::string page = HttpRequest("http://host/path");           // GET, defaults
//   std::string status;
//   HttpRequestOptions o;  o.status_text = &status;
//   std::string text = HttpRequest(url, o);
//
// It sends one request (following redirects unless asked not to), reads the whole response and
// returns the body as UTF-8 text, converted from the character set the page declares in a meta
// tag, or from GBK when it declares none; cut at the first zero byte. On a failure before the
// body is read it returns "" and leaves a numbered failure text (700-713) in `status_text`;
// nothing is shown or logged. It blocks its caller's thread, so never call it on the GUI thread.
// https certificates are always verified. Each hop of a redirect chain is a transfer of its
// own; a header block with a line that is no header (no ":", or a continuation of nothing) is
// refused as no answer (712).
//
// Besides the time-out of every phase, each request has a whole-request deadline and a cap on
// the size of its answer, and may be given a cancel token: when any of the three ends it, the
// transfer stops at once (the token is looked at every 50 ms at the latest) and the result is
// "" with a failure text (711 before the request left, 712 before the answer's headers came,
// 713 after them); `stopped_by` tells which. Callers choose their limits from the table below.
#include <cstddef>
#include <string>

#include "core/jobs/cancel_token.h"

namespace lq {

enum HttpMethod : int {
  kHttpGet = 0,
  kHttpPost = 1,
  kHttpHead = 2,
  kHttpPut = 3,
  kHttpOptions = 4,
  kHttpDelete = 5,
  kHttpTrace = 6,
  kHttpConnect = 7,
};

// Why a request was ended before its answer was complete.
enum class HttpStop { None, Cancelled, Deadline, SizeCap };

// Why no answer came, as far as the network tells: the site's machine refused the connection
// (nothing listens on that port), its name is not known, it did not answer in time, or it
// closed or broke the connection; Other for what fits none of these.
enum class HttpFailure { None, Refused, HostNotFound, TimedOut, Closed, Other };

// A whole-request deadline and an answer-size cap.
struct HttpLimits {
  int deadline_ms;
  std::size_t max_response_bytes;
};
inline constexpr HttpLimits kDefaultHttpLimits{60'000, 32u << 20};
// The two chart sources: a page of thousands of rows is a few MB; an update must end well
// within its 15-second interval.
inline constexpr HttpLimits kChartPageHttpLimits{8'000, 8u << 20};
// The version text: a few bytes.
inline constexpr HttpLimits kVersionTextHttpLimits{10'000, 64u << 10};
// The signature of a downloaded update: a few hundred bytes.
inline constexpr HttpLimits kSignatureHttpLimits{15'000, 64u << 10};

// Optional arguments and out-values. An out-value is written only when its pointer is set.
struct HttpRequestOptions {
  int method = kHttpGet;  // HttpMethod; any other value sends GET
  std::string body;       // request body, sent as its bytes
  // Cookie list ("a=1; b=2") sent in a "Cookie: " header. Setting it also turns automatic
  // cookie handling on for the request's redirects; with merge_cookies it receives the merged
  // list on return.
  std::string* cookies = nullptr;
  std::string* received_cookies = nullptr;  // out: cookies the response sets, joined by "; "
  // Request header lines joined by "\r\n"; they come before the default headers and suppress
  // a default of the same name.
  std::string extra_headers;
  std::string* response_headers = nullptr;  // out: raw header block, status line first, CRLF lines
  bool no_redirect = false;                 // true: redirects are not followed
  std::string user_name;                    // basic authentication at the server (both needed)
  std::string user_password;
  std::string proxy;            // "host:port"; empty: no proxy
  std::string proxy_user_name;  // basic authentication at the proxy (both needed)
  std::string proxy_password;
  int timeout_seconds = 30;                  // every phase; values below 1 mean 30
  std::string* redirect_location = nullptr;  // out: "Location: " value of the final response
  std::string* status_text = nullptr;        // out: "200 OK", or a failure text below
  std::string* response_bytes = nullptr;     // out: the body exactly as received
  bool merge_cookies = true;                 // merge received cookies into *cookies

  // Ends the request soon after it is set.
  const CancelToken* cancel = nullptr;
  // The whole request, redirects and body included, ends after this long; 0 or less: never.
  int deadline_ms = kDefaultHttpLimits.deadline_ms;
  // The request ends when its answers, redirects included, grow beyond this; 0: no cap.
  std::size_t max_response_bytes = kDefaultHttpLimits.max_response_bytes;
  HttpStop* stopped_by = nullptr;  // out: why the request was ended early (None when it was not)
  HttpFailure* failure = nullptr;  // out: why no answer came (None when one did)

  void SetLimits(const HttpLimits& limits) {
    deadline_ms = limits.deadline_ms;
    max_response_bytes = limits.max_response_bytes;
  }
};

// Failure texts left in status_text, by the step of the transfer that failed.
inline constexpr const char* kHttpNoService = "700 当前系统不支持WinHttp服务!";  // libcurl unusable
inline constexpr const char* kHttpBadUrl = "701 解析URL地址失败!";  // not http(s), no host, bad port
inline constexpr const char* kHttpSessionFailed = "702 创建WinHttp会话失败!";     // no transfer handle
inline constexpr const char* kHttpConnectionFailed = "703 创建WinHttp连接失败!";  // address or proxy refused
inline constexpr const char* kHttpRequestFailed = "704 创建WinHttp请求失败!";     // method or target refused
inline constexpr const char* kHttpTimeoutFailed = "705 设置超时时间失败!";
inline constexpr const char* kHttpServerCredentialsFailed = "706 设置服务器凭证失败!";
inline constexpr const char* kHttpProxyCredentialsFailed = "707 设置代理凭证失败!";
inline constexpr const char* kHttpCookieOptionFailed = "708 禁止自动设置Cookies失败!";
inline constexpr const char* kHttpRedirectOptionFailed = "709 重定向设置失败!";
inline constexpr const char* kHttpHeadersFailed = "710 设置协议头失败!";  // also: a header line without ":"
// No connection (refused, name not found, TLS handshake or certificate refused, connect
// time-out) or the request could not be sent.
inline constexpr const char* kHttpSendFailed = "711 发送请求失败!";
// Sent, but no complete response header block came: closed, time-out, bad answer, or a
// redirect that could not be followed (loop of more than 10, bad Location, other scheme).
inline constexpr const char* kHttpNoResponse = "712 服务器未响应!";
// The body stopped part-way; the bytes read so far are kept and, as the headers were read,
// the status line then replaces this text.
inline constexpr const char* kHttpReadFailed = "713 读取数据失败!";

std::string HttpRequest(const std::string& url, const HttpRequestOptions& options = {});

}  // namespace lq
