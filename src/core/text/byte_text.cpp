/*
 * Counts and cuts UTF-8 texts by their GBK bytes, converting only non-ASCII texts, since ASCII
 * bytes are the same in both.
 */
#include "core/text/byte_text.h"

#include "core/text/gbk.h"

namespace lq {

std::size_t GbkByteLength(std::string_view utf8) {
  return IsAscii(utf8) ? utf8.size() : Utf8ToGbk(utf8).size();
}

std::string_view GbkBytes(std::string_view text, std::string& buffer) {
  if (IsAscii(text)) return text;
  buffer = Utf8ToGbk(text);
  return buffer;
}

std::string FromGbkBytes(std::string_view bytes) {
  if (IsAscii(bytes)) return std::string(bytes);
  return GbkToUtf8(bytes);
}

std::string TextRight(std::string_view text, std::size_t count) {
  std::string buffer;
  const std::string_view bytes = GbkBytes(text, buffer);
  // A text that already fits comes back as given, with no round trip through GBK.
  if (bytes.size() <= count) return std::string(text);
  return FromGbkBytes(RightBytes(bytes, count));
}

std::string TextLeft(std::string_view text, std::size_t count) {
  std::string buffer;
  const std::string_view bytes = GbkBytes(text, buffer);
  if (bytes.size() <= count) return std::string(text);
  return FromGbkBytes(LeftBytes(bytes, count));
}

std::string CutToBuffer(std::string text, std::size_t buffer_bytes) {
  // One byte is kept for the terminator; a zero-byte buffer holds nothing.
  const std::size_t limit = buffer_bytes == 0 ? 0 : buffer_bytes - 1;
  std::string buffer;
  const std::string_view bytes = GbkBytes(text, buffer);
  if (bytes.size() <= limit) return text;
  std::size_t end = 0;
  while (end < bytes.size()) {
    // A byte at or above 0x81 leads a two-byte character: with limit 3, "a中文" keeps a (end 1) and
    // 中 (end 3), and 文 would reach 5, so "a中" results.
    const std::size_t width = static_cast<unsigned char>(bytes[end]) >= 0x81 ? 2 : 1;
    if (end + width > limit) break;
    end += width;
  }
  return FromGbkBytes(bytes.substr(0, end));
}

}  // namespace lq
