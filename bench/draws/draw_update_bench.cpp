// One draw update that brings many draws at once (20,000, oldest first) onto a long list,
// while another thread reads the state the way the main window does (the countdown's row-0
// read and the status bar's texts, over and over): how long does the update take, and how
// long does one read wait for the lock meanwhile? (Preempted reads are counted apart; see
// state_reader.h.)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "../common/state_reader.h"
#include "core/state/app_state.h"
#include "core/text/number_text.h"
#include "orchestration/draw_updater.h"

namespace lq {
namespace {

using bench::ReadWaits;
using bench::StateReader;

constexpr int kNewDraws = 20000;

std::string PeriodOf(int i) { return IntToText(180000000 + (i / 120) * 1000 + i % 120 + 1); }
std::string NumberOf(int i) {
  std::string number = IntToText(10000 + (i * 7919) % 90000);
  return number;
}

// Draws 0 .. count - 1 of the made-up sequence, newest first.
std::vector<Draw> ListOf(int count) {
  std::vector<Draw> rows;
  rows.reserve(static_cast<std::size_t>(count));
  for (int i = count - 1; i >= 0; --i) rows.push_back(Draw{PeriodOf(i), NumberOf(i)});
  return rows;
}

// Source lines for draws first .. first + count - 1, oldest first.
std::string SourceLines(int first, int count) {
  std::string text;
  for (int i = first; i < first + count; ++i) text += PeriodOf(i) + " " + NumberOf(i) + "\r\n";
  return text;
}

void SetDraws(AppState& state, std::vector<Draw> rows) {
  state.Write(kChangeAll, [&](StateData& d) {
    d.draws = DrawList();
    d.draws.MutableRows() = std::move(rows);
    d.last_seen_period.clear();
    d.start_period.clear();
  });
}

double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The update alone: its time onto a list of range(0) draws.
void BM_UpdateManyDraws(benchmark::State& bench) {
  const int rows = static_cast<int>(bench.range(0));
  AppState state;
  const DrawSourceTexts sources{SourceLines(rows, kNewDraws), ""};
  CancelToken cancel;
  for (auto _ : bench) {
    bench.PauseTiming();
    SetDraws(state, ListOf(rows));
    bench.ResumeTiming();
    const DrawUpdateOutcome outcome = UpdateDraws(state, sources, nullptr, cancel);
    if (outcome.inserted != kNewDraws) bench.SkipWithError("not every draw went in");
  }
  bench.counters["rows_after"] = static_cast<double>(state.DrawCount());
}
BENCHMARK(BM_UpdateManyDraws)
    ->Arg(0)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The same update onto 80,000 draws with a reader beside it. Counters: the longest and the
// mean wait of one read made while the update runs (reads not preempted), the longest of any
// read, how many reads were made, and the update's time onto 80,000 draws against its time
// onto an empty list (measured in the same iteration).
void BM_UpdateManyDrawsWithReader(benchmark::State& bench) {
  constexpr int kRows = 80000;
  AppState state;
  const DrawSourceTexts onto_empty{SourceLines(0, kNewDraws), ""};
  const DrawSourceTexts onto_list{SourceLines(kRows, kNewDraws), ""};
  CancelToken cancel;
  ReadWaits waits;
  double ratio = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    SetDraws(state, {});
    const auto empty_start = std::chrono::steady_clock::now();
    UpdateDraws(state, onto_empty, nullptr, cancel);
    const double empty_ms = Ms(std::chrono::steady_clock::now() - empty_start);
    SetDraws(state, ListOf(kRows));
    StateReader reader(waits, [&state] {
      benchmark::DoNotOptimize(state.DrawCell(0, 0));
      benchmark::DoNotOptimize(state.StatusDraw());
    });
    bench.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const DrawUpdateOutcome outcome = UpdateDraws(state, onto_list, nullptr, cancel);
    const double list_ms = Ms(std::chrono::steady_clock::now() - start);
    bench.PauseTiming();
    reader.Stop();
    bench.ResumeTiming();
    if (outcome.inserted != kNewDraws) bench.SkipWithError("not every draw went in");
    ratio = std::max(ratio, empty_ms > 0 ? list_ms / empty_ms : 0.0);
  }
  waits.Report(bench);
  bench.counters["onto_80000_vs_empty"] = ratio;
}
BENCHMARK(BM_UpdateManyDrawsWithReader)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace lq

BENCHMARK_MAIN();
