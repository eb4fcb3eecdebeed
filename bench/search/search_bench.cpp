// The formula search run over the built-in 500-formula library.
//   worst case: 10,000 draws, 期数 1, no start period (every row is a round: 5 million
//   predictions per search);
//   common case: the start period 30 rows back.
// Each is measured as the program runs it (chunks over every core) and one formula at a time
// on one thread; both give the same result, which the benchmark checks once. The worst case is
// also measured beside a one-thread floor: the library compiled to C++ (SearchAgainstFloor). Each
// reports `result_hash`, a hash of the result text, which a change to the evaluator must keep.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "compiled_formulas.h"
#include "compiled_plain.h"
#include "core/settings/formula_library.h"
#include "core/state/app_state.h"
#include "core/text/number_text.h"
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

// The letters' digits of every round of the floor: A-E from the row below it, F-J from the one
// below that.
std::vector<std::array<int, 10>> FloorRounds(const AppState& state) {
  const DrawList draws = state.Read([](const StateData& d) { return d.draws; });
  const int rows = draws.RowCount();
  std::vector<std::array<int, 5>> digits(static_cast<std::size_t>(rows) + 2);
  for (int row = 0; row < rows; ++row) {
    const std::string& number = draws.Number(row);
    for (std::size_t k = 0; k < 5; ++k)
      digits[static_cast<std::size_t>(row)][k] = k < number.size() ? number[k] - '0' : 0;
  }
  std::vector<std::array<int, 10>> rounds;
  for (int row = rows - 1; row >= 0; --row) {
    std::array<int, 10> letters{};
    for (std::size_t k = 0; k < 5; ++k) {
      letters[k] = digits[static_cast<std::size_t>(row) + 1][k];
      letters[k + 5] = digits[static_cast<std::size_t>(row) + 2][k];
    }
    rounds.push_back(letters);
  }
  return rounds;
}

// The floor: one thread working out the same predictions' value texts with the library compiled
// to C++ (compiled_formulas.h: one function per formula, each value written as the evaluator
// writes it; where the compiled code answers that the text leaves its ground, the evaluator's own
// turn), with no digit order and no judging.
double FloorSeconds(const std::vector<std::array<int, 10>>& rounds, long long& evaluated) {
  const auto start = std::chrono::steady_clock::now();
  char text[kRealTextCapacity];
  std::size_t length = 0;
  for (std::size_t k = 0; k < bench::compiled::CompiledLibrary().size(); ++k) {
    for (const auto& round : rounds) {
      const int(&letters)[10] = *reinterpret_cast<const int(*)[10]>(round.data());
      length += bench::compiled::CompiledValueText(k, letters, text, evaluated).size();
    }
  }
  benchmark::DoNotOptimize(length);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The plain floor: the same predictions' values in plain compiled arithmetic (no value rounded as
// written), each written by std::to_chars (compiled_plain.h).
double PlainFloorSeconds(const std::vector<std::array<int, 10>>& rounds) {
  const auto start = std::chrono::steady_clock::now();
  char text[32];
  std::size_t length = 0;
  for (std::size_t k = 0; k < bench::compiled_plain::LibrarySize(); ++k) {
    for (const auto& round : rounds) {
      const int(&letters)[10] = *reinterpret_cast<const int(*)[10]>(round.data());
      length += bench::compiled_plain::PlainValueText(k, letters, text);
    }
  }
  benchmark::DoNotOptimize(length);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The worst case as the program runs it (chunks over every core) and on one thread, and the
// one-thread floor in the same run: the best of the iterations of each. `ratio` is the program's
// run over the floor, `ratio_one_thread` the one-thread run over it (the same work on both
// sides); `ratio_one_thread_plain` the one-thread run over the plain floor (plain compiled
// arithmetic and std::to_chars, no value rounded as written). The floor gives the evaluator's value texts,
// which is checked once for every formula and round before timing.
void BM_SearchAgainstFloor(benchmark::State& bench) {
  AppState state;
  FillState(state, 10000, 0);
  const PlanKindInfo& kind = *FindPlanKindByName("个位定位");
  const std::string reference = RunSearch(state, kind, {1, 1});
  const std::vector<std::array<int, 10>> rounds = FloorRounds(state);
  long long evaluated = 0;
  const std::string difference = bench::compiled::CheckCompiledLibrary(rounds, evaluated);
  if (!difference.empty()) {
    bench.SkipWithError(difference.c_str());
    return;
  }
  double search = 1e9;
  double one_thread = 1e9;
  double floor = 1e9;
  double plain_floor = 1e9;
  const auto seconds_since = [](std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  for (auto _ : bench) {
    auto start = std::chrono::steady_clock::now();
    const std::string result = RunSearch(state, kind, {});
    search = std::min(search, seconds_since(start));
    if (result != reference) throw std::runtime_error("chunked run differs from one at a time");
    start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(RunSearch(state, kind, {1, 1}));
    one_thread = std::min(one_thread, seconds_since(start));
    long long ignored = 0;
    floor = std::min(floor, FloorSeconds(rounds, ignored));
    plain_floor = std::min(plain_floor, PlainFloorSeconds(rounds));
  }
  bench.counters["search_ms"] = search * 1e3;
  bench.counters["floor_ms"] = floor * 1e3;
  bench.counters["one_thread_ms"] = one_thread * 1e3;
  bench.counters["ratio"] = search / floor;
  bench.counters["ratio_one_thread"] = one_thread / floor;
  bench.counters["plain_floor_ms"] = plain_floor * 1e3;
  bench.counters["ratio_one_thread_plain"] = one_thread / plain_floor;
  bench.counters["floor_evaluated"] =
      static_cast<double>(evaluated) /
      static_cast<double>(rounds.size() * bench::compiled::CompiledLibrary().size());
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
