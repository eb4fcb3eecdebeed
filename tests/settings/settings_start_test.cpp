// Opening the settings file at start: the first start writes the built-in records, later
// starts open the file as it is, and a file that cannot be opened is reported once.
#include "core/settings/settings_start.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

#include "core/kinds/plan_kind.h"
#include "core/settings/built_in_records.h"
#include "core/settings/formula_library.h"
#include "settings_cursor.h"
#include "temp_folder.h"

namespace lq {
namespace {

using test::DbGoTo;
using test::DbReadInt;
using test::DbReadText;
using test::DbWriteField;

// The first start in an empty folder makes lqycq.dll there and fills the formula records, the
// per-kind and per-group records and the general fields, reporting created with no problem.
TEST(SettingsStartTest, FirstStartWritesTheBuiltInRecords) {
  test::TempFolder folder;
  SettingsDatabase db;
  const SettingsStartReport report = OpenSettingsDatabaseAtStart(db, folder.Path(), "mzk");
  EXPECT_TRUE(report.created);
  EXPECT_EQ(report.problem, "");
  EXPECT_EQ(report.path, folder.File("lqycq.dll"));
  ASSERT_TRUE(db.IsOpen());
  EXPECT_FALSE(std::filesystem::exists(report.path + ".new")) << "no scratch file is left behind";
  // An unkeyed SQLite file begins with the text "SQLite format 3", so its absence in the first 15
  // bytes shows the file on disk is keyed.
  EXPECT_NE(test::ReadBytes(report.path).substr(0, 15), "SQLite format 3") << "the file is enciphered";

  const auto library = BuiltInFormulaLibrary();
  ASSERT_GE(library.size(), 500u);
  // One record per library formula, in library order, so record r holds library[r - 1].
  ASSERT_EQ(db.DbRecordCount(), static_cast<int>(library.size()));
  for (int record = 1; record <= db.DbRecordCount(); ++record) {
    ASSERT_TRUE(DbGoTo(db, record));
    ASSERT_EQ(DbReadText(db, "公式"), library[static_cast<std::size_t>(record - 1)]) << record;
  }
  // Each plan kind owns one record, which starts with 期数 2, that kind's starting 码数 and a
  // non-empty 应用的公式.
  for (const PlanKindInfo& kind : PlanKinds()) {
    SCOPED_TRACE(kind.name);
    ASSERT_TRUE(DbGoTo(db, kind.record));
    EXPECT_EQ(DbReadInt(db, "期数"), 2);
    EXPECT_EQ(DbReadInt(db, "码数"), kind.start_code_index);
    EXPECT_FALSE(DbReadText(db, "应用的公式").empty());
  }
  for (const GroupInfo& group : Groups()) {
    ASSERT_TRUE(DbGoTo(db, group.label_record));
    EXPECT_EQ(DbReadText(db, "参数"), group.name);
  }
  const std::vector<std::string> labels = {"个位", "十位", "百位", "千位", "万位", "后二",
                                           "前二", "后三", "中三", "前三", "五星"};
  // Records 1 to 11 carry these labels in 参数, in this order.
  for (int record = 1; record <= 11; ++record) {
    ASSERT_TRUE(DbGoTo(db, record));
    EXPECT_EQ(DbReadText(db, "参数"), labels[static_cast<std::size_t>(record - 1)]);
  }
  // The general fields are read from record 1.
  ASSERT_TRUE(DbGoTo(db, 1));
  const std::pair<const char*, const char*> general[] = {
      {"进行", "进行中..."}, {"中", "中了√"},   {"挂", "挂了×"},   {"左括号", "【"},
      {"右括号", "】"},      {"公式数", "500"}, {"群发数量", "5"}, {"广告信息", ""}};
  for (const auto& [field, text] : general) EXPECT_EQ(DbReadText(db, field), text) << field;
  // Record 46 is expected to hold neither an applied formula nor a label.
  ASSERT_TRUE(DbGoTo(db, 46));
  EXPECT_EQ(DbReadText(db, "应用的公式"), "");
  EXPECT_EQ(DbReadText(db, "参数"), "");
}

// Every file in `folder` with its permission bits.
std::map<std::string, unsigned> FileModes(const std::string& folder) {
  // Maps each file name to its mode bits; lstat reports a link itself rather than its target, and
  // an entry that lstat fails on is left out.
  std::map<std::string, unsigned> modes;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    struct stat info {};
    if (::lstat(entry.path().c_str(), &info) == 0)
      modes[entry.path().filename().string()] = static_cast<unsigned>(info.st_mode) & 07777;
  }
  return modes;
}

// The settings file, its rollback journal and its WAL files are owner-only from their first
// byte, whatever the umask: each is listed while it exists.
TEST(SettingsStartTest, SettingsFileAndItsJournalsAreOwnerOnlyWhateverTheUmask) {
  // Under umask 0 new files would be open to others by default, so owner-only modes under both
  // masks show the modes are set by the code itself; umask returns the old mask, which is put back
  // at the end of each round.
  for (const mode_t mask : {mode_t{022}, mode_t{0}}) {
    SCOPED_TRACE(mask);
    const mode_t before = ::umask(mask);
    test::TempFolder folder;
    SettingsDatabase db;
    const SettingsStartReport report = OpenSettingsDatabaseAtStart(db, folder.Path(), "mzk");
    ASSERT_TRUE(report.created);
    EXPECT_EQ(FileModes(folder.Path()), (std::map<std::string, unsigned>{{"lqycq.dll", 0600}}));

    // A save under way: the rollback journal exists until the transaction ends.
    sqlite3* raw = OpenKeyedConnection(report.path, "mzk", false);
    ASSERT_NE(raw, nullptr);
    // BEGIN IMMEDIATE takes the write lock at once, and the UPDATE makes SQLite write the rollback
    // journal, which stays on disk until the ROLLBACK.
    ASSERT_EQ(sqlite3_exec(raw, "BEGIN IMMEDIATE; UPDATE records SET \"进行\" = 'x' WHERE id = 1;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(FileModes(folder.Path()),
              (std::map<std::string, unsigned>{{"lqycq.dll", 0600}, {"lqycq.dll-journal", 0600}}));
    ASSERT_EQ(sqlite3_exec(raw, "ROLLBACK;", nullptr, nullptr, nullptr), SQLITE_OK);

    // Write-ahead logging, should the file ever be switched to it.
    db.DbClose();
    // db is closed first so raw is the only connection; the switch to WAL plus one write create
    // the -wal and -shm files, which remain while raw is open.
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA journal_mode=WAL; UPDATE records SET \"进行\" = 'y' WHERE id = 1;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(FileModes(folder.Path()),
              (std::map<std::string, unsigned>{
                  {"lqycq.dll", 0600}, {"lqycq.dll-shm", 0600}, {"lqycq.dll-wal", 0600}}));
    sqlite3_close(raw);
    ::umask(before);
  }
}

// Changes made in one session must still be there after a second start.
TEST(SettingsStartTest, SecondStartOpensTheFileUnchanged) {
  test::TempFolder folder;
  std::string path;
  {
    SettingsDatabase db;
    path = OpenSettingsDatabaseAtStart(db, folder.Path(), "mzk").path;
    ASSERT_TRUE(DbGoTo(db, 1));
    ASSERT_TRUE(DbWriteField(db, "进行", std::string("等待")));
    ASSERT_TRUE(DbGoTo(db, 12));
    ASSERT_TRUE(DbWriteField(db, "码数", std::int64_t{5}));
  }
  // Read after the first SettingsDatabase has gone out of scope, so these are the bytes the first
  // session left.
  const std::string bytes = test::ReadBytes(path);
  SettingsDatabase db;
  const SettingsStartReport report = OpenSettingsDatabaseAtStart(db, folder.Path(), "mzk");
  EXPECT_FALSE(report.created);
  EXPECT_EQ(report.problem, "");
  // Byte-for-byte equal: the second start writes nothing, not even the built-in records again.
  EXPECT_EQ(test::ReadBytes(path), bytes);
  ASSERT_TRUE(DbGoTo(db, 1));
  EXPECT_EQ(DbReadText(db, "进行"), "等待");
  ASSERT_TRUE(DbGoTo(db, 12));
  EXPECT_EQ(DbReadInt(db, "码数"), 5);
}

TEST(SettingsStartTest, OtherPasswordsKeyTheFile) {
  test::TempFolder folder;
  // Quotes, a semicolon and non-ASCII text check that the password reaches the key intact.
  const std::string password = "p'a\"ss; 密码";
  {
    SettingsDatabase db;
    EXPECT_EQ(OpenSettingsDatabaseAtStart(db, folder.Path(), password).problem, "");
  }
  SettingsDatabase db;
  // The default password does not open a file keyed with another one.
  EXPECT_FALSE(db.DbOpen(folder.File("lqycq.dll"), "mzk"));
  ASSERT_TRUE(db.DbOpen(folder.File("lqycq.dll"), password));
  EXPECT_EQ(DbReadText(db, "进行"), "进行中...");
}

// A file that exists but cannot be opened is left exactly as it is; the program runs on with
// empty reads and refused writes, and the start reports it once, naming the file.
TEST(SettingsStartTest, FileThatCannotBeOpenedIsReportedAndLeftAlone) {
  // Each case lays down a bad path with prepare and starts with password; the start must report it
  // and neither open nor replace it.
  struct Case {
    const char* name;
    void (*prepare)(const std::string& path);
    const char* password;
  };
  const Case cases[] = {
      {"wrong password", [](const std::string& path) { ASSERT_TRUE(WriteBuiltInDatabase(path, "mzk")); },
       "mzq"},
      {"corrupt file",
       [](const std::string& path) {
         std::string junk(4096, '\0');
         // The junk comes from a fixed formula, so it is the same on every run.
         for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 7919) % 251);
         test::WriteBytes(path, junk);
       },
       "mzk"},
      {"cut-off file",
       [](const std::string& path) {
         ASSERT_TRUE(WriteBuiltInDatabase(path, "mzk"));
         // Keeps only the first 1000 bytes of a whole database file.
         test::WriteBytes(path, test::ReadBytes(path).substr(0, 1000));
       },
       "mzk"},
      {"empty file", [](const std::string& path) { test::WriteBytes(path, ""); }, "mzk"},
      {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }, "mzk"},
      {"dangling link",
       [](const std::string& path) { std::filesystem::create_symlink(path + ".gone", path); }, "mzk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder folder;
    const std::string path = folder.File("lqycq.dll");
    c.prepare(path);
    // symlink_status does not follow the link, so a dangling link reports as a link rather than as
    // missing.
    const auto type_before = std::filesystem::symlink_status(path).type();
    const bool was_file = type_before == std::filesystem::file_type::regular;
    // Only a regular file has bytes to compare; the folder and the link are checked by type alone.
    const std::string before = was_file ? test::ReadBytes(path) : std::string();

    SettingsDatabase db;
    const SettingsStartReport report = OpenSettingsDatabaseAtStart(db, folder.Path(), c.password);
    EXPECT_FALSE(report.created);
    EXPECT_NE(report.problem.find(path), std::string::npos) << report.problem;
    EXPECT_FALSE(db.IsOpen());
    // With no file open, moving fails, text reads give "", numbers read 0 and writes return false.
    EXPECT_FALSE(DbGoTo(db, 1));
    EXPECT_EQ(DbReadText(db, "进行"), "");
    EXPECT_EQ(DbReadInt(db, "期数"), 0);
    EXPECT_FALSE(DbWriteField(db, "进行", std::string("x")));
    if (was_file) {
      EXPECT_EQ(test::ReadBytes(path), before);
    }
    // The start put no new file or folder in place of the bad path.
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), type_before) << "nothing replaced it";
  }
}

