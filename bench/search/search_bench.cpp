// The formula search run over the built-in 500-formula library.
//   worst case: 10,000 draws, 期数 1, no start period (every row is a round: 5 million
//   predictions per search);
//   common case: the start period 30 rows back.
// Each is measured as the program runs it (chunks over every core) and one formula at a time
// on one thread; both give the same result, which the benchmark checks once. The worst case is
// also measured beside a one-thread floor of compiled arithmetic (SearchAgainstFloor). Each
// reports `result_hash`, a hash of the result text, which a change to the evaluator must keep.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "../formula/compiled_arithmetic.h"
#include "core/settings/formula_library.h"
#include "core/state/app_state.h"
#include "orchestration/formula_search.h"

namespace lq {
namespace {

class Library final : public SettingsRecords {
 public:
  Library() {
    for (std::string_view f : BuiltInFormulaLibrary()) formulas_.emplace_back(f);
  }
  void DbClose() override {}
  int DbRecordCount() override { return static_cast<int>(formulas_.size()); }
  using SettingsRecords::ReadFields;
  std::optional<std::vector<FieldValue>> ReadFields(int record,
                                                    std::span<const std::string_view> fields) override {
    const int current = std::clamp(record, 1, static_cast<int>(formulas_.size()));
    return std::vector<FieldValue>(fields.size(), formulas_[static_cast<std::size_t>(current - 1)]);
  }
  bool WriteRecords(std::span<const RecordWrite>) override { return false; }

 private:
  std::vector<std::string> formulas_;
};

class QuietHost final : public SearchHost {
 public:
  void ShowFormula(long long, const std::string&, const std::string&) override {}
  bool ProcessEvents() override { return true; }
  void CloseProgress() override {}
  void ShowBestFormulas(const std::string&, const std::string&) override {}
};

void FillState(AppState& state, int draws, int start_rows_back) {
  state.Write(kChangeAll, [&](StateData& d) {
    unsigned x = 2024u;
    for (int i = draws; i >= 1; --i) {
      x = x * 1664525u + 1013904223u;
      char period[16], number[8];
      std::snprintf(period, sizeof period, "%09d", 100000000 + i);
      std::snprintf(number, sizeof number, "%05u", (x >> 9) % 100000u);
      d.draws.InsertDraw(-1, Draw{period, number});
    }
    d.start_period = start_rows_back > 0 ? d.draws.Period(start_rows_back) : std::string();
    for (auto& plan : d.plans) {
      plan.period_index = 0;    // 期数 1
      plan.code_index = 4;      // 码数 5
      plan.accuracy_index = 4;  // 50: about half the formulas are listed
    }
    d.mirrors.formula_count = "500";
  });
}

std::string RunSearch(AppState& state, const PlanKindInfo& kind, const SearchRunOptions& options) {
  Library library;
  QuietHost host;
  CancelToken cancel;
  BeginSearch(state, kind);
  SearchFormulas(kind, state, library, host, cancel, options);
  return state.Search().result;
}

// FNV-1a of the result text: a change to the evaluator that moves a single value text shows here.
std::uint32_t ResultHash(const std::string& result) {
  std::uint32_t hash = 2166136261u;
  for (const char c : result) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

void BM_Search(benchmark::State& bench, const char* kind_name, int start_rows_back, bool one_at_a_time) {
  AppState state;
  FillState(state, 10000, start_rows_back);
  const PlanKindInfo& kind = *FindPlanKindByName(kind_name);
  const SearchRunOptions options = one_at_a_time ? SearchRunOptions{1, 1} : SearchRunOptions{};
  const std::string reference = RunSearch(state, kind, {1, 1});
  if (RunSearch(state, kind, {}) != reference)
    throw std::runtime_error("chunked run differs from one at a time");
  std::size_t lines = 0;
  for (char c : reference) lines += c == '\n';
  for (auto _ : bench) benchmark::DoNotOptimize(RunSearch(state, kind, options));
  bench.counters["listed"] = static_cast<double>(lines);
  bench.counters["result_hash"] = static_cast<double>(ResultHash(reference));
}

// The floor: one thread working out the same predictions as compiled arithmetic on doubles
// (each library formula parsed once, one evaluation per round with the digits of its two letter
// rows), with no value text, no digit order and no judging.
double FloorSeconds(const AppState& state) {
  const DrawList draws = state.Read([](const StateData& d) { return d.draws; });
  const int rows = draws.RowCount();
  std::vector<std::array<int, 5>> digits(static_cast<std::size_t>(rows) + 2);
  for (int row = 0; row < rows; ++row) {
    const std::string& number = draws.Number(row);
    for (std::size_t k = 0; k < 5; ++k)
      digits[static_cast<std::size_t>(row)][k] = k < number.size() ? number[k] - '0' : 0;
  }
  std::vector<bench::CompiledArithmetic> formulas;
  for (std::string_view f : BuiltInFormulaLibrary()) formulas.emplace_back(f);
  const auto start = std::chrono::steady_clock::now();
  double sum = 0;
  for (const auto& formula : formulas) {
    for (int row = rows - 1; row >= 0; --row) {
      int letters[10];
      for (std::size_t k = 0; k < 5; ++k) {
        letters[k] = digits[static_cast<std::size_t>(row) + 1][k];
        letters[k + 5] = digits[static_cast<std::size_t>(row) + 2][k];
      }
      sum += formula.Evaluate(letters);
    }
  }
  benchmark::DoNotOptimize(sum);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The worst case as the program runs it, and the floor in the same run: the best of the
// iterations of each, and their ratio.
void BM_SearchAgainstFloor(benchmark::State& bench) {
  AppState state;
  FillState(state, 10000, 0);
  const PlanKindInfo& kind = *FindPlanKindByName("个位定位");
  const std::string reference = RunSearch(state, kind, {1, 1});
  double search = 1e9;
  double floor = 1e9;
  for (auto _ : bench) {
    const auto start = std::chrono::steady_clock::now();
    const std::string result = RunSearch(state, kind, {});
    search =
        std::min(search, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (result != reference) throw std::runtime_error("chunked run differs from one at a time");
    floor = std::min(floor, FloorSeconds(state));
  }
  bench.counters["search_ms"] = search * 1e3;
  bench.counters["floor_ms"] = floor * 1e3;
  bench.counters["ratio"] = search / floor;
  bench.counters["result_hash"] = static_cast<double>(ResultHash(reference));
}
BENCHMARK(BM_SearchAgainstFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

BENCHMARK_CAPTURE(BM_Search, worst_units_position, "个位定位", 0, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Search, worst_units_position_one_at_a_time, "个位定位", 0, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_Search, worst_five_star, "五星定位", 0, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Search, worst_units_big_small, "个位大小", 0, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Search, common_units_position, "个位定位", 30, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Search, common_units_position_one_at_a_time, "个位定位", 30, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace lq

BENCHMARK_MAIN();
