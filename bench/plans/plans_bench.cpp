// Plan computations and formula scoring over a long draw list.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "../formula/library_formulas.h"
#include "core/settings/formula_library.h"
#include "core/text/number_text.h"
#include "plans/compute_plan.h"
#include "plans/score_formula.h"

namespace lq {
namespace {

DrawList MakeDraws(int rows) {
  std::mt19937 random(2018);
  std::vector<Draw> oldest_first;
  for (int i = 0; i < rows; ++i) {
    std::string number;
    for (int k = 0; k < 5; ++k) number += static_cast<char>('0' + random() % 10);
    // 120 draws a day
    const int day = i / 120;
    const int in_day = i % 120 + 1;
    oldest_first.push_back(Draw{IntToText(180000000 + day * 1000 + in_day), number});
  }
  DrawList draws;
  draws.MutableRows().assign(oldest_first.rbegin(), oldest_first.rend());
  return draws;
}

const DrawList& Draws() {
  static const DrawList draws = MakeDraws(10000);
  return draws;
}

const std::vector<std::string>& Formulas() {
  static const std::vector<std::string> formulas = bench::MakeLibraryFormulas(500);
  return formulas;
}

PlanInput BaseInput(const PlanKindInfo& kind, const std::string& formula) {
  PlanInput input;
  input.start_period = "";  // every row walked
  input.applied_formula = formula;
  input.period_count = 3;
  input.code_count = kind.start_code_index + 1;
  input.words.left_bracket = "【";
  input.words.right_bracket = "】";
  input.group_label = GroupOf(kind.group).name;
  input.group_send_count_text = "5";
  input.favourites_ticked = true;
  return input;
}

// range(0): 1 = one plan after another on this thread, 0 = ComputePlans over every core.
void RunPlans(benchmark::State& state, std::span<const int> records) {
  std::vector<PlanRequest> requests;
  for (int record : records) {
    const auto& kind = PlanKindByRecord(record);
    requests.push_back(PlanRequest{&kind, BaseInput(kind, Formulas()[static_cast<std::size_t>(record)])});
  }
  const auto threads = static_cast<unsigned>(state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto outputs = ComputePlans(Draws(), requests, threads);
    for (const auto& out : outputs) bytes += out.plan_text.size() + out.favourites_block.size();
    benchmark::DoNotOptimize(outputs);
  }
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

// The 16 single-position and five-star plans over 10,000 draws from the oldest row.
void BM_Compute16SinglePlans(benchmark::State& state) {
  const int records[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 45};
  RunPlans(state, records);
}
BENCHMARK(BM_Compute16SinglePlans)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ComputeAll45Plans(benchmark::State& state) { RunPlans(state, RecomputeOrder()); }
BENCHMARK(BM_ComputeAll45Plans)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Scores a formula list for 个位定位 with 码数 5: range(0) 0 = the worst case a user can reach
// (no start period, 期数 1: every row walked for every formula), 1 = start period 30 rows back
// with 期数 3 (the common case); range(1) threads as above.
void ScoreList(benchmark::State& state, const std::vector<std::string>& formulas) {
  const auto& kind = PlanKindByRecord(1);
  const bool common = state.range(0) == 1;
  const int start = common ? FindStartOffset(Draws(), Draws().Period(30)) : FindStartOffset(Draws(), "");
  const ScoreSettings settings{common ? 3 : 1, 5, 10};
  const auto threads = static_cast<unsigned>(state.range(1));
  std::size_t listed = 0;
  for (auto _ : state) {
    const auto lines = ScoreFormulas(kind, Draws(), start, formulas, settings, threads);
    for (const auto& line : lines) listed += line.empty() ? 0 : 1;
  }
  state.counters["listed"] = static_cast<double>(listed) / static_cast<double>(state.iterations());
}

const std::vector<std::string>& BuiltInFormulas() {
  static const std::vector<std::string> formulas = [] {
    std::vector<std::string> out;
    for (const std::string_view f : BuiltInFormulaLibrary()) out.emplace_back(f);
    return out;
  }();
  return formulas;
}

// 500 generated library-shaped formulas (5 million predictions in the worst case).
void BM_Score500Formulas(benchmark::State& state) { ScoreList(state, Formulas()); }
// The built-in library itself.
void BM_ScoreBuiltInLibrary(benchmark::State& state) { ScoreList(state, BuiltInFormulas()); }

BENCHMARK(BM_Score500Formulas)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScoreBuiltInLibrary)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace lq

BENCHMARK_MAIN();
