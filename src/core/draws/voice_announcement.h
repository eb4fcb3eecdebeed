#pragma once
// The voice announcement of the newest draw: an intro clip, then one clip per digit.
#include <string_view>
#include <vector>

namespace lq {

inline constexpr int kVoiceClipCount = 11;
inline constexpr int kIntroClip = 0;  // element number used for the intro in a schedule

struct ScheduledClip {
  int at_ms;    // when the clip starts, from the call
  int element;  // 1-based element of VoiceClips (11 for "0"), or kIntroClip
  bool operator==(const ScheduledClip&) const = default;
};

struct AnnouncementPlan {
  std::vector<ScheduledClip> clips;
  int duration_ms = 0;  // when the last wait ends (the call's return in a blocking player)
};

// PlayDigitClips as a timetable: the intro at 0 when `intro` is 1, then after a gap, for
// each byte of the number's GBK form one more gap and the digit's clip; a byte that is no
// ASCII digit plays nothing but keeps its gap.
AnnouncementPlan PlanDigitClips(int intro, std::string_view number, int gap_ms);

// AnnounceLatestDraw's rule: an empty number announces nothing (no sound, no wait).
AnnouncementPlan PlanLatestDrawAnnouncement(std::string_view newest_number);

// The form every built-in clip has: a 44-byte RIFF/WAVE header of PCM data.
struct WavInfo {
  int channels = 0;
  int sample_rate = 0;
  int bits = 0;
  int block_align = 0;
  int byte_rate = 0;
  std::size_t data_size = 0;
  bool valid = false;
};
WavInfo ReadWavHeader(std::string_view bytes);

}  // namespace lq
