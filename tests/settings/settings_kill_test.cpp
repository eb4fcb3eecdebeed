// A process killed (SIGKILL) at random points while it writes the settings file, or while it
// makes the file at first start, never leaves a file that will not open: every field holds its
// old or its new value, and every write that had returned is in the file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/settings/settings_database.h"
#include "core/settings/settings_start.h"
#include "settings_cursor.h"
#include "temp_folder.h"

namespace lq {
namespace {

using test::DbGoTo;
using test::DbReadInt;
using test::DbReadText;
using test::DbWriteField;

constexpr std::int32_t kReady = -1;

// The sanitizer build runs every step many times slower; it looks for memory faults, so fewer
// rounds do there.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kWriteRounds = 8;
constexpr int kMakeRounds = 6;
#else
constexpr int kWriteRounds = 25;
constexpr int kMakeRounds = 12;
#endif

// A text of several database pages that differs with n, so a torn write shows.
std::string BigText(std::int64_t n) {
  const std::string unit = "第" + std::to_string(n) + "次保存;";
  std::string text;
  while (text.size() < 6000 + static_cast<std::size_t>(n % 7) * 1000) text += unit;
  return text;
}

std::int64_t NumberOf(const std::string& formula) {
  return formula.size() > 1 && formula[0] == 'v' ? std::stoll(formula.substr(1)) : -1;
}

void Report(int fd, std::int32_t value) {
  if (write(fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) _exit(3);
}

// The child: one iteration writes i into 期数, then 应用的公式 and 广告信息 of the same i in one
// transaction, and reports i once that returned. So the file always holds (f, f) or (f + 1, f).
[[noreturn]] void WriteUntilKilled(const std::string& path, int fd) {
  SettingsDatabase db;
  if (!db.DbOpen(path, "mzk") || !DbGoTo(db, 1)) _exit(2);
  std::int64_t i = NumberOf(DbReadText(db, "应用的公式")) + 1;
  Report(fd, kReady);
  for (;; ++i) {
    if (!DbWriteField(db, "期数", i)) _exit(4);
    const FieldWrite pair[] = {{"应用的公式", "v" + std::to_string(i)}, {"广告信息", BigText(i)}};
    if (!db.WriteFields(1, pair)) _exit(5);
    Report(fd, static_cast<std::int32_t>(i));
  }
}

TEST(SettingsKillTest, WritesKilledAtRandomPointsLeaveOldOrNewValues) {
  test::TempFolder folder;
  const std::string path = folder.File("lqycq.dll");
  {
    SettingsDatabase db;
    ASSERT_EQ(OpenSettingsDatabaseAtStart(db, folder.Path(), "mzk").problem, "");
    const FieldWrite start[] = {
        {"期数", std::int64_t{0}}, {"应用的公式", std::string("v0")}, {"广告信息", BigText(0)}};
    ASSERT_TRUE(db.WriteFields(1, start));
  }
  std::mt19937 rng(1103);
  for (int round = 0; round < kWriteRounds; ++round) {
    SCOPED_TRACE(round);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      WriteUntilKilled(path, fds[1]);
    }
    close(fds[1]);
    std::int32_t value = 0;
    ASSERT_EQ(read(fds[0], &value, sizeof value), static_cast<ssize_t>(sizeof value));
    ASSERT_EQ(value, kReady);
    // Once the first write has returned the writer is in its loop; the kill lands somewhere in it.
    ASSERT_EQ(read(fds[0], &value, sizeof value), static_cast<ssize_t>(sizeof value));
    std::int64_t last_reported = value;
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 30000));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << WEXITSTATUS(status);
    while (read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
      last_reported = value;
    }
    close(fds[0]);

    SettingsDatabase db;
    ASSERT_TRUE(db.DbOpen(path, "mzk")) << "the file no longer opens";
    ASSERT_TRUE(DbGoTo(db, 1));
    const std::int64_t saved = NumberOf(DbReadText(db, "应用的公式"));
    ASSERT_GE(saved, 0);
    EXPECT_EQ(DbReadText(db, "广告信息"), BigText(saved)) << "the pair was torn";
    const std::int64_t periods = DbReadInt(db, "期数");
    EXPECT_TRUE(periods == saved || periods == saved + 1) << periods << " vs " << saved;
    EXPECT_GE(saved, last_reported) << "a write that had returned was lost";
    EXPECT_LE(saved, last_reported + 1);
    EXPECT_EQ(DbReadText(db, "进行"), "进行中...") << "an untouched field changed";
  }
}

TEST(SettingsKillTest, FirstStartKilledWhileMakingTheFileStartsCleanNextTime) {
  // How long the file takes to make, so the kills land inside that time.
  auto begin = std::chrono::steady_clock::now();
  {
    test::TempFolder folder;
    SettingsDatabase db;
    ASSERT_EQ(OpenSettingsDatabaseAtStart(db, folder.Path(), "mzk").problem, "");
  }
  auto make_time =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);
  // The machine's speed changes while the test runs: a child that ended before its kill does
  // not count, and the kills come sooner after the start from then on, until enough of them
  // have landed inside the making. The bound on rounds only ends a broken run.
  std::mt19937 rng(2018);
  int killed = 0;
  for (int round = 0; killed < kMakeRounds && round < kMakeRounds * 20; ++round) {
    SCOPED_TRACE(round);
    test::TempFolder folder;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      Report(fds[1], kReady);
      SettingsDatabase db;
      OpenSettingsDatabaseAtStart(db, folder.Path(), "mzk");
      _exit(0);
    }
    close(fds[1]);
    std::int32_t value = 0;
    ASSERT_EQ(read(fds[0], &value, sizeof value), static_cast<ssize_t>(sizeof value));
    close(fds[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % (make_time.count() + 1)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFSIGNALED(status))
      ++killed;
    else
      make_time /= 2;

    SettingsDatabase db;
    const SettingsStartReport report = OpenSettingsDatabaseAtStart(db, folder.Path(), "mzk");
    ASSERT_EQ(report.problem, "");
    ASSERT_EQ(db.DbRecordCount(), 500);
    ASSERT_TRUE(DbGoTo(db, 500));
    EXPECT_FALSE(DbReadText(db, "公式").empty());
    ASSERT_TRUE(DbGoTo(db, 1));
    EXPECT_EQ(DbReadText(db, "群发数量"), "5");
  }
  EXPECT_EQ(killed, kMakeRounds) << "too few kills landed while the file was being made";
}

}  // namespace
}  // namespace lq
