// The record operations on a real settings file: current record, clamping, a closed database,
// type checks, numeric conversion, transactional writes and durability across reopen.
#include "core/settings/settings_database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "core/settings/built_in_records.h"
#include "core/settings/formula_library.h"
#include "core/settings/settings_start.h"
#include "temp_folder.h"

namespace lq {
namespace {

class SettingsDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const SettingsStartReport report = OpenSettingsDatabaseAtStart(db_, folder_.Path(), "mzk");
    ASSERT_TRUE(report.created);
    ASSERT_EQ(report.problem, "");
    path_ = report.path;
  }
  void Reopen() {
    db_.DbClose();
    ASSERT_TRUE(db_.DbOpen(path_, "mzk"));
  }

  test::TempFolder folder_;
  SettingsDatabase db_;
  std::string path_;
};

TEST_F(SettingsDatabaseTest, GoToClampsToFirstAndLastRecord) {
  const int last = static_cast<int>(BuiltInFormulaLibrary().size());
  ASSERT_EQ(db_.RecordCount(), last);
  EXPECT_EQ(db_.CurrentRecord(), 1) << "record 1 is current after opening";
  struct Case {
    int requested;
    int expected;
  };
  const Case cases[] = {{1, 1},  {2, 2},       {45, 45},         {last, last},    {0, 1},
                        {-7, 1}, {INT_MIN, 1}, {last + 1, last}, {INT_MAX, last}, {250, 250}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    EXPECT_TRUE(db_.DbGoTo(c.requested));
    EXPECT_EQ(db_.CurrentRecord(), c.expected);
    EXPECT_EQ(db_.DbReadText("公式"), BuiltInFormulaLibrary()[static_cast<std::size_t>(c.expected - 1)]);
  }
}

TEST_F(SettingsDatabaseTest, OneCurrentRecordServesEveryReaderAndWriter) {
  SettingsRecords& reader = db_;
  SettingsRecords& writer = db_;
  ASSERT_TRUE(writer.DbGoTo(7));
  ASSERT_TRUE(writer.DbWriteField("应用的公式", std::string("A+B")));
  EXPECT_EQ(reader.DbReadText("应用的公式"), "A+B");
  ASSERT_TRUE(reader.DbGoTo(8));
  EXPECT_NE(writer.DbReadText("应用的公式"), "A+B") << "the write went to record 7 only";
}

TEST_F(SettingsDatabaseTest, ClosedDatabaseReadsNothingAndRefusesWrites) {
  ASSERT_TRUE(db_.DbGoTo(5));
  db_.DbClose();
  EXPECT_FALSE(db_.IsOpen());
  EXPECT_FALSE(db_.DbGoTo(1));
  EXPECT_EQ(db_.CurrentRecord(), 0);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(db_.DbReadField("公式")));
  EXPECT_EQ(db_.DbReadText("进行"), "");
  EXPECT_EQ(db_.DbReadInt("期数"), 0);
  EXPECT_FALSE(db_.DbWriteField("进行", std::string("x")));
  EXPECT_FALSE(db_.DbWriteField("期数", std::int64_t{3}));
  const FieldWrite writes[] = {{"进行", std::string("x")}};
  EXPECT_FALSE(db_.DbWriteFields(writes));
  db_.DbClose();  // closing twice is harmless
  ASSERT_TRUE(db_.DbOpen(path_, "mzk"));
  ASSERT_TRUE(db_.DbGoTo(1));
  EXPECT_EQ(db_.DbReadText("进行"), kDefaultInProgressWord) << "no write reached the file";
}

TEST_F(SettingsDatabaseTest, WritesCheckFieldAndTypeAndConvertNumbers) {
  ASSERT_TRUE(db_.DbGoTo(3));
  struct Case {
    const char* field;
    FieldValue value;
    bool accepted;
    FieldValue read_back;  // what the field holds afterwards
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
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
    EXPECT_EQ(db_.DbWriteField(c.field, c.value), c.accepted);
    EXPECT_EQ(db_.DbReadField(c.field), c.read_back);
  }
  EXPECT_EQ(db_.CurrentRecord(), 3);
  Reopen();
  ASSERT_TRUE(db_.DbGoTo(3));
  EXPECT_EQ(db_.DbReadInt("期数"), -3);
  EXPECT_EQ(db_.DbReadInt("码数"), 0);
  EXPECT_EQ(db_.DbReadText("应用的公式"), "");
}

