// The record operations on a real settings file: current record, clamping, a closed database,
// type checks, numeric conversion, transactional writes across records, durability across
// reopen, and calls from several threads at once.
#include "core/settings/settings_database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "core/settings/built_in_records.h"
#include "core/settings/formula_library.h"
#include "core/settings/settings_start.h"
#include "settings_cursor.h"
#include "temp_folder.h"

namespace lq {
namespace {

using test::DbGoTo;
using test::DbReadField;
using test::DbReadInt;
using test::DbReadText;
using test::DbWriteField;

// Each test gets its own temporary folder and a database created fresh in it with the key "mzk".
// SetUp requires that the file was newly created with no problem reported, and keeps its path so
// Reopen and later opens reach the same file.
class SettingsDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const SettingsStartReport report = OpenSettingsDatabaseAtStart(db_, folder_.Path(), "mzk");
    ASSERT_TRUE(report.created);
    ASSERT_EQ(report.problem, "");
    path_ = report.path;
  }
  // Closing and opening again makes the checks that follow read what reached the file, not
  // anything the object still holds from before.
  void Reopen() {
    db_.DbClose();
    ASSERT_TRUE(db_.DbOpen(path_, "mzk"));
  }

  // Declared before db_, so folder_ is destroyed after it: members are destroyed in reverse order
  // of declaration.
  test::TempFolder folder_;
  SettingsDatabase db_;
  std::string path_;
};

TEST_F(SettingsDatabaseTest, GoToClampsToFirstAndLastRecord) {
  // One record per built-in formula; record n holds the formula at library index n-1 in its 公式
  // field.
  const int last = static_cast<int>(BuiltInFormulaLibrary().size());
  ASSERT_EQ(db_.DbRecordCount(), last);
  EXPECT_EQ(db_.CurrentRecord(), 1) << "record 1 is current after opening";
  struct Case {
    int requested;
    int expected;
  };
  // Rows 45 and 250 only work while the library has at least 250 entries. Out-of-range requests
  // clamp: 0, -7 and INT_MIN go to 1, and last+1 and INT_MAX go to last.
  const Case cases[] = {{1, 1},  {2, 2},       {45, 45},         {last, last},    {0, 1},
                        {-7, 1}, {INT_MIN, 1}, {last + 1, last}, {INT_MAX, last}, {250, 250}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    // DbGoTo reports success even when the number was clamped.
    EXPECT_TRUE(DbGoTo(db_, c.requested));
    EXPECT_EQ(db_.CurrentRecord(), c.expected);
    // Reading 公式 shows which record became current: a request for -7 must read library entry 0.
    EXPECT_EQ(DbReadText(db_, "公式"), BuiltInFormulaLibrary()[static_cast<std::size_t>(c.expected - 1)]);
  }
}

TEST_F(SettingsDatabaseTest, OneCurrentRecordServesEveryReaderAndWriter) {
  // Both names refer to one object, so they share a single current record.
  SettingsDatabase& reader = db_;
  SettingsDatabase& writer = db_;
  ASSERT_TRUE(DbGoTo(writer, 7));
  ASSERT_TRUE(DbWriteField(writer, "应用的公式", std::string("A+B")));
  EXPECT_EQ(DbReadText(reader, "应用的公式"), "A+B");
  ASSERT_TRUE(DbGoTo(reader, 8));
  // Going to record 8 through reader also moves the record that writer reads, and record 8 must
  // not hold the text written to 7.
  EXPECT_NE(DbReadText(writer, "应用的公式"), "A+B") << "the write went to record 7 only";
}