// A file written with another password is most likely whole: the message names the key to
// put back and says not to delete the file. A file that is cut off or empty gets no such word.
TEST(SettingsStartTest, WrongPasswordNamesTheKeyAndSparesTheFile) {
  test::TempFolder folder;
  const std::string path = folder.File("lqycq.dll");
  ASSERT_TRUE(WriteBuiltInDatabase(path, "mzk"));
  SettingsDatabase db;
  std::string problem = OpenSettingsDatabaseAtStart(db, folder.Path(), "other").problem;
  EXPECT_NE(problem.find("[database] password"), std::string::npos) << problem;
  EXPECT_NE(problem.find("多半完好"), std::string::npos) << problem;
  EXPECT_NE(problem.find("不要删除"), std::string::npos) << problem;
  // The same file still opens with the right key, so the failed start left it usable; one
  // SettingsDatabase is reused across starts.
  EXPECT_TRUE(OpenSettingsDatabaseAtStart(db, folder.Path(), "mzk").problem.empty());
  // Closed before the file is cut, so the next start opens it afresh.
  db.DbClose();

  // The cut-off file and then the empty file both fail even with the right password, so the
  // message names the path but not that the file is likely whole.
  test::WriteBytes(path, test::ReadBytes(path).substr(0, 1000));
  problem = OpenSettingsDatabaseAtStart(db, folder.Path(), "mzk").problem;
  EXPECT_NE(problem.find(path), std::string::npos) << problem;
  EXPECT_EQ(problem.find("多半完好"), std::string::npos) << problem;
  test::WriteBytes(path, "");
  problem = OpenSettingsDatabaseAtStart(db, folder.Path(), "mzk").problem;
  EXPECT_EQ(problem.find("多半完好"), std::string::npos) << problem;
}

