// Many threads on one real settings file at once: loads of every kind's settings, the saves of
// the kinds, the advert's saves and the settings window's saves. Afterwards every record holds
// only values written for it, every save that reported success is on disk, and every load saw
// each kind's own values.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "../settings/temp_folder.h"
#include "core/settings/settings_database.h"
#include "core/settings/settings_start.h"
#include "orchestration/general_settings.h"
#include "orchestration/plan_orchestration.h"

namespace lq {
namespace {

// The sanitizer build runs every step many times slower; it looks for memory faults, so fewer
// rounds do there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kRounds = 40;
#else
constexpr int kRounds = 150;
#endif
constexpr int kKindSavers = 3;
constexpr int kLoaders = 2;
constexpr int kMinLoads = 10;

using Key = std::pair<int, std::string>;  // record, field

// What a writer meant to store: every value it tried per (record, field), and the values of
// its last save that reported success.
struct Intents {
  std::map<Key, std::set<std::string>> tried;
  std::map<Key, std::string> last_stored;

  void Tried(int record, const std::string& field, const std::string& value) {
    tried[{record, field}].insert(value);
  }
  void Stored(int record, const std::string& field, const std::string& value) {
    last_stored[{record, field}] = value;
  }
};

std::string Show(const FieldValue& value) {
  if (const auto* i = std::get_if<std::int64_t>(&value)) return "#" + std::to_string(*i);
  if (const auto* d = std::get_if<double>(&value)) return "#" + std::to_string(static_cast<std::int64_t>(*d));
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  return "NULL";
}
std::string ShowInt(std::int64_t i) { return "#" + std::to_string(i); }

// The values of save i of record r: a formula naming both, and counts derived from both.
int PeriodsOf(int record, int i) { return (record + i) % 20; }
int CodesOf(int record, int i) { return (record * 7 + i) % 9; }
std::string FormulaOf(int record, int i) { return "K" + std::to_string(record) + "#" + std::to_string(i); }

// The settings window's texts of save j.
SettingsMirrors WindowTexts(int j) {
  const std::string n = std::to_string(j);
  SettingsMirrors m;
  m.in_progress = "进行#" + n;
  m.hit = "中#" + n;
  m.miss = "挂#" + n;
  m.left_bracket = "【#" + n;
  m.right_bracket = "】#" + n;
  m.formula_count = "公式#" + n;
  m.send_count = "群发#" + n;
  for (std::size_t g = 0; g < m.group_labels.size(); ++g)
    m.group_labels[g] = "G" + std::to_string(g + 1) + "#" + n;
  return m;
}

// Record 1's fields as save j of the settings window (WindowTexts(j)) leaves them.
std::vector<std::pair<std::string, std::string>> RecordOneFields(int j) {
  const std::string n = std::to_string(j);
  return {{"进行", "进行#" + n}, {"中", "中#" + n},       {"挂", "挂#" + n},        {"左括号", "【#" + n},
          {"右括号", "】#" + n}, {"公式数", "公式#" + n}, {"群发数量", "群发#" + n}};
}

class SettingsStressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(OpenSettingsDatabaseAtStart(db_, folder_.Path(), "mzk").problem, "");
    ASSERT_GE(db_.DbRecordCount(), 45);
    for (int r = 1; r <= 45; ++r)
      for (const FieldInfo& field : kSettingsFields)
        initial_[{r, std::string(field.name)}] = Show(db_.ReadField(r, field.name));
  }

  // A load's view of record r is the initial tuple or one save's tuple of r.
  bool KindSeenWhole(const AppState& state, int r) const {
    const PlanSettings plan = state.Plan(r);
    const std::string& formula = plan.applied_formula;
    if (formula == initial_.at({r, "应用的公式"}))
      return ShowInt(plan.period_index) == initial_.at({r, "期数"}) &&
             ShowInt(plan.code_index) == initial_.at({r, "码数"});
    const std::string prefix = "K" + std::to_string(r) + "#";
    if (formula.rfind(prefix, 0) != 0) return false;
    const int i = std::stoi(formula.substr(prefix.size()));
    return plan.period_index == PeriodsOf(r, i) && plan.code_index == CodesOf(r, i);
  }

  // Record 1's words as a load stored them: all the initial ones, or all of one save.
  bool WordsSeenWhole(const AppState& state) const {
    const SettingsMirrors m = state.Mirrors();
    const std::vector<std::pair<std::string, std::string>> seen = {{"进行", m.in_progress},
                                                                   {"中", m.hit},
                                                                   {"挂", m.miss},
                                                                   {"左括号", m.left_bracket},
                                                                   {"右括号", m.right_bracket},
                                                                   {"公式数", m.formula_count},
                                                                   {"群发数量", m.send_count}};
    bool all_initial = true;
    for (const auto& [field, text] : seen)
      if (text != initial_.at({1, field})) all_initial = false;
    if (all_initial) return true;
    const auto hash = m.in_progress.rfind('#');
    if (hash == std::string::npos) return false;
    return seen == RecordOneFields(std::atoi(m.in_progress.c_str() + hash + 1));
  }

  test::TempFolder folder_;
  SettingsDatabase db_;
  std::map<Key, std::string> initial_;
};

