#include "core/web/http_request.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/web/char_set.h"
#include "core/web/http_protocol.h"
#include "core/web/http_text.h"

namespace lq {

namespace {

using http_protocol::UrlParts;

constexpr int kMaxRedirects = 10;

struct EasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct ShareDeleter {
  void operator()(CURLSH* s) const { curl_share_cleanup(s); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;
using Share = std::unique_ptr<CURLSH, ShareDeleter>;

bool GlobalInit() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ok;
}

// What one transfer (one hop of a redirect chain) received.
struct Transfer {
  std::string header_block;       // lines of the latest response, CRLF ended
  bool headers_complete = false;  // the latest response's header block has ended
  long status_code = 0;
  bool connected = false;  // the request was about to be sent
  std::string body;
  // Idle time-out: the transfer ends when nothing moves for this long once connected.
  std::chrono::milliseconds idle_limit{30'000};
  std::chrono::steady_clock::time_point last_activity = std::chrono::steady_clock::now();
  curl_off_t last_sent = 0;
  // The limits of the whole request, shared by its hops.
  const CancelToken* cancel = nullptr;
  std::optional<std::chrono::steady_clock::time_point> deadline;
  std::size_t max_bytes = 0;      // 0: no cap, else over the whole chain
  std::size_t earlier_bytes = 0;  // header and body bytes of the chain's earlier hops
  HttpStop stop = HttpStop::None;
  // The latest response's header block has no header line yet (only its status line).
  bool before_first_header = false;
  // A header block the program will not read (a continuation line with nothing to continue).
  bool odd_headers = false;
};

// Whether the request must end now (cancelled or past its deadline); records why.
bool MustStop(Transfer* t) {
  if (t->stop != HttpStop::None) return true;
  if (t->cancel && t->cancel->IsCancelled()) {
    t->stop = HttpStop::Cancelled;
  } else if (t->deadline && std::chrono::steady_clock::now() >= *t->deadline) {
    t->stop = HttpStop::Deadline;
  }
  return t->stop != HttpStop::None;
}

bool OverCap(Transfer* t, std::size_t size) {
  if (t->max_bytes == 0 || t->earlier_bytes + size <= t->max_bytes) return false;
  t->stop = HttpStop::SizeCap;
  return true;
}

void Touch(Transfer* t) { t->last_activity = std::chrono::steady_clock::now(); }

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  Touch(t);
  std::string_view line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.substr(0, 5) == "HTTP/") {  // a new response (interim, proxy or final) starts
    t->header_block.clear();
    t->headers_complete = false;
    t->body.clear();
    t->before_first_header = true;
  } else if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
    // A continuation line belongs to the header before it; with none before it, the block is
    // not one the program reads.
    if (t->before_first_header) {
      t->odd_headers = true;
      return 0;
    }
  } else if (!line.empty() && line.find(':') == std::string_view::npos) {
    // Neither a header nor the block's end: refused whatever the engine's version would do.
    t->odd_headers = true;
    return 0;
  } else {
    t->before_first_header = false;
  }
  if (OverCap(t, t->header_block.size() + line.size())) return 0;  // endless headers
  if (line.empty()) {
    t->headers_complete = true;
  }
  t->header_block.append(line);
  t->header_block.append("\r\n");
  return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  Touch(t);
  if (OverCap(t, t->body.size() + size * count)) return 0;  // ends the transfer
  t->body.append(data, size * count);
  return size * count;
}

int OnPrerequest(void* user, char*, char*, int, int) {
  auto* t = static_cast<Transfer*>(user);
  t->connected = true;
  Touch(t);
  return CURL_PREREQFUNC_OK;
}

// Ends the transfer when it is cancelled or past its deadline, and when, once connected,
// nothing has been sent or received for the time-out.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) {
  auto* t = static_cast<Transfer*>(user);
  if (MustStop(t)) return 1;
  if (sent != t->last_sent) {
    t->last_sent = sent;
    Touch(t);
  }
  if (!t->connected) return 0;  // the connect time-out covers this phase
  return std::chrono::steady_clock::now() - t->last_activity > t->idle_limit ? 1 : 0;
}

struct MultiDeleter {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};

