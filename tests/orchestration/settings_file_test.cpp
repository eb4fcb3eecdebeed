// The orchestration over a real settings file: the stored settings at start, a load, the
// save of a kind, and a file that lacks records.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "../settings/temp_folder.h"
#include "core/settings/settings_database.h"
#include "orchestration/plan_orchestration.h"
#include "recording_records.h"

namespace lq {
namespace {

// Each test starts with a settings file opened in a fresh temporary folder and its plans loaded
// into state_. report_.path names that file, and the later reopens use it.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The open and the plan load happen in one call. The assertion below stops a test whose file
    // did not open before any read or save runs.
    report_ = OpenSettingsDatabaseAndLoadPlans(state_, db_, folder_.Path(), "mzk");
    ASSERT_TRUE(db_.IsOpen());
  }
  // Closing and opening the same path makes the reads that follow come from a fresh open of the
  // file.
  void Reopen() {
    db_.DbClose();
    ASSERT_TRUE(db_.DbOpen(report_.path, "mzk"));
  }
  // Keeps only the first `count` records of the file.
  void CutTo(int count) {
    // The fixture's connection is closed before a second, raw connection deletes rows. It is
    // opened again afterwards so that DbRecordCount sees the cut.
    db_.DbClose();
    sqlite3* raw = OpenKeyedConnection(report_.path, "mzk", false);
    ASSERT_NE(raw, nullptr);
    // Keeps the rows with the lowest rowids. With 45 records and count 30, fifteen rows go and
    // DbRecordCount must then report 30.
    const std::string sql =
        "DELETE FROM records WHERE rowid NOT IN (SELECT rowid FROM records ORDER BY rowid LIMIT " +
        std::to_string(count) + ");";
    ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    ASSERT_TRUE(db_.DbOpen(report_.path, "mzk"));
    ASSERT_EQ(db_.DbRecordCount(), count);
  }

  test::TempFolder folder_;
  SettingsDatabase db_;
  AppState state_;
  SettingsStartReport report_;
};

// For each of the 45 kinds, 期数, 码数 and the applied formula in the state must equal the file's
// fields. No plan text exists yet.
TEST_F(SettingsFileTest, StoredSettingsAreInTheStateOnceTheFileOpens) {
  for (int r = 1; r <= 45; ++r) {
    EXPECT_EQ(state_.Plan(r).period_index, db_.ReadInt(r, "期数")) << r;
    EXPECT_EQ(state_.Plan(r).code_index, db_.ReadInt(r, "码数")) << r;
    EXPECT_EQ(state_.AppliedFormula(r), db_.ReadText(r, "应用的公式")) << r;
    EXPECT_EQ(state_.PlanText(r), "");
  }
}

TEST_F(SettingsFileTest, SavedKindComesBackAtTheNextLoad) {
  state_.Write(kChangeDraws, [](StateData& d) { d.draws = test::SampleDraws(); });
  state_.SetPeriodIndex(38, 4);
  state_.SetCodeIndex(38, 2);
  state_.SetAppliedFormula(38, "B-C*2");
  ASSERT_TRUE(SavePlanSettings(state_, db_, 38));
  Reopen();
  // A separate AppState receives the load, so its values for kind 38 can only come from the
  // reopened file. The last check expects the right bracket word 】 to load along with the plans.
  AppState other;
  LoadPlanSettings(other, db_);
  EXPECT_EQ(other.Plan(38).period_index, 4);
  EXPECT_EQ(other.Plan(38).code_index, 2);
  EXPECT_EQ(other.AppliedFormula(38), "B-C*2");
  EXPECT_EQ(other.Mirrors().right_bracket, "】");
}

TEST_F(SettingsFileTest, SaveAgainstAFileLackingTheRecordWritesNothing) {
  // After the cut, record 44 no longer exists. Its save must report false and must not change
  // record 30, the last remaining record. A save to record 30 itself still succeeds.
  CutTo(30);
  const FieldValue before = db_.ReadField(30, "应用的公式");
  state_.SetAppliedFormula(44, "E*E");
  EXPECT_FALSE(SavePlanSettings(state_, db_, 44));
  EXPECT_EQ(db_.ReadField(30, "应用的公式"), before) << "the save landed on the last record";
  state_.SetAppliedFormula(30, "E*E");
  EXPECT_TRUE(SavePlanSettings(state_, db_, 30));
}

TEST_F(SettingsFileTest, ClosedFileSavesNothing) {
  db_.DbClose();
  // A save with the file closed reports false.
  EXPECT_FALSE(SavePlanSettings(state_, db_, 1));
}

}  // namespace
}  // namespace lq