TEST_F(SettingsStressTest, LoadsAndSavesOnManyThreadsKeepEveryRecordItsOwn) {
  std::atomic<bool> go{false};
  std::atomic<int> writers_left{kKindSavers + 2};
  const auto wait_for_go = [&go] {
    while (!go.load()) std::this_thread::yield();
  };

  std::vector<Intents> intents(kKindSavers + 2);
  std::vector<std::thread> threads;
  // The kinds' saves: saver t owns the records r with r % kKindSavers == t.
  for (int t = 0; t < kKindSavers; ++t) {
    threads.emplace_back([&, t] {
      AppState state;
      Intents& mine = intents[static_cast<std::size_t>(t)];
      wait_for_go();
      for (int i = 1; i <= kRounds; ++i) {
        for (int r = 1 + (i * 5 + t) % 3; r <= 45; r += 5 + t) {
          if (r % kKindSavers != t) continue;
          state.SetPeriodIndex(r, PeriodsOf(r, i));
          state.SetCodeIndex(r, CodesOf(r, i));
          state.SetAppliedFormula(r, FormulaOf(r, i));
          mine.Tried(r, "期数", ShowInt(PeriodsOf(r, i)));
          mine.Tried(r, "码数", ShowInt(CodesOf(r, i)));
          mine.Tried(r, "应用的公式", FormulaOf(r, i));
          if (SavePlanSettings(state, db_, r)) {
            mine.Stored(r, "期数", ShowInt(PeriodsOf(r, i)));
            mine.Stored(r, "码数", ShowInt(CodesOf(r, i)));
            mine.Stored(r, "应用的公式", FormulaOf(r, i));
          }
        }
      }
      --writers_left;
    });
  }
  // The advert's saves.
  threads.emplace_back([&] {
    Intents& mine = intents[kKindSavers];
    wait_for_go();
    for (int n = 1; n <= 2 * kRounds; ++n) {
      const std::string text = "广告#" + std::to_string(n);
      mine.Tried(1, "广告信息", text);
      if (SaveAdvertText(db_, text)) mine.Stored(1, "广告信息", text);
    }
    --writers_left;
  });
  // The settings window's saves.
  threads.emplace_back([&] {
    Intents& mine = intents[kKindSavers + 1];
    wait_for_go();
    for (int j = 1; j <= kRounds / 2; ++j) {
      const SettingsMirrors m = WindowTexts(j);
      for (const auto& [field, value] : RecordOneFields(j)) mine.Tried(1, field, value);
      for (int r = 1; r <= 11; ++r) mine.Tried(r, "参数", m.group_labels[static_cast<std::size_t>(r - 1)]);
      if (SaveGeneralSettings(db_, m)) {
        for (const auto& [field, value] : RecordOneFields(j)) mine.Stored(1, field, value);
        for (int r = 1; r <= 11; ++r) mine.Stored(r, "参数", m.group_labels[static_cast<std::size_t>(r - 1)]);
      }
    }
    --writers_left;
  });
  // The loads, each on a state of its own, checked after each pass.
  std::atomic<int> loads{0};
  std::atomic<int> torn_loads{0};
  std::vector<std::string> load_faults[kLoaders];
  for (int l = 0; l < kLoaders; ++l) {
    threads.emplace_back([&, l] {
      wait_for_go();
      for (int pass = 0; pass < kMinLoads || writers_left.load() > 0; ++pass) {
        AppState state;
        LoadPlanSettings(state, db_);
        ++loads;
        bool torn = false;
        for (int r = 1; r <= 45; ++r) {
          if (KindSeenWhole(state, r)) continue;
          torn = true;
          if (load_faults[l].size() < 5)
            load_faults[l].push_back(
                "record " + std::to_string(r) + " loaded as " + std::to_string(state.Plan(r).period_index) +
                "/" + std::to_string(state.Plan(r).code_index) + "/" + state.Plan(r).applied_formula);
        }
        if (!WordsSeenWhole(state)) {
          torn = true;
          if (load_faults[l].size() < 5)
            load_faults[l].push_back("record 1's words mixed: " + state.Mirrors().in_progress + " " +
                                     state.Mirrors().hit + " " + state.Mirrors().send_count);
        }
        if (torn) ++torn_loads;
      }
    });
  }
  go = true;
  for (std::thread& thread : threads) thread.join();

  Intents all;
  for (const Intents& one : intents) {
    for (const auto& [key, values] : one.tried) all.tried[key].insert(values.begin(), values.end());
    for (const auto& [key, value] : one.last_stored) all.last_stored[key] = value;
  }
  // What the file holds, read afresh.
  const std::string path = folder_.File("lqycq.dll");
  db_.DbClose();
  ASSERT_TRUE(db_.DbOpen(path, "mzk"));
  int foreign = 0;
  int lost = 0;
  std::vector<std::string> faults;
  for (int r = 1; r <= 45; ++r) {
    for (const FieldInfo& info : kSettingsFields) {
      const Key key{r, std::string(info.name)};
      const std::string stored = Show(db_.ReadField(r, info.name));
      const auto tried = all.tried.find(key);
      const bool own =
          stored == initial_.at(key) || (tried != all.tried.end() && tried->second.contains(stored));
      if (!own) {
        ++foreign;
        if (faults.size() < 8)
          faults.push_back("record " + std::to_string(r) + " " + key.second + " = " + stored);
      }
      const auto last = all.last_stored.find(key);
      if (last != all.last_stored.end() && last->second != stored) {
        ++lost;
        if (faults.size() < 8)
          faults.push_back("record " + std::to_string(r) + " " + key.second + " = " + stored + ", saved " +
                           last->second);
      }
    }
  }
  std::string shown;
  for (const std::string& f : faults) shown += "\n  " + f;
  for (const auto& list : load_faults)
    for (const std::string& f : list) shown += "\n  load: " + f;
  EXPECT_GE(loads.load(), kLoaders * kMinLoads);
  EXPECT_EQ(foreign, 0) << "fields holding values written for another record" << shown;
  EXPECT_EQ(lost, 0) << "fields whose last reported save is not on disk" << shown;
  EXPECT_EQ(torn_loads.load(), 0) << "of " << loads.load() << " loads saw another kind's values" << shown;
}

}  // namespace
}  // namespace lq
