/*
 * Checks the announcement planner. A number becomes the intro clip at 0 ms, then one clip per
 * digit every 500 ms from 1000 ms, and the digit 0 plays clip 11. The planned duration ends where
 * the last clip starts. It also checks that an empty number plans nothing and that the WAV header
 * reader refuses empty or patterned data.
 */
#include <gtest/gtest.h>

#include "core/draws/voice_announcement.h"

namespace lq {
namespace {

using Clips = std::vector<ScheduledClip>;

TEST(VoicePlan, DigitsFollowTheIntroAtEveryGap) {
  struct Case {
    const char* number;
    Clips clips;
    int duration;
  };
  // Worked case: "9876" puts 9 at 1000, 8 at 1500, 7 at 2000 and 6 at 2500, so the duration of
  // 2500 is the last clip's start, not its end.
  const Case cases[] = {
      {"12345", {{0, 0}, {1000, 1}, {1500, 2}, {2000, 3}, {2500, 4}, {3000, 5}}, 3000},
      {"00000", {{0, 0}, {1000, 11}, {1500, 11}, {2000, 11}, {2500, 11}, {3000, 11}}, 3000},
      {"9876", {{0, 0}, {1000, 9}, {1500, 8}, {2000, 7}, {2500, 6}}, 2500},
      {"123456", {{0, 0}, {1000, 1}, {1500, 2}, {2000, 3}, {2500, 4}, {3000, 5}, {3500, 6}}, 3500},
      // a letter or a blank keeps its gap and plays nothing
      {"1a3 5", {{0, 0}, {1000, 1}, {2000, 3}, {3000, 5}}, 3000},
      // a two-byte character is two silent gaps
      {"1中2", {{0, 0}, {1000, 1}, {2500, 2}}, 2500},
  };
  for (const auto& c : cases) {
    const auto plan = PlanLatestDrawAnnouncement(c.number);
    EXPECT_EQ(plan.clips, c.clips) << c.number;
    EXPECT_EQ(plan.duration_ms, c.duration) << c.number;
  }
}

TEST(VoicePlan, EmptyNumberIsSilentAndImmediate) {
  const auto plan = PlanLatestDrawAnnouncement("");
  EXPECT_TRUE(plan.clips.empty());
  EXPECT_EQ(plan.duration_ms, 0);
}

TEST(VoicePlan, WithoutIntroAndOtherGap) {
  // No intro here, and each clip is spaced by the given gap of 100 ms; the 0 in "70" still maps to
  // clip 11.
  const auto plan = PlanDigitClips(0, "70", 100);
  EXPECT_EQ(plan.clips, (Clips{{200, 7}, {300, 11}}));
}

TEST(WavHeader, RejectsWhatIsNotPlainPcm) {
  EXPECT_FALSE(ReadWavHeader("").valid);
  EXPECT_FALSE(ReadWavHeader(std::string(44, 'x')).valid);
}

}  // namespace
}  // namespace lq
