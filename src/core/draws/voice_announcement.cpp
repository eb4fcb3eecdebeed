/*
 * Turns the newest draw's number into a timetable of voice clips, and reads the 44-byte header of
 * a WAV clip. PlanLatestDrawAnnouncement passes a non-empty number to PlanDigitClips with the
 * intro and a 500 ms gap; ReadWavHeader reads its fields little-endian at fixed offsets.
 */
#include "core/draws/voice_announcement.h"

#include <cstdint>
#include <cstring>

#include "core/text/byte_text.h"

namespace lq {

AnnouncementPlan PlanDigitClips(int intro, std::string_view number, int gap_ms) {
  AnnouncementPlan plan;
  int now = 0;
  if (intro == 1) plan.clips.push_back({now, kIntroClip});
  // The gap after the intro is counted even without an intro, so the first byte's clip comes two
  // gaps in; e.g. intro 1, "123", 500 ms gives clips at 0, 1000, 1500 and 2000 and a duration of
  // 2000.
  now += gap_ms;
  std::string buffer;
  for (char byte : GbkBytes(number, buffer)) {  // one clip time per GBK byte
    now += gap_ms;
    if (byte == '0')
      plan.clips.push_back({now, 11});
    else if (byte >= '1' && byte <= '9')
      plan.clips.push_back({now, byte - '0'});
  }
  plan.duration_ms = now;
  return plan;
}

AnnouncementPlan PlanLatestDrawAnnouncement(std::string_view newest_number) {
  if (newest_number.empty()) return {};
  return PlanDigitClips(1, newest_number, 500);
}

namespace {
std::uint32_t U32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t U16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1])
                                                                            << 8);
}
}  // namespace

WavInfo ReadWavHeader(std::string_view b) {
  WavInfo info;
  // Any other layout (a fmt chunk that is not 16 bytes, a format other than 1 for PCM, the data
  // chunk not at 36) leaves every field zero.
  if (b.size() < 44 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE" || b.substr(12, 4) != "fmt " ||
      U32(b, 16) != 16 || U16(b, 20) != 1 || b.substr(36, 4) != "data")
    return info;
  info.channels = U16(b, 22);
  info.sample_rate = static_cast<int>(U32(b, 24));
  info.byte_rate = static_cast<int>(U32(b, 28));
  info.block_align = U16(b, 32);
  info.bits = U16(b, 34);
  info.data_size = U32(b, 40);
  // Valid only when the RIFF size counts exactly the bytes after its first eight and the data
  // chunk runs to the end; the fields above are filled even when these sizes disagree.
  info.valid = U32(b, 4) == b.size() - 8 && info.data_size == b.size() - 44;
  return info;
}

}  // namespace lq