// Runs one hop. Unlike a plain blocking transfer, it wakes every 50 ms, so a cancel or the
// deadline ends a transfer that is waiting on a silent site at once.
CURLcode Perform(CURL* easy, Transfer* t) {
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!multi || curl_multi_add_handle(multi.get(), easy) != CURLM_OK) return CURLE_FAILED_INIT;
  CURLcode result = CURLE_OK;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    if (running == 0) {
      int left = 0;
      result = CURLE_RECV_ERROR;
      while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) result = msg->data.result;
      }
      break;
    }
    if (MustStop(t)) {
      result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    if (curl_multi_poll(multi.get(), nullptr, 0, 50, nullptr) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
  }
  curl_multi_remove_handle(multi.get(), easy);
  return result;
}

std::string UrlWithoutFragment(const std::string& target) { return target.substr(0, target.find('#')); }

// Sets the options of one hop in the order of the failure texts; returns the failure text of
// the step that failed, or nullptr.
const char* ConfigureHop(CURL* h, const UrlParts& url, int method, const std::string& body,
                         bool send_credentials, const HttpRequestOptions& o, const std::string& cookie_list,
                         CURLSH* cookie_share, HeaderList* headers, Transfer* transfer) {
  // Through a plain-HTTP proxy the request line carries the whole address (the fragment
  // stays behind); otherwise the target goes exactly as written, fragment included.
  const bool via_proxy = !o.proxy.empty() && !url.secure;
  const std::string address = http_protocol::Origin(url) + (via_proxy ? UrlWithoutFragment(url.target) : "/");
  bool ok = curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_URL, address.c_str()) == CURLE_OK &&
            // never the environment's proxy: only the one passed
            curl_easy_setopt(h, CURLOPT_PROXY, o.proxy.c_str()) == CURLE_OK;
  if (!ok) return kHttpConnectionFailed;

  const bool has_body = !body.empty() || method == kHttpPost;
  ok = curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)) == CURLE_OK &&
       curl_easy_setopt(h, CURLOPT_REQUEST_TARGET, via_proxy ? nullptr : url.target.c_str()) == CURLE_OK &&
       curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, nullptr) == CURLE_OK &&
       curl_easy_setopt(h, CURLOPT_HTTPGET, 1L) == CURLE_OK;
  if (ok && method == kHttpHead) {
    ok = curl_easy_setopt(h, CURLOPT_NOBODY, 1L) == CURLE_OK;
  } else if (ok && has_body) {
    ok = curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) == CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, body.c_str()) == CURLE_OK;
  }
  if (ok && method != kHttpPost && method != kHttpHead && (has_body || method != kHttpGet)) {
    ok = curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, http_protocol::MethodVerb(method)) == CURLE_OK;
  }
  if (!ok) return kHttpRequestFailed;

  const long timeout_ms = http_protocol::TimeoutMilliseconds(o.timeout_seconds);
  transfer->idle_limit = std::chrono::milliseconds(timeout_ms);
  ok = curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms) == CURLE_OK &&
       curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
       curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &OnProgress) == CURLE_OK &&
       curl_easy_setopt(h, CURLOPT_XFERINFODATA, transfer) == CURLE_OK;
  if (!ok) return kHttpTimeoutFailed;

  const bool server_auth = send_credentials && !o.user_name.empty() && !o.user_password.empty();
  ok = curl_easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC)) == CURLE_OK &&
       curl_easy_setopt(h, CURLOPT_USERNAME, server_auth ? o.user_name.c_str() : nullptr) == CURLE_OK &&
       curl_easy_setopt(h, CURLOPT_PASSWORD, server_auth ? o.user_password.c_str() : nullptr) == CURLE_OK;
  if (!ok) return kHttpServerCredentialsFailed;
  if (!o.proxy_user_name.empty() && !o.proxy_password.empty()) {
    ok = curl_easy_setopt(h, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC)) == CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, o.proxy_user_name.c_str()) == CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, o.proxy_password.c_str()) == CURLE_OK;
    if (!ok) return kHttpProxyCredentialsFailed;
  }

  // Automatic cookies (cookies set along a redirect chain go with its next requests) only when
  // a cookie list is passed; the hops share them through the request's share object, which
  // lives as long as the request.
  if (cookie_share && (curl_easy_setopt(h, CURLOPT_SHARE, cookie_share) != CURLE_OK ||
                       curl_easy_setopt(h, CURLOPT_COOKIEFILE, "") != CURLE_OK)) {
    return kHttpCookieOptionFailed;
  }
  // Redirects are followed hop by hop here, so that each hop keeps its request target whole;
  // every hop is a transfer handle of its own, so nothing of an earlier answer is reachable
  // from a later one.
  if (curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L) != CURLE_OK) return kHttpRedirectOptionFailed;

  std::vector<std::string> lines;
  if (!http_protocol::HeaderLines(http_protocol::RequestHeaderBlock(o.extra_headers, method, cookie_list),
                                  &lines)) {
    return kHttpHeadersFailed;
  }
  lines.emplace_back("Expect:");  // the body goes at once, as with any plain client
  bool has_content_type = false;
  for (const std::string& line : lines) {
    if (http_text::Find(line, "content-type:", 0, true) == 0) has_content_type = true;
  }
  if (has_body && !has_content_type) lines.emplace_back("Content-Type:");  // send none
  curl_slist* list = nullptr;
  for (const std::string& line : lines) {
    curl_slist* next = curl_slist_append(list, line.c_str());
    if (!next) {
      curl_slist_free_all(list);
      return kHttpHeadersFailed;
    }
    list = next;
  }
  headers->reset(list);
  ok = curl_easy_setopt(h, CURLOPT_HTTPHEADER, list) == CURLE_OK &&
       curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &OnHeader) == CURLE_OK &&
       curl_easy_setopt(h, CURLOPT_HEADERDATA, transfer) == CURLE_OK &&
       curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnBody) == CURLE_OK &&
       curl_easy_setopt(h, CURLOPT_WRITEDATA, transfer) == CURLE_OK &&
       curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, &OnPrerequest) == CURLE_OK &&
       curl_easy_setopt(h, CURLOPT_PREREQDATA, transfer) == CURLE_OK;
  return ok ? nullptr : kHttpHeadersFailed;
}

