#pragma once
// The character-set step of a web response: inside the program every text is UTF-8.
#include <string>
#include <string_view>

namespace lq {

// The character-set name a page declares in a meta tag within the first 1,024 bytes of `text`
// ("<meta ... charset=NAME"); "" when it declares none.
std::string DeclaredCharset(std::string_view text);

// The body text of a response as UTF-8: the bytes up to the first zero byte, converted from
// the declared character set, or from GBK when the page declares none. A declared set that
// cannot be converted from gives "". Bytes invalid in their set, and whatever would decode to
// no Unicode character (beyond U+10FFFF, a surrogate, an overlong form), become U+FFFD.
std::string DecodePageText(std::string_view body_bytes);

}  // namespace lq
