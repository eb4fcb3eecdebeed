#pragma once
// The protocol texts of the request routine: address parts, the request header block and what
// is read from a response header block. Kept apart from the transfer so they can be checked.
#include <string>
#include <string_view>
#include <vector>

namespace lq::http_protocol {

struct UrlParts {
  std::string scheme;  // "http" or "https"
  std::string host;    // without user information; IPv6 keeps its brackets
  int port = 0;        // the scheme's default when the address names none
  std::string target;  // path, query and fragment as written ("/" when there is no path)
  bool secure = false;
};

// Splits an http or https address; false for any other scheme, a missing host or a bad port.
// Blanks, control characters and non-ASCII bytes of the target are percent-encoded.
bool CrackUrl(std::string_view url, UrlParts* parts);

// "scheme://host[:port]" for the connection (the port only when it is not the default).
std::string Origin(const UrlParts& parts);

// The request header block: the extra headers followed by "\r\n" when not empty, then each
// default header whose name the block does not hold yet (User-Agent, Accept, Accept-Encoding,
// Accept-Language in any case; Content-Type in exact case and for POST only; Cache-Control in
// any case; Cookie in any case and only for a non-empty cookie list).
std::string RequestHeaderBlock(std::string_view extra_headers, int method, std::string_view cookies);

// The lines of a header block as they are sent: empty lines dropped, a later line replacing an
// earlier one of the same name (any case). False when a line has no ":".
bool HeaderLines(std::string_view block, std::vector<std::string>* lines);

// Milliseconds for every phase: seconds below 1 mean 30 s.
long TimeoutMilliseconds(int timeout_seconds);

// The verb sent for a method number; any unknown number sends GET.
const char* MethodVerb(int method);

struct ResponseHeaderInfo {
  std::string headers;            // the block with every "Set-Cookie" in any case spelt exactly
  std::string status_text;        // the status line after the protocol version: "200 OK"
  std::string received_cookies;   // "a=1; b=2"
  std::string redirect_location;  // value of the last "Location: " line
};

// Reads a raw response header block (status line first, lines ended by "\r\n").
ResponseHeaderInfo ReadResponseHeaders(std::string_view block);

}  // namespace lq::http_protocol