TEST_F(SettingsDatabaseTest, ClosedDatabaseReadsNothingAndRefusesWrites) {
  ASSERT_TRUE(DbGoTo(db_, 5));
  db_.DbClose();
  EXPECT_FALSE(db_.IsOpen());
  EXPECT_FALSE(DbGoTo(db_, 1));
  // A current record of 0 is what the cursor helpers take to mean that no database is open.
  EXPECT_EQ(db_.CurrentRecord(), 0);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(DbReadField(db_, "公式")));
  EXPECT_EQ(DbReadText(db_, "进行"), "");
  EXPECT_EQ(DbReadInt(db_, "期数"), 0);
  EXPECT_FALSE(DbWriteField(db_, "进行", std::string("x")));
  EXPECT_FALSE(DbWriteField(db_, "期数", std::int64_t{3}));
  const FieldWrite writes[] = {{"进行", std::string("x")}};
  // Calls that name their record are refused too, not only those that go through the current
  // record.
  EXPECT_FALSE(db_.WriteFields(1, writes));
  EXPECT_FALSE(db_.ReadFields(1, {"进行", "期数"}).has_value());
  EXPECT_TRUE(std::holds_alternative<std::monostate>(db_.ReadField(1, "进行")));
  EXPECT_EQ(db_.DbRecordCount(), 0);
  db_.DbClose();  // closing twice is harmless
  ASSERT_TRUE(db_.DbOpen(path_, "mzk"));
  ASSERT_TRUE(DbGoTo(db_, 1));
  // The default word is still in record 1, so none of the refused calls reached the file.
  EXPECT_EQ(DbReadText(db_, "进行"), kDefaultInProgressWord) << "no write reached the file";
}

