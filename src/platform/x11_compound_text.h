#pragma once
// Window titles in the X Consortium's Compound Text encoding (type COMPOUND_TEXT), read
// without the process's locale: xterm and other Xt programs set WM_NAME that way when the
// title holds characters outside Latin-1, switching between the national sets (GB 2312,
// JIS X 0208, KS C 5601, the ISO 8859 parts) by ISO 2022 escape sequences.
#include <string>
#include <string_view>

namespace lq::platform {

// The UTF-8 text of Compound Text bytes. A character of a set this decoder does not know, or
// one its set cannot map, becomes U+FFFD; direction marks and other control characters but
// tab and newline are dropped.
std::string CompoundTextToUtf8(std::string_view bytes);

}  // namespace lq::platform
