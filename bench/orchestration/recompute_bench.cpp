// Recompute-all over a long draw list while another thread reads the state the way the main
// window does (small reads, over and over): how long does one read wait for the lock?
//
// On a loaded machine a read can also be descheduled, which is not a wait for the lock: the
// reads during which the reader was preempted (an involuntary context switch of its thread)
// are counted apart, and max_read_wait_ms is the longest of the others.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../formula/library_formulas.h"
#include "core/kinds/plan_kind.h"
#include "core/state/app_state.h"
#include "core/text/number_text.h"
#include "orchestration/plan_orchestration.h"

namespace lq {
namespace {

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

long InvoluntarySwitches() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nivcsw;
}

// range(0): draws. Counters: the longest and the mean wait of one small read made while the
// pass runs (reads not preempted), the longest of any read, and how many reads were made.
void BM_RecomputeAllWithReader(benchmark::State& bench) {
  AppState state;
  FillState(state, static_cast<int>(bench.range(0)));
  double max_wait_ms = 0;
  double max_any_ms = 0;
  double total_wait_ms = 0;
  long reads = 0;
  long preempted = 0;
  for (auto _ : bench) {
    std::atomic<bool> done{false};
    std::thread reader([&] {
      while (!done.load()) {
        const long switches = InvoluntarySwitches();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(state.StatusDraw());
        benchmark::DoNotOptimize(state.DrawCount());
        const double waited =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        max_any_ms = std::max(max_any_ms, waited);
        ++reads;
        if (InvoluntarySwitches() != switches) {
          ++preempted;
          continue;
        }
        max_wait_ms = std::max(max_wait_ms, waited);
        total_wait_ms += waited;
        std::this_thread::yield();
      }
    });
    RebuildFavourites(state);
    done = true;
    reader.join();
  }
  bench.counters["max_read_wait_ms"] = max_wait_ms;
  bench.counters["mean_read_wait_ms"] =
      reads > preempted ? total_wait_ms / static_cast<double>(reads - preempted) : 0.0;
  bench.counters["max_read_wall_ms"] = max_any_ms;
  bench.counters["reads"] = static_cast<double>(reads);
  bench.counters["preempted_reads"] = static_cast<double>(preempted);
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
