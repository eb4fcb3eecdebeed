#pragma once
// Character rules of the plan texts count bytes of the GBK form: "the last three characters of
// the period", "the fifth character of the number". Draw texts are ASCII digits almost always,
// so these helpers work on the text itself then and convert only when a text holds other bytes.
#include <cstdint>
#include <string>
#include <string_view>

namespace lq::plans {

inline bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// A text's bytes as the rules count them: the text itself when it is ASCII, else its GBK form
// (kept in `buffer`).
std::string_view GbkBytes(std::string_view text, std::string& buffer);

// The byte at 1-based `position` of a GBK byte text, or -1 when the text is shorter.
inline int ByteAt(std::string_view bytes, int position) {
  if (position < 1 || static_cast<std::size_t>(position) > bytes.size()) return -1;
  return static_cast<unsigned char>(bytes[static_cast<std::size_t>(position) - 1]);
}

// Back from GBK bytes to a UTF-8 text (ASCII passes unchanged).
std::string FromGbkBytes(std::string_view bytes);

// The last / first `count` characters (GBK bytes) of a UTF-8 text, as UTF-8.
std::string TextRight(std::string_view text, std::size_t count);
std::string TextLeft(std::string_view text, std::size_t count);

// The GBK byte length of a text.
std::size_t ByteLength(std::string_view text);

// The integer of a text (its leading number, truncated, saturating), with a quick road for
// plain digit texts.
std::int64_t TextToInt(std::string_view text);

// a + b without overflow (saturating at the 64-bit range).
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b);

}  // namespace lq::plans
