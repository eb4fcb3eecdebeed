/*
 * Converts between UTF-8 and GBK, or from any charset iconv knows into UTF-8, through one iconv
 * loop that writes a replacement and steps past bad input instead of stopping. UTF-8 is checked
 * and repaired by hand, without iconv.
 */
#include "core/text/gbk.h"

#include <iconv.h>

#include <cerrno>

namespace lq {

namespace {

// Converts with iconv; on a byte that cannot be converted or is invalid, writes
// `replacement` and skips one input byte (with `utf8_input`: one whole character).
bool Convert(std::string_view in, const char* from, const char* to, std::string_view replacement,
             bool utf8_input, std::string* out) {
  // When iconv cannot open the pair, `out` is left as it was; the wrappers ignore the result, so
  // they return an empty text.
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out->clear();
  out->reserve(in.size() * 2 + 8);
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  char buf[4096];
  while (src_left > 0) {
    char* dst = buf;
    std::size_t dst_left = sizeof buf;
    const std::size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    // Output written before an error is kept, so the text up to the bad byte survives.
    out->append(buf, static_cast<std::size_t>(dst - buf));
    if (r == static_cast<std::size_t>(-1)) {
      // The 4096-byte buffer is full and already appended, so conversion just goes on into a fresh
      // one.
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: skip one character of input.
      std::size_t skip = 1;
      if (utf8_input) {
        const auto c = static_cast<unsigned char>(*src);
        // The lead byte gives the length, but only continuation bytes actually present are
        // skipped: E4 followed by 'A' skips E4 alone, and 'A' converts next. A stray continuation
        // byte counts as length 1.
        std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // only skip a whole character when its continuation bytes are present
        std::size_t k = 1;
        while (k < len && k < src_left && (static_cast<unsigned char>(src[k]) & 0xC0) == 0x80) ++k;
        skip = k;
      } else if (static_cast<unsigned char>(*src) >= 0x81 && src_left >= 2 && errno == EILSEQ) {
        skip = 1;
      }
      if (skip > src_left) skip = src_left;
      src += skip;
      src_left -= skip;
      out->append(replacement);
    }
  }
  char* dst = buf;
  std::size_t dst_left = sizeof buf;
  // A call with no input writes any closing shift sequence a stateful target charset needs.
  iconv(cd, nullptr, nullptr, &dst, &dst_left);
  out->append(buf, static_cast<std::size_t>(dst - buf));
  iconv_close(cd);
  return true;
}

}  // namespace

std::string Utf8ToGbk(std::string_view utf8) {
  std::string out;
  Convert(utf8, "UTF-8", "CP936", "?", true, &out);
  return out;
}

std::string GbkToUtf8(std::string_view gbk) {
  std::string out;
  Convert(gbk, "CP936", "UTF-8", "\xEF\xBF\xBD", false, &out);
  return out;
}

bool ConvertToUtf8(std::string_view bytes, const std::string& charset, std::string* out) {
  return Convert(bytes, charset.c_str(), "UTF-8", "\xEF\xBF\xBD", false, out);
}

bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t len;
    unsigned min;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      min = 0x10000;
    } else
      return false;
    if (i + len > s.size()) return false;
    // Keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    unsigned code = c & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      code = (code << 6) | (cc & 0x3F);
    }
    // The minimum rejects overlong forms, such as E0 80 80, which decodes to 0; F4 90 80 80 gives
    // 0x110000, past the limit.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

std::string ReplaceInvalidUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    // The sequence's length and the range its second byte must lie in.
    std::size_t len = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) low = 0xA0;   // overlong below
      if (c == 0xED) high = 0x9F;  // surrogates above
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) low = 0x90;   // overlong below
      if (c == 0xF4) high = 0x8F;  // beyond U+10FFFF above
    }
    // A lead byte outside the three ranges, such as a stray continuation byte, C0, C1 or F5..FF,
    // leaves len at 0, so that byte alone becomes U+FFFD.
    std::size_t k = 1;  // bytes of the sequence that are right so far
    if (len > 0) {
      while (k < len && i + k < s.size()) {
        const auto cc = static_cast<unsigned char>(s[i + k]);
        if (k == 1 ? (cc < low || cc > high) : (cc & 0xC0) != 0x80) break;
        ++k;
      }
    }
    if (len > 0 && k == len) {
      out.append(s.substr(i, len));
    } else {
      out.append("\xEF\xBF\xBD");
    }
    // Advancing by k consumes the valid prefix of a broken sequence as one U+FFFD and rereads the
    // byte that broke it: E4 B8 41 gives U+FFFD, then 'A'.
    i += k;
  }
  return out;
}

}  // namespace lq
