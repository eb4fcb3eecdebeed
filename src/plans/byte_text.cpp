/*
 * GBK byte helpers for the plan rules. A text is converted to GBK only when it is not pure ASCII,
 * so cuts and lengths count GBK bytes. Cut bytes are converted back to UTF-8 the same way. The
 * file also has a digit parser and a saturating addition.
 */
#include "plans/byte_text.h"

#include <limits>

#include "core/text/gbk.h"
#include "core/text/number_text.h"

namespace lq::plans {

// ASCII text comes back as it stands. Otherwise the view points into `buffer`, which must outlive
// it.
std::string_view GbkBytes(std::string_view text, std::string& buffer) {
  if (IsAscii(text)) return text;
  buffer = Utf8ToGbk(text);
  return buffer;
}

std::string FromGbkBytes(std::string_view bytes) {
  if (IsAscii(bytes)) return std::string(bytes);
  return GbkToUtf8(bytes);
}

// Keeps the last `count` GBK bytes; "12345" with 3 gives "345". A text that already fits comes
// back unchanged.
std::string TextRight(std::string_view text, std::size_t count) {
  std::string buffer;
  const std::string_view bytes = GbkBytes(text, buffer);
  if (bytes.size() <= count) return std::string(text);
  return FromGbkBytes(bytes.substr(bytes.size() - count));
}

std::string TextLeft(std::string_view text, std::size_t count) {
  std::string buffer;
  const std::string_view bytes = GbkBytes(text, buffer);
  if (bytes.size() <= count) return std::string(text);
  return FromGbkBytes(bytes.substr(0, count));
}

std::size_t ByteLength(std::string_view text) { return IsAscii(text) ? text.size() : GbkByteLength(text); }

std::int64_t TextToInt(std::string_view text) {
  // Up to 15 plain digits fit a double exactly, so this agrees with ParseLeadingInt.
  if (!text.empty() && text.size() <= 15) {
    std::int64_t value = 0;
    bool plain = true;
    for (char c : text) {
      if (c < '0' || c > '9') {
        plain = false;
        break;
      }
      // At most 15 digits keeps `value` below 10^15, well inside int64.
      value = value * 10 + (c - '0');
    }
    if (plain) return value;
  }
  return ParseLeadingInt(text);
}

// On overflow the sum sticks at the int64 limit on the side of b's sign; max + 1 gives max, min +
// (-1) gives min.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  if (__builtin_add_overflow(a, b, &out))
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  return out;
}

}  // namespace lq::plans
