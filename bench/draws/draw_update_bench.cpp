// One draw update that brings many draws at once (20,000, oldest first) onto a long list,
// while another thread reads the state the way the main window does (the countdown's row-0
// read and the status bar's texts, over and over): how long does the update take, and how
// long does one read wait for the lock meanwhile?
//
// On a loaded machine a read can also be descheduled, which is not a wait for the lock: the
// reads during which the reader was preempted (an involuntary context switch of its thread)
// are counted apart, and max_read_wait_ms is the longest of the others.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/state/app_state.h"
#include "core/text/number_text.h"
#include "orchestration/draw_updater.h"

namespace lq {
namespace {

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

long InvoluntarySwitches() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nivcsw;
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
  double max_wait_ms = 0;
  double max_any_ms = 0;
  double total_wait_ms = 0;
  double ratio = 0;
  long reads = 0;
  long preempted = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    SetDraws(state, {});
    const auto empty_start = std::chrono::steady_clock::now();
    UpdateDraws(state, onto_empty, nullptr, cancel);
    const double empty_ms = Ms(std::chrono::steady_clock::now() - empty_start);
    SetDraws(state, ListOf(kRows));
    std::atomic<bool> done{false};
    std::atomic<bool> reading{false};
    std::thread reader([&] {
      reading = true;
      while (!done.load()) {
        const long switches = InvoluntarySwitches();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(state.DrawCell(0, 0));
        benchmark::DoNotOptimize(state.StatusDraw());
        const double waited = Ms(std::chrono::steady_clock::now() - start);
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
    while (!reading.load()) std::this_thread::yield();
    bench.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const DrawUpdateOutcome outcome = UpdateDraws(state, onto_list, nullptr, cancel);
    const double list_ms = Ms(std::chrono::steady_clock::now() - start);
    bench.PauseTiming();
    done = true;
    reader.join();
    bench.ResumeTiming();
    if (outcome.inserted != kNewDraws) bench.SkipWithError("not every draw went in");
    ratio = std::max(ratio, empty_ms > 0 ? list_ms / empty_ms : 0.0);
  }
  bench.counters["max_read_wait_ms"] = max_wait_ms;
  bench.counters["mean_read_wait_ms"] =
      reads > preempted ? total_wait_ms / static_cast<double>(reads - preempted) : 0.0;
  bench.counters["max_read_wall_ms"] = max_any_ms;
  bench.counters["reads"] = static_cast<double>(reads);
  bench.counters["preempted_reads"] = static_cast<double>(preempted);
  bench.counters["onto_80000_vs_empty"] = ratio;
}
BENCHMARK(BM_UpdateManyDrawsWithReader)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace lq

BENCHMARK_MAIN();