TEST_F(SettingsDatabaseTest, ReadersTakeTheTypeTheyAskFor) {
  ASSERT_TRUE(db_.DbGoTo(1));
  EXPECT_EQ(db_.DbReadInt("期数"), kDefaultPeriodIndex);
  EXPECT_EQ(db_.DbReadText("期数"), "") << "an integer field read as text";
  EXPECT_EQ(db_.DbReadInt("公式数"), 0) << "a text field read as integer";
  EXPECT_EQ(db_.DbReadText("公式数"), "500");
  EXPECT_EQ(db_.DbReadText("没有这个字段"), "");
}

TEST_F(SettingsDatabaseTest, WritesAreDurableAcrossReopen) {
  const std::string long_text(20000, 'x');
  ASSERT_TRUE(db_.DbGoTo(1));
  ASSERT_TRUE(db_.DbWriteField("广告信息", std::string("欢迎光临\r\n第二行")));
  ASSERT_TRUE(db_.DbGoTo(11));
  ASSERT_TRUE(db_.DbWriteField("参数", std::string()));
  ASSERT_TRUE(db_.DbGoTo(45));
  ASSERT_TRUE(db_.DbWriteField("码数", std::int64_t{8}));
  ASSERT_TRUE(db_.DbGoTo(500));
  ASSERT_TRUE(db_.DbWriteField("应用的公式", long_text));
  // A second object opens the same file, as the next start of the program would.
  db_.DbClose();
  SettingsDatabase again;
  ASSERT_TRUE(again.DbOpen(path_, "mzk"));
  ASSERT_TRUE(again.DbGoTo(1));
  EXPECT_EQ(again.DbReadText("广告信息"), "欢迎光临\r\n第二行");
  ASSERT_TRUE(again.DbGoTo(11));
  EXPECT_EQ(again.DbReadText("参数"), "");
  ASSERT_TRUE(again.DbGoTo(45));
  EXPECT_EQ(again.DbReadInt("码数"), 8);
  ASSERT_TRUE(again.DbGoTo(500));
  EXPECT_EQ(again.DbReadText("应用的公式"), long_text);
}

TEST_F(SettingsDatabaseTest, SeveralFieldsAreWrittenAllOrNothing) {
  ASSERT_TRUE(db_.DbGoTo(20));
  const std::int64_t periods = db_.DbReadInt("期数");
  const std::int64_t codes = db_.DbReadInt("码数");
  const std::string formula = db_.DbReadText("应用的公式");
  const std::vector<std::vector<FieldWrite>> refused = {
      {{"期数", std::int64_t{5}}, {"码数", std::int64_t{6}}, {"应用的公式", std::int64_t{1}}},
      {{"期数", std::int64_t{5}}, {"没有", std::string("x")}},
      {{"应用的公式", std::string("A")}, {"码数", std::string("6")}},
      {},
  };
  for (const auto& writes : refused) {
    EXPECT_FALSE(db_.DbWriteFields(writes));
    EXPECT_EQ(db_.DbReadInt("期数"), periods);
    EXPECT_EQ(db_.DbReadInt("码数"), codes);
    EXPECT_EQ(db_.DbReadText("应用的公式"), formula);
  }
  const FieldWrite save[] = {
      {"期数", std::int64_t{7}}, {"码数", 3.0}, {"应用的公式", std::string("(A+F)*3")}};
  ASSERT_TRUE(db_.DbWriteFields(save));
  Reopen();
  ASSERT_TRUE(db_.DbGoTo(20));
  EXPECT_EQ(db_.DbReadInt("期数"), 7);
  EXPECT_EQ(db_.DbReadInt("码数"), 3);
  EXPECT_EQ(db_.DbReadText("应用的公式"), "(A+F)*3");
}

TEST_F(SettingsDatabaseTest, CallsFromSeveralThreadsKeepTheConnectionWhole) {
  // Jobs never interleave in the program; a stray call from another thread must still not
  // corrupt the connection. Each thread writes whole-record values and reads them back.
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([this, t, &failures] {
      for (int i = 0; i < 40; ++i) {
        const FieldWrite writes[] = {{"期数", std::int64_t{t}}, {"应用的公式", "T" + std::to_string(t)}};
        db_.DbGoTo(100 + t);
        if (!db_.DbWriteFields(writes)) ++failures;
        db_.DbReadText("公式");
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  for (int t = 0; t < 4; ++t) {
    // Records written by different threads hold consistent pairs (the current record may have
    // moved between a thread's go-to and its write, but never inside one write).
    ASSERT_TRUE(db_.DbGoTo(100 + t));
    const std::string formula = db_.DbReadText("应用的公式");
    if (formula.starts_with("T")) {
      EXPECT_EQ(formula, "T" + std::to_string(db_.DbReadInt("期数")));
    }
  }
}

}  // namespace
}  // namespace lq
