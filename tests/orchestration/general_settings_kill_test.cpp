// The settings window's save killed (SIGKILL) while it writes: between the writes of its
// records, and at random points. The next start finds every save whole or absent: record 1's
// words and all eleven group labels come from one save, the last that had returned or the one
// that was cut off.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../settings/temp_folder.h"
#include "core/settings/settings_database.h"
#include "core/settings/settings_start.h"
#include "orchestration/general_settings.h"

namespace lq {
namespace {

constexpr std::int32_t kReady = -1;
constexpr std::int32_t kStoppedInside = -2;

#if defined(__SANITIZE_ADDRESS__)
constexpr int kRandomRounds = 6;
#else
constexpr int kRandomRounds = 16;
#endif

// The texts of save n; every one of them ends in "#n".
SettingsMirrors TextsOf(std::int64_t n) {
  const std::string tag = "#" + std::to_string(n);
  SettingsMirrors m;
  m.in_progress = "进行" + tag;
  m.hit = "中" + tag;
  m.miss = "挂" + tag;
  m.left_bracket = "【" + tag;
  m.right_bracket = "】" + tag;
  m.formula_count = "500" + tag;
  m.send_count = "5" + tag;
  for (std::size_t g = 0; g < m.group_labels.size(); ++g)
    m.group_labels[g] = "G" + std::to_string(g + 1) + tag;
  return m;
}

// The save numbers the stored texts come from (one number when the save is whole).
std::set<std::int64_t> SavesIn(const SettingsMirrors& m) {
  std::vector<const std::string*> texts = {&m.in_progress,   &m.hit,           &m.miss,      &m.left_bracket,
                                           &m.right_bracket, &m.formula_count, &m.send_count};
  for (const std::string& label : m.group_labels) texts.push_back(&label);
  std::set<std::int64_t> saves;
  for (const std::string* text : texts) {
    const auto hash = text->rfind('#');
    saves.insert(hash == std::string::npos ? -1 : std::stoll(text->substr(hash + 1)));
  }
  return saves;
}

void Report(int fd, std::int32_t value) {
  if (write(fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) _exit(3);
}

// The child: saves n + 1, n + 2, … (n the save on disk), reporting each one that returned.
// With `stop_after_record` > 0 the save after the first one stops for good right after that
// record was written, inside its transaction, and says so.
[[noreturn]] void SaveUntilKilled(const std::string& path, int fd, int stop_after_record) {
  SettingsDatabase db;
  if (!db.DbOpen(path, "mzk")) _exit(2);
  const std::optional<SettingsMirrors> stored = ReadGeneralSettings(db);
  if (!stored || SavesIn(*stored).size() != 1) _exit(2);
  std::int64_t n = *SavesIn(*stored).begin() + 1;
  bool armed = false;
  db.SetRecordWrittenHook([&](int record) {
    if (!armed || record != stop_after_record) return;
    Report(fd, kStoppedInside);
    for (;;) pause();
  });
  Report(fd, kReady);
  for (;; ++n) {
    if (!SaveGeneralSettings(db, TextsOf(n))) _exit(4);
    Report(fd, static_cast<std::int32_t>(n));
    armed = stop_after_record > 0;
  }
}

class GeneralSettingsKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SettingsDatabase db;
    const SettingsStartReport report = OpenSettingsDatabaseAtStart(db, folder_.Path(), "mzk");
    ASSERT_EQ(report.problem, "");
    path_ = report.path;
    ASSERT_TRUE(SaveGeneralSettings(db, TextsOf(0)));
    ASSERT_TRUE(db.WriteFields(1, {{"广告信息", FieldValue{advert_}}}));
    label12_ = db.ReadText(12, "参数");
  }

  // Starts the child; returns its pid and the read end of its pipe once it is ready.
  std::pair<pid_t, int> Start(int stop_after_record) {
    int fds[2];
    if (pipe(fds) != 0) return {-1, -1};
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      SaveUntilKilled(path_, fds[1], stop_after_record);
    }
    close(fds[1]);
    std::int32_t value = 0;
    if (child < 0 || read(fds[0], &value, sizeof value) != static_cast<ssize_t>(sizeof value) ||
        value != kReady) {
      close(fds[0]);
      return {-1, -1};
    }
    return {child, fds[0]};
  }

  // Kills the child, drains its reports and checks the file: one whole save, not older than
  // the last one reported, at most one newer.
  void KillAndCheck(pid_t child, int fd, std::int64_t last_reported, bool cut_off_save_absent) {
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saver stopped by itself: " << WEXITSTATUS(status);
    std::int32_t value = 0;
    while (read(fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value))
      if (value >= 0) last_reported = value;
    close(fd);

    SettingsDatabase db;
    ASSERT_TRUE(db.DbOpen(path_, "mzk")) << "the file no longer opens";
    const std::optional<SettingsMirrors> stored = ReadGeneralSettings(db);
    ASSERT_TRUE(stored.has_value());
    const std::set<std::int64_t> saves = SavesIn(*stored);
    ASSERT_EQ(saves.size(), 1u) << "a save was torn: its texts come from saves " << *saves.begin() << " to "
                                << *saves.rbegin();
    const std::int64_t saved = *saves.begin();
    EXPECT_GE(saved, last_reported) << "a save that had returned was lost";
    if (cut_off_save_absent)
      EXPECT_EQ(saved, last_reported) << "the save cut off inside its transaction is in the file";
    else
      EXPECT_LE(saved, last_reported + 1);
    EXPECT_EQ(db.ReadText(1, "广告信息"), advert_) << "a field the save does not touch changed";
    EXPECT_EQ(db.ReadText(12, "参数"), label12_) << "a record the save does not touch changed";
  }

  test::TempFolder folder_;
  std::string path_;
  const std::string advert_ = "本群广告";
  std::string label12_;
};

TEST_F(GeneralSettingsKillTest, KilledBetweenTheRecordsOfASaveLeavesTheSaveBeforeIt) {
  // After each of the records 1 to 10: the save is cut off between its writes.
  for (int record = 1; record <= 10; ++record) {
    SCOPED_TRACE(record);
    const auto [child, fd] = Start(record);
    ASSERT_GT(child, 0);
    std::int32_t value = 0;
    std::int64_t last_reported = -1;
    while (read(fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value) && value != kStoppedInside)
      last_reported = value;
    ASSERT_EQ(value, kStoppedInside) << "the saver never reached record " << record;
    ASSERT_GE(last_reported, 1);
    KillAndCheck(child, fd, last_reported, true);
  }
}

TEST_F(GeneralSettingsKillTest, KilledAtRandomPointsLeavesEverySaveWholeOrAbsent) {
  std::mt19937 rng(1121);
  for (int round = 0; round < kRandomRounds; ++round) {
    SCOPED_TRACE(round);
    const auto [child, fd] = Start(0);
    ASSERT_GT(child, 0);
    // Once the first save has returned the saver is in its loop; the kill lands somewhere in it.
    std::int32_t value = 0;
    ASSERT_EQ(read(fd, &value, sizeof value), static_cast<ssize_t>(sizeof value));
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 30000));
    KillAndCheck(child, fd, value, false);
  }
}

}  // namespace
}  // namespace lq
