#pragma once
// GBK at the edges: pages without a declared character set, the calculator page file and
// number files that are not UTF-8. Counting and cutting in GBK bytes is in byte_text.h.
#include <string>
#include <string_view>

namespace lq {

// UTF-8 to GBK (CP936). A character GBK cannot hold becomes "?"; invalid UTF-8 bytes too.
std::string Utf8ToGbk(std::string_view utf8);

// GBK (CP936) to UTF-8. An invalid byte sequence becomes U+FFFD.
std::string GbkToUtf8(std::string_view gbk);

// Bytes in any charset iconv knows to UTF-8; false when the charset is unknown.
bool ConvertToUtf8(std::string_view bytes, const std::string& charset, std::string* out);

// Whether the bytes are valid UTF-8.
bool IsValidUtf8(std::string_view bytes);

// The bytes with every part that is no UTF-8 of a Unicode character replaced by U+FFFD: code
// points beyond U+10FFFF (F4 90.., F5..FF, the old five- and six-byte forms), surrogates
// (ED A0..ED BF ..) and overlong forms (C0, C1, E0 80..9F, F0 80..8F). Each maximal part of a
// sequence that went wrong becomes one U+FFFD, as the Unicode standard recommends.
std::string ReplaceInvalidUtf8(std::string_view bytes);

}  // namespace lq
