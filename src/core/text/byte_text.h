#pragma once
// Texts counted and cut in bytes of their GBK form, as the program's texts were GBK byte
// strings: "the last three characters of the period", "the fifth character of the number", a
// window title read into a 255-byte buffer. Texts are UTF-8 inside the program; these helpers
// convert to GBK only when a text holds non-ASCII bytes, as draw texts are ASCII almost always.
#include <cstddef>
#include <string>
#include <string_view>

namespace lq {

inline bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The number of bytes of the text's GBK form.
std::size_t GbkByteLength(std::string_view utf8);

// A text's bytes as the rules count them: the text itself when it is ASCII, else its GBK form
// (kept in `buffer`).
std::string_view GbkBytes(std::string_view text, std::string& buffer);

// Back from GBK bytes to a UTF-8 text (ASCII passes unchanged).
std::string FromGbkBytes(std::string_view bytes);

// The byte at 1-based `position` of a GBK byte text, or -1 when the text is shorter.
inline int ByteAt(std::string_view bytes, int position) {
  if (position < 1 || static_cast<std::size_t>(position) > bytes.size()) return -1;
  return static_cast<unsigned char>(bytes[static_cast<std::size_t>(position) - 1]);
}

// The last / first `count` bytes of a byte text (all of it when it is shorter).
inline std::string_view RightBytes(std::string_view bytes, std::size_t count) {
  return bytes.size() <= count ? bytes : bytes.substr(bytes.size() - count);
}
inline std::string_view LeftBytes(std::string_view bytes, std::size_t count) {
  return bytes.substr(0, count);
}

// The last / first `count` GBK bytes of a UTF-8 text, as UTF-8. A cut may fall inside a
// two-byte character, whose remaining byte then reads as U+FFFD.
std::string TextRight(std::string_view text, std::size_t count);
std::string TextLeft(std::string_view text, std::size_t count);

// The text as a fixed buffer of `buffer_bytes` GBK bytes holds it: at most (buffer_bytes - 1)
// bytes, cut before a character that would not fit whole.
std::string CutToBuffer(std::string text, std::size_t buffer_bytes);

}  // namespace lq
