// Recompute-all over a long draw list while another thread reads the state the way the main
// window does (small reads, over and over): how long does one read wait for the lock?
// (Preempted reads are counted apart; see state_reader.h.)
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "../common/state_reader.h"
#include "../formula/library_formulas.h"
#include "core/kinds/plan_kind.h"
#include "core/state/app_state.h"
#include "core/text/number_text.h"
#include "orchestration/plan_orchestration.h"

namespace lq {
namespace {

using bench::ReadWaits;
using bench::StateReader;

std::vector<Draw> MakeDraws(int rows) {
  std::mt19937 random(2018);
  std::vector<Draw> oldest_first;
  oldest_first.reserve(static_cast<std::size_t>(rows));
  for (int i = 0; i < rows; ++i) {
    std::string number;
    for (int k = 0; k < 5; ++k) number += static_cast<char>('0' + random() % 10);
    const int day = i / 120;  // 120 draws a day
    const int in_day = i % 120 + 1;
    oldest_first.push_back(Draw{IntToText(180000000 + day * 1000 + in_day), number});
  }
  return {oldest_first.rbegin(), oldest_first.rend()};
}

// Every kind with a formula and its favourites box ticked, no start period (every row walked).
void FillState(AppState& state, int rows) {
  const std::vector<std::string> formulas = bench::MakeLibraryFormulas(kPlanKindCount + 1);
  std::vector<Draw> draws = MakeDraws(rows);
  state.Write(kChangeAll, [&](StateData& d) {
    d.draws.MutableRows() = std::move(draws);
    for (int record = 1; record <= kPlanKindCount; ++record) {
      PlanSettings& plan = d.Plan(record);
      plan.applied_formula = formulas[static_cast<std::size_t>(record)];
      plan.favourite = true;
    }
  });
}

// range(0): draws. Counters: the longest and the mean wait of one small read made while the
// pass runs (reads not preempted), the longest of any read, and how many reads were made.
void BM_RecomputeAllWithReader(benchmark::State& bench) {
  AppState state;
  FillState(state, static_cast<int>(bench.range(0)));
  ReadWaits waits;
  for (auto _ : bench) {
    StateReader reader(waits, [&state] {
      benchmark::DoNotOptimize(state.StatusDraw());
      benchmark::DoNotOptimize(state.DrawCount());
    });
    RebuildFavourites(state);
    reader.Stop();
  }
  waits.Report(bench);
}
BENCHMARK(BM_RecomputeAllWithReader)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace
}  // namespace lq

BENCHMARK_MAIN();
