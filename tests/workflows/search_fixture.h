#pragma once
// Shared pieces of the formula-search tests: a draw list, a small in-memory library and a
// host that records what the run shows.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/search/search_texts.h"
#include "core/settings/formula_library.h"
#include "core/settings/settings_records.h"
#include "core/state/app_state.h"
#include "orchestration/formula_search.h"

namespace lq::test {

// `count` draws, newest first, periods 180101001 upward, numbers from a fixed generator.
inline std::vector<Draw> MakeDraws(int count) {
  std::vector<Draw> rows;
  unsigned x = 12345u;
  for (int i = count; i >= 1; --i) {
    x = x * 1103515245u + 12345u;
    char period[16], number[8];
    std::snprintf(period, sizeof period, "18%07d", i);
    std::snprintf(number, sizeof number, "%05u", (x >> 8) % 100000u);
    rows.push_back({period, number});
  }
  return rows;
}

inline void FillDraws(AppState& state, int count) {
  state.Write(kChangeDraws, [&](StateData& d) {
    d.draws.DeleteAll();
    for (Draw& draw : MakeDraws(count)) d.draws.InsertDraw(-1, std::move(draw));
  });
}

// The first `count` formulas of the built-in library.
inline std::vector<std::string> LibraryFormulas(std::size_t count) {
  std::vector<std::string> formulas;
  for (std::string_view f : BuiltInFormulaLibrary()) {
    if (formulas.size() == count) break;
    formulas.emplace_back(f);
  }
  return formulas;
}

// Records 1..n whose field 公式 holds the given values; past the last reads the last.
class MemoryLibrary final : public SettingsRecords {
 public:
  explicit MemoryLibrary(std::vector<FieldValue> formulas) : formulas_(std::move(formulas)) {}
  static MemoryLibrary Of(const std::vector<std::string>& texts) {
    std::vector<FieldValue> values(texts.begin(), texts.end());
    return MemoryLibrary(std::move(values));
  }
  void DbClose() override { open_ = false; }
  int DbRecordCount() override { return open_ ? static_cast<int>(formulas_.size()) : 0; }
  using SettingsRecords::ReadFields;
  std::optional<std::vector<FieldValue>> ReadFields(int record,
                                                    std::span<const std::string_view> fields) override {
    if (!open_ || formulas_.empty()) return std::nullopt;
    const int current = std::clamp(record, 1, static_cast<int>(formulas_.size()));
    ++reads_;
    std::vector<FieldValue> values;
    for (std::string_view field : fields)
      values.push_back(field == "公式" ? formulas_[static_cast<std::size_t>(current - 1)] : FieldValue{});
    return values;
  }
  bool WriteRecords(std::span<const RecordWrite>) override { return false; }
  int reads_ = 0;

 private:
  std::vector<FieldValue> formulas_;
  bool open_ = true;
};

struct Shown {
  long long f;
  std::string counter;
  std::string formula;
};

// Records the run's window side; `on_step(f)` runs at the message step after formula f and
// returns false to report the main window gone.
class RecordingHost final : public SearchHost {
 public:
  std::vector<Shown> shown;
  int closes = 0;
  int best_opened = 0;
  std::string best_result;
  std::string best_kind;
  std::function<bool(long long f)> on_step;

  void ShowFormula(long long f, const std::string& count_text, const std::string& formula) override {
    shown.push_back({f, SearchCounterText(f, count_text), formula});
  }
  bool ProcessEvents() override { return on_step ? on_step(shown.empty() ? 0 : shown.back().f) : true; }
  void CloseProgress() override { ++closes; }
  void ShowBestFormulas(const std::string& result, const std::string& kind) override {
    ++best_opened;
    best_result = result;
    best_kind = kind;
  }
};

}  // namespace lq::test