TEST_F(SettingsDatabaseTest, WritesCheckFieldAndTypeAndConvertNumbers) {
  ASSERT_TRUE(DbGoTo(db_, 3));
  struct Case {
    const char* field;
    FieldValue value;
    bool accepted;
    FieldValue read_back;  // what the field holds afterwards
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // read_back is what the field holds after that row, with the rows applied in order. After -3.7
  // is stored as -3, the refused text "5", NaN and monostate all leave -3. Likewise the refused 12
  // and 1.5 leave the empty text stored just before them. Unknown names, the empty name and id
  // read back as NULL.
  const Case cases[] = {
      {"期数", std::int64_t{9}, true, std::int64_t{9}},
      {"期数", 4.9, true, std::int64_t{4}},    // reals keep their integer part
      {"期数", -3.7, true, std::int64_t{-3}},  // toward zero
      {"码数", 0.0, true, std::int64_t{0}},
      {"期数", std::string("5"), false, std::int64_t{-3}},  // a text meets a numeric field
      {"期数", nan, false, std::int64_t{-3}},
      {"期数", std::monostate{}, false, std::int64_t{-3}},
      {"应用的公式", std::string("A*B-C"), true, std::string("A*B-C")},
      {"应用的公式", std::string(), true, std::string()},
      {"应用的公式", std::int64_t{12}, false, std::string()},  // a number meets a text field
      {"应用的公式", 1.5, false, std::string()},
      {"不存在", std::string("x"), false, std::monostate{}},
      {"", std::int64_t{1}, false, std::monostate{}},
      {"id", std::int64_t{99}, false, std::monostate{}},  // the key column is no field
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(DbWriteField(db_, c.field, c.value), c.accepted);
    // FieldValue equality compares the alternative as well as the value, so an integer 4 never
    // equals the real 4.9 that was written.
    EXPECT_EQ(DbReadField(db_, c.field), c.read_back);
  }
  // Writes through the cursor never move the current record.
  EXPECT_EQ(db_.CurrentRecord(), 3);
  Reopen();
  ASSERT_TRUE(DbGoTo(db_, 3));
  EXPECT_EQ(DbReadInt(db_, "期数"), -3);
  EXPECT_EQ(DbReadInt(db_, "码数"), 0);
  EXPECT_EQ(DbReadText(db_, "应用的公式"), "");
}

// Readers do not convert between types: the integer 期数 read as text gives "", and 公式数, which holds
// the text "500", gives 0 and not 500 when read as an integer.
TEST_F(SettingsDatabaseTest, ReadersTakeTheTypeTheyAskFor) {
  ASSERT_TRUE(DbGoTo(db_, 1));
  EXPECT_EQ(DbReadInt(db_, "期数"), kDefaultPeriodIndex);
  EXPECT_EQ(DbReadText(db_, "期数"), "") << "an integer field read as text";
  EXPECT_EQ(DbReadInt(db_, "公式数"), 0) << "a text field read as integer";
  EXPECT_EQ(DbReadText(db_, "公式数"), "500");
  EXPECT_EQ(DbReadText(db_, "没有这个字段"), "");
}

TEST_F(SettingsDatabaseTest, WritesAreDurableAcrossReopen) {
  const std::string long_text(20000, 'x');
  ASSERT_TRUE(DbGoTo(db_, 1));
  // Line breaks and non-ASCII text must come back byte for byte.
  ASSERT_TRUE(DbWriteField(db_, "广告信息", std::string("欢迎光临\r\n第二行")));
  ASSERT_TRUE(DbGoTo(db_, 11));
  ASSERT_TRUE(DbWriteField(db_, "参数", std::string()));
  ASSERT_TRUE(DbGoTo(db_, 45));
  ASSERT_TRUE(DbWriteField(db_, "码数", std::int64_t{8}));
  ASSERT_TRUE(DbGoTo(db_, 500));
  ASSERT_TRUE(DbWriteField(db_, "应用的公式", long_text));
  // A second object opens the same file, as the next start of the program would.
  db_.DbClose();
  // A new object proves the values are in the file and not only in the first object.
  SettingsDatabase again;
  ASSERT_TRUE(again.DbOpen(path_, "mzk"));
  ASSERT_TRUE(DbGoTo(again, 1));
  EXPECT_EQ(DbReadText(again, "广告信息"), "欢迎光临\r\n第二行");
  ASSERT_TRUE(DbGoTo(again, 11));
  EXPECT_EQ(DbReadText(again, "参数"), "");
  ASSERT_TRUE(DbGoTo(again, 45));
  EXPECT_EQ(DbReadInt(again, "码数"), 8);
  ASSERT_TRUE(DbGoTo(again, 500));
  EXPECT_EQ(DbReadText(again, "应用的公式"), long_text);
}

TEST_F(SettingsDatabaseTest, SeveralFieldsAreWrittenAllOrNothing) {
  ASSERT_TRUE(DbGoTo(db_, 20));
  const std::int64_t periods = DbReadInt(db_, "期数");
  const std::int64_t codes = DbReadInt(db_, "码数");
  const std::string formula = DbReadText(db_, "应用的公式");
  // Each refused list has one bad item: a number for a text field, an unknown field, or a text for
  // a numeric field. The empty list is refused as well. None of the valid items before the bad one
  // may land.
  const std::vector<std::vector<FieldWrite>> refused = {
      {{"期数", std::int64_t{5}}, {"码数", std::int64_t{6}}, {"应用的公式", std::int64_t{1}}},
      {{"期数", std::int64_t{5}}, {"没有", std::string("x")}},
      {{"应用的公式", std::string("A")}, {"码数", std::string("6")}},
      {},
  };
  for (const auto& writes : refused) {
    EXPECT_FALSE(db_.WriteFields(20, writes));
    EXPECT_EQ(DbReadInt(db_, "期数"), periods);
    EXPECT_EQ(DbReadInt(db_, "码数"), codes);
    EXPECT_EQ(DbReadText(db_, "应用的公式"), formula);
  }
  const FieldWrite save[] = {
      {"期数", std::int64_t{7}}, {"码数", 3.0}, {"应用的公式", std::string("(A+F)*3")}};
  ASSERT_TRUE(db_.WriteFields(20, save));
  Reopen();
  ASSERT_TRUE(DbGoTo(db_, 20));
  EXPECT_EQ(DbReadInt(db_, "期数"), 7);
  EXPECT_EQ(DbReadInt(db_, "码数"), 3);
  EXPECT_EQ(DbReadText(db_, "应用的公式"), "(A+F)*3");
}

TEST_F(SettingsDatabaseTest, RecordAddressedReadsClampTheRecordAndMakeItCurrent) {
  const int last = db_.DbRecordCount();
  const auto& library = BuiltInFormulaLibrary();
  struct Case {
    int requested;
    int expected;
  };
  const Case cases[] = {{1, 1}, {45, 45}, {0, 1}, {INT_MIN, 1}, {last + 1, last}, {INT_MAX, last}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    // ReadFields clamps like DbGoTo, returns one value per requested name in order (NULL for an
    // unknown name), and leaves the clamped record current.
    const auto values = db_.ReadFields(c.requested, {"公式", "没有这个字段", "期数"});
    ASSERT_TRUE(values.has_value());
    ASSERT_EQ(values->size(), 3u);
    EXPECT_EQ(FieldText((*values)[0]), library[static_cast<std::size_t>(c.expected - 1)]);
    EXPECT_TRUE(std::holds_alternative<std::monostate>((*values)[1])) << "an unknown field reads as NULL";
    EXPECT_TRUE(std::holds_alternative<std::int64_t>((*values)[2]));
    EXPECT_EQ(db_.CurrentRecord(), c.expected);
  }
  // Record-addressed readers follow the same no-conversion rule as the cursor readers.
  EXPECT_EQ(db_.ReadText(1, "公式数"), "500");
  EXPECT_EQ(db_.ReadInt(1, "公式数"), 0) << "a text field read as integer";
  EXPECT_EQ(db_.ReadText(1, "期数"), "") << "an integer field read as text";
  EXPECT_EQ(db_.ReadInt(1, "期数"), kDefaultPeriodIndex);
}

TEST_F(SettingsDatabaseTest, WriteAcrossRecordsIsOneTransaction) {
  // Reads 参数 of the given record.
  const auto label = [this](int record) { return db_.ReadText(record, "参数"); };
  const std::string word = db_.ReadText(1, "进行");
  const std::string label1 = label(1);
  const std::string label11 = label(11);
  const int last = db_.DbRecordCount();
  // Each of these fails at its last record; nothing of the earlier records may stay.
  const std::vector<std::vector<RecordWrite>> refused = {
      {{1, {{"进行", std::string("新")}, {"参数", std::string("P1")}}}, {11, {{"期数", std::string("x")}}}},
      {{1, {{"参数", std::string("P1")}}},
       {11, {{"参数", std::string("P11")}}},
       {last + 1, {{"参数", std::string("Q")}}}},
      {{1, {{"参数", std::string("P1")}}}, {0, {{"参数", std::string("Q")}}}},
      {{1, {{"参数", std::string("P1")}}}, {11, {{"没有", std::string("x")}}}},
      {{1, {{"参数", std::string("P1")}}}, {11, {}}},
      {},
  };
  for (const auto& writes : refused) {
    EXPECT_FALSE(db_.WriteRecords(writes));
    EXPECT_EQ(db_.ReadText(1, "进行"), word);
    EXPECT_EQ(label(1), label1);
    EXPECT_EQ(label(11), label11);
    // Record last must stay empty, so a write to last+1 was not redirected to the last record.
    EXPECT_EQ(db_.ReadText(last, "参数"), "");
  }
  const std::vector<RecordWrite> save = {{1, {{"进行", std::string("新")}, {"参数", std::string("P1")}}},
                                         {11, {{"参数", std::string("P11")}}},
                                         {7, {{"期数", 4.0}}}};
  ASSERT_TRUE(db_.WriteRecords(save));
  // Current is the record written last in the list (7), not the highest number written.
  EXPECT_EQ(db_.CurrentRecord(), 7) << "the last record written is current";
  Reopen();
  EXPECT_EQ(db_.ReadText(1, "进行"), "新");
  EXPECT_EQ(label(1), "P1");
  EXPECT_EQ(label(11), "P11");
  EXPECT_EQ(db_.ReadInt(7, "期数"), 4);
}

TEST_F(SettingsDatabaseTest, UpdateFailingInsideTheTransactionRollsBackTheRecordsBeforeIt) {
  // The file itself refuses one value (as a full disk or an I/O error would refuse the
  // update): record 1 was updated inside the transaction, and must come back unchanged.
  db_.DbClose();
  // db_ was closed first, so this raw connection is the only one holding the file while the
  // trigger is added. The trigger aborts any update that sets 参数 to 'BOOM'.
  sqlite3* raw = OpenKeyedConnection(path_, "mzk", false);
  ASSERT_NE(raw, nullptr);
  ASSERT_EQ(sqlite3_exec(raw,
                         "CREATE TRIGGER refuse BEFORE UPDATE ON records WHEN NEW.\"参数\" = 'BOOM' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  ASSERT_TRUE(db_.DbOpen(path_, "mzk"));
  const std::vector<RecordWrite> save = {{1, {{"进行", std::string("新")}, {"参数", std::string("P1")}}},
                                         {2, {{"参数", std::string("BOOM")}}}};
  // Record 1 is updated first, then record 2 hits the trigger, so the call as a whole fails and
  // record 1 returns to its default values.
  EXPECT_FALSE(db_.WriteRecords(save));
  EXPECT_EQ(db_.ReadText(1, "进行"), kDefaultInProgressWord);
  EXPECT_EQ(db_.ReadText(1, "参数"), "个位");
  EXPECT_EQ(db_.ReadText(2, "参数"), "十位");
  // The connection is usable afterwards: no transaction was left open.
  EXPECT_TRUE(db_.WriteFields(2, {{"参数", std::string("P2")}}));
  Reopen();
  // After reopening, record 1 is unchanged and only the later single write to record 2 has reached
  // the file.
  EXPECT_EQ(db_.ReadText(1, "参数"), "个位");
  EXPECT_EQ(db_.ReadText(2, "参数"), "P2");
}

TEST_F(SettingsDatabaseTest, CallsFromSeveralThreadsEachStayOnTheirRecord) {
  // Each thread writes and reads back its own record with one call each, while the others do
  // the same: every read sees exactly the thread's own last write.
  std::vector<std::thread> threads;
  // Atomics because all four threads increment the same counters.
  std::atomic<int> failures{0};
  std::atomic<int> wrong_reads{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([this, t, &failures, &wrong_reads] {
      for (int i = 0; i < 40; ++i) {
        // Every value is unique per thread and pass: thread 2 on pass 5 writes 205 and "T205".
        const FieldWrite writes[] = {{"期数", std::int64_t{t * 100 + i}},
                                     {"应用的公式", "T" + std::to_string(t * 100 + i)}};
        // Thread t uses only record 100+t. Each write and read names its record, so another thread
        // moving the current record in between cannot redirect either call.
        if (!db_.WriteFields(100 + t, writes)) ++failures;
        const auto values = db_.ReadFields(100 + t, {"期数", "应用的公式"});
        if (!values || FieldInt((*values)[0]) != t * 100 + i ||
            FieldText((*values)[1]) != "T" + std::to_string(t * 100 + i))
          ++wrong_reads;
        // This read moves the current record elsewhere on every pass, so a call relying on the
        // current record instead of its own number would show up as a wrong read.
        db_.ReadText(200 + t, "公式");
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(wrong_reads.load(), 0);
  Reopen();
  for (int t = 0; t < 4; ++t) {
    // The last pass has i = 39, so thread 3, for example, must leave 339 and "T339" in record 103.
    EXPECT_EQ(db_.ReadInt(100 + t, "期数"), t * 100 + 39);
    EXPECT_EQ(db_.ReadText(100 + t, "应用的公式"), "T" + std::to_string(t * 100 + 39));
  }
}

}  // namespace
}  // namespace lq