// A start given a folder that does not exist reports it and does not create it.
TEST(SettingsStartTest, MissingFolderIsReported) {
  test::TempFolder folder;
  const std::string missing = folder.File("no-such-folder");
  SettingsDatabase db;
  const SettingsStartReport report = OpenSettingsDatabaseAtStart(db, missing, "mzk");
  EXPECT_FALSE(report.created);
  EXPECT_NE(report.problem.find(missing), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(SettingsStartTest, ReadOnlyFolderIsReported) {
  // The superuser ignores permission bits, so a read-only folder would not stop it.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  {
    // Nothing there yet: the file cannot be made.
    test::TempFolder folder;
    // Owner read and search only: existing entries can be listed and opened, but no new one can be
    // added.
    std::filesystem::permissions(folder.Path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    SettingsDatabase db;
    const SettingsStartReport report = OpenSettingsDatabaseAtStart(db, folder.Path(), "mzk");
    EXPECT_NE(report.problem.find(report.path), std::string::npos);
    // The failed start leaves nothing open, so the write is refused.
    EXPECT_FALSE(DbWriteField(db, "进行", std::string("x")));
  }
  {
    // A file that opens but cannot be written: reads work, writes are refused, start says so.
    test::TempFolder folder;
    // The file is made before the folder loses its write bit.
    ASSERT_TRUE(WriteBuiltInDatabase(folder.File("lqycq.dll"), "mzk"));
    std::filesystem::permissions(folder.Path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    SettingsDatabase db;
    const SettingsStartReport report = OpenSettingsDatabaseAtStart(db, folder.Path(), "mzk");
    EXPECT_NE(report.problem.find(report.path), std::string::npos);
    EXPECT_EQ(DbReadText(db, "进行"), "进行中...");
    // SQLite keeps its rollback journal beside the file, which the folder can no longer take, so
    // the write fails and the read after it still gives the old value.
    EXPECT_FALSE(DbWriteField(db, "进行", std::string("x")));
    EXPECT_EQ(DbReadText(db, "进行"), "进行中...");
  }
}

}  // namespace
}  // namespace lq