// The address a Location value leads to from `from`, or false.
bool ResolveRedirect(const UrlParts& from, const std::string& location, UrlParts* next) {
  CURLU* u = curl_url();
  if (!u) return false;
  const std::string base = http_protocol::Origin(from) + from.target;
  char* full = nullptr;
  const bool ok = curl_url_set(u, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
                  curl_url_set(u, CURLUPART_URL, location.c_str(), CURLU_ALLOW_SPACE) == CURLUE_OK &&
                  curl_url_get(u, CURLUPART_URL, &full, 0) == CURLUE_OK;
  const bool cracked = ok && http_protocol::CrackUrl(full, next);
  curl_free(full);
  curl_url_cleanup(u);
  return cracked;
}

bool IsRedirect(long code) { return code == 301 || code == 302 || code == 303 || code == 307 || code == 308; }

HttpFailure FailureOf(CURLcode rc, const Transfer& t) {
  if (t.stop == HttpStop::Deadline) return HttpFailure::TimedOut;
  if (t.stop != HttpStop::None) return HttpFailure::Other;
  switch (rc) {
    case CURLE_COULDNT_CONNECT:
      return HttpFailure::Refused;
    case CURLE_COULDNT_RESOLVE_HOST:
      return HttpFailure::HostNotFound;
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_ABORTED_BY_CALLBACK:  // nothing moved for the idle time-out
      return HttpFailure::TimedOut;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
      return HttpFailure::Closed;
    default:
      return HttpFailure::Other;
  }
}

}  // namespace

