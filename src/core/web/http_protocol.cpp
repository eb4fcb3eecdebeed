#include "core/web/http_protocol.h"

#include <cctype>

#include "core/web/http_request.h"
#include "core/web/http_text.h"

namespace lq::http_protocol {

namespace {

using http_text::Find;

// `searched` is the text looked up in the block, `any_case` picks a case-blind search, and `line`
// is appended when the text is absent.
struct DefaultHeader {
  std::string_view searched;
  bool any_case;
  std::string_view line;
};

// Entries are appended in this order; Content-Type is searched without its trailing blank and in
// exact case.
constexpr DefaultHeader kDefaultHeaders[] = {
    {"User-Agent: ", true,
     "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n"},
    {"Accept: ", true, "Accept: text/html, application/xhtml+xml, */*\r\n"},
    {"Accept-Encoding: ", true, "Accept-Encoding: gbk, GB2312\r\n"},
    {"Accept-Language: ", true, "Accept-Language: zh-cn\r\n"},
    {"Content-Type:", false, "Content-Type: application/x-www-form-urlencoded\r\n"},
    {"Cache-Control: ", true, "Cache-Control: no-cache\r\n"},
};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Bytes 0x00–0x20 and 0x7F–0xFF become upper-case escapes, so a blank becomes "%20" and byte 0xE4
// becomes "%E4"; '%' itself passes unchanged, so an existing escape is not encoded twice.
std::string PercentEncodeUnsafe(std::string_view target) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : target) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c >= 0x7F) {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

}  // namespace

bool CrackUrl(std::string_view url, UrlParts* parts) {
  const std::size_t sep = url.find("://");
  if (sep == std::string_view::npos) return false;
  UrlParts p;
  p.scheme = Lower(url.substr(0, sep));
  if (p.scheme == "http") {
    p.port = 80;
  } else if (p.scheme == "https") {
    p.port = 443;
    p.secure = true;
  } else {
    return false;
  }
  const std::string_view rest = url.substr(sep + 3);
  // The target begins at the first '/', '?' or '#', and that character is kept.
  const std::size_t authority_end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authority_end);
  std::string_view target =
      authority_end == std::string_view::npos ? std::string_view() : rest.substr(authority_end);
  // Everything up to the last '@' is user information and is dropped.
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority = authority.substr(at + 1);

  std::string_view port_text;
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return false;
    p.host = std::string(authority.substr(0, close + 1));
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return false;
      port_text = after.substr(1);
    }
  } else {
    const std::size_t colon = authority.find(':');
    p.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) port_text = authority.substr(colon + 1);
  }
  // "[]" is a bracketed host with nothing inside.
  if (p.host.empty() || p.host == "[]") return false;
  for (char ch : p.host) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7F) return false;
  }
  if (!port_text.empty()) {
    // Five digits at most, so the int cannot overflow before the range check; "0" and "65536" fail
    // that check.
    if (port_text.size() > 5) return false;
    int port = 0;
    for (char c : port_text) {
      if (c < '0' || c > '9') return false;
      port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) return false;
    p.port = port;
  }
  std::string t = PercentEncodeUnsafe(target);
  // "?q=1" becomes "/?q=1", and an empty target becomes "/".
  if (t.empty() || t.front() != '/') t.insert(0, "/");
  p.target = std::move(t);
  *parts = std::move(p);
  return true;
}

std::string Origin(const UrlParts& parts) {
  std::string origin = parts.scheme + "://" + parts.host;
  if (parts.port != (parts.secure ? 443 : 80)) origin += ":" + std::to_string(parts.port);
  return origin;
}

std::string RequestHeaderBlock(std::string_view extra_headers, int method, std::string_view cookies) {
  std::string block(extra_headers);
  if (!block.empty()) block += "\r\n";
  for (const DefaultHeader& h : kDefaultHeaders) {
    // Content-Type is added for POST only.
    if (h.searched == "Content-Type:" && method != kHttpPost) continue;
    if (Find(block, h.searched, 0, h.any_case) == std::string::npos) block += h.line;
  }
  // A Cookie header the caller already wrote wins over the cookie list.
  if (!cookies.empty() && Find(block, "Cookie: ", 0, true) == std::string::npos) {
    block += "Cookie: ";
    block += cookies;
    block += "\r\n";
  }
  return block;
}

bool HeaderLines(std::string_view block, std::vector<std::string>* lines) {
  std::vector<std::string> out;
  std::vector<std::string> names;
  for (const std::string& line : http_text::Split(block, "\r\n")) {
    if (line.empty()) continue;
    const std::size_t colon = line.find(':');
    // One bad line fails the whole block and leaves `lines` untouched.
    if (colon == std::string::npos || colon == 0) return false;
    // Names are trimmed and lower-cased, so "Accept :" and "accept:" count as the same header.
    const std::string name = Lower(http_text::Trim(line.substr(0, colon)));
    const int index = IndexOfText(names, name);
    if (index == -1) {
      names.push_back(name);
      out.push_back(line);
    } else {
      out[static_cast<std::size_t>(index - 1)] = line;
    }
  }
  *lines = std::move(out);
  return true;
}

long TimeoutMilliseconds(int timeout_seconds) {
  // 15 gives 15000, while 0 or -5 gives 30000.
  return timeout_seconds >= 1 ? static_cast<long>(timeout_seconds) * 1000L : 30'000L;
}

const char* MethodVerb(int method) {
  static constexpr const char* kVerbs[] = {"GET",     "POST",   "HEAD",  "PUT",
                                           "OPTIONS", "DELETE", "TRACE", "CONNECT"};
  return method >= 0 && method < 8 ? kVerbs[method] : "GET";
}

ResponseHeaderInfo ReadResponseHeaders(std::string_view block) {
  ResponseHeaderInfo info;
  std::string headers(block);
  // Every case variant is respelt exactly, so the plain searches below find it; stepping past each
  // match avoids matching it again.
  for (std::size_t at = 0; (at = Find(headers, "Set-Cookie", at, true)) != std::string::npos;) {
    headers.replace(at, 10, "Set-Cookie");
    at += 10;
  }
  const std::size_t status_end = headers.find("\r\n");
  const std::string_view status_line = std::string_view(headers).substr(0, status_end);
  // "HTTP/1.1 200 OK" gives "200 OK"; a status line without a blank gives "".
  const std::size_t blank = status_line.find(' ');
  if (blank != std::string_view::npos) info.status_text = std::string(status_line.substr(blank + 1));

  for (const std::string& line : http_text::Split(headers, "\r\n")) {
    if (line.find("Set-Cookie") != std::string::npos) {
      std::string item;
      // "Set-Cookie: a=1; Path=/" gives "a=1"; a line without ';' keeps all of its text once the
      // tag is removed.
      if (line.find(';') != std::string::npos) {
        item = TextBetween(line, "Set-Cookie:", ";");
      } else {
        item = line;
        for (std::size_t at = 0; (at = item.find("Set-Cookie:", at)) != std::string::npos;) {
          item.erase(at, 11);
        }
      }
      item = http_text::Trim(item);
      if (!item.empty()) info.received_cookies += item + "; ";
    }
    // Only "location: " with a single blank matches, in any case; a later line overwrites an
    // earlier one.
    if (line.size() >= 10 && Lower(std::string_view(line).substr(0, 10)) == "location: ") {
      info.redirect_location = line.substr(10);
    }
  }
  // Drops the trailing "; " left by the last cookie.
  if (info.received_cookies.size() >= 2) info.received_cookies.resize(info.received_cookies.size() - 2);
  info.headers = std::move(headers);
  return info;
}

}  // namespace lq::http_protocol