std::string HttpRequest(const std::string& url, const HttpRequestOptions& o) {
  auto fail = [&](const char* text) {
    if (o.status_text) *o.status_text = text;
    return std::string();
  };
  if (!GlobalInit()) return fail(kHttpNoService);
  UrlParts parts;
  if (!http_protocol::CrackUrl(url, &parts)) return fail(kHttpBadUrl);
  Share cookie_share;
  if (o.cookies) {
    cookie_share.reset(curl_share_init());
    if (!cookie_share ||
        curl_share_setopt(cookie_share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE) != CURLSHE_OK)
      return fail(kHttpCookieOptionFailed);
  }

  const std::string cookie_list = o.cookies ? *o.cookies : std::string();
  const UrlParts first = parts;
  int method = o.method >= kHttpGet && o.method <= kHttpConnect ? o.method : kHttpGet;
  std::string body = o.body;
  std::optional<std::chrono::steady_clock::time_point> deadline;
  if (o.deadline_ms > 0)
    deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(o.deadline_ms);
  if (o.stopped_by) *o.stopped_by = HttpStop::None;
  if (o.failure) *o.failure = HttpFailure::None;
  Transfer t;
  std::size_t chain_bytes = 0;
  for (int hop = 0;; ++hop) {
    // A fresh handle for every hop; made after the header list it points to, so it ends first.
    HeaderList headers;
    Easy easy(curl_easy_init());
    if (!easy) return fail(kHttpSessionFailed);
    t = Transfer();
    t.earlier_bytes = chain_bytes;
    t.cancel = o.cancel;
    t.deadline = deadline;
    t.max_bytes = o.max_response_bytes;
    if (MustStop(&t)) {  // cancelled before this hop: no request goes out
      if (o.stopped_by) *o.stopped_by = t.stop;
      if (o.failure) *o.failure = FailureOf(CURLE_OK, t);
      return fail(hop == 0 ? kHttpSendFailed : kHttpNoResponse);
    }
    const bool same_server = parts.host == first.host && parts.port == first.port;
    if (const char* failure = ConfigureHop(easy.get(), parts, method, body, same_server, o, cookie_list,
                                           cookie_share.get(), &headers, &t)) {
      return fail(failure);
    }
    const CURLcode rc = Perform(easy.get(), &t);
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &t.status_code);
    // Only a final response whose header block has ended counts as read.
    const bool headers_read = t.headers_complete && t.status_code >= 200 && !t.odd_headers;
    if (t.odd_headers) return fail(kHttpNoResponse);
    if (t.stop != HttpStop::None) {  // cancelled, past the deadline or over the cap: nothing
      if (o.stopped_by) *o.stopped_by = t.stop;
      if (o.failure) *o.failure = FailureOf(rc, t);
      if (headers_read) return fail(kHttpReadFailed);
      return fail(hop == 0 && !t.connected ? kHttpSendFailed : kHttpNoResponse);
    }
    if (rc != CURLE_OK && !headers_read) {
      // Redirects belong to waiting for the response; so does anything after the request left.
      const bool send_failed = hop == 0 && (!t.connected || rc == CURLE_SEND_ERROR);
      if (o.failure) *o.failure = FailureOf(rc, t);
      return fail(send_failed ? kHttpSendFailed : kHttpNoResponse);
    }
    if (rc != CURLE_OK && o.status_text) *o.status_text = kHttpReadFailed;  // keep what came
    if (o.no_redirect || rc != CURLE_OK || !IsRedirect(t.status_code)) break;
    const std::string location = http_protocol::ReadResponseHeaders(t.header_block).redirect_location;
    if (location.empty()) break;
    UrlParts next;
    if (hop + 1 > kMaxRedirects || !ResolveRedirect(parts, http_text::Trim(location), &next)) {
      return fail(kHttpNoResponse);
    }
    if ((t.status_code == 303 && method != kHttpHead) ||
        ((t.status_code == 301 || t.status_code == 302) && method == kHttpPost)) {
      method = kHttpGet;
      body.clear();
    }
    parts = std::move(next);
    chain_bytes += t.header_block.size() + t.body.size();
  }

  if (t.header_block.empty()) return {};
  http_protocol::ResponseHeaderInfo info = http_protocol::ReadResponseHeaders(t.header_block);
  if (o.response_headers) *o.response_headers = info.headers;
  if (o.status_text) *o.status_text = info.status_text;
  if (o.redirect_location) *o.redirect_location = info.redirect_location;
  if (o.merge_cookies && o.cookies) info.received_cookies = MergeCookies(*o.cookies, info.received_cookies);
  if (o.received_cookies) *o.received_cookies = info.received_cookies;
  if (o.response_bytes) *o.response_bytes = t.body;
  return DecodePageText(t.body);
}

}  // namespace lq
