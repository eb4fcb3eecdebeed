// The main window's cost of one new draw over a long draw list: the update puts the draw on
// top and tells the window, which re-reads the state and shows it (the draw list view laid out
// and painted). Measured as the main thread's CPU time per new draw, on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "../common/window_bench_main.h"
#include "core/jobs/job_runner.h"
#include "core/state/app_state.h"
#include "core/text/number_text.h"
#include "ui/common/main_thread.h"
#include "ui/main_window/draw_list_view.h"
#include "ui/main_window/main_window.h"

namespace lq {
namespace {

std::string PeriodOf(int i) { return IntToText(180000000 + (i / 120) * 1000 + i % 120 + 1); }
std::string NumberOf(int i) { return IntToText(10000 + (i * 7919) % 90000); }

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Events until the view shows `rows` rows (bounded), then the view painted.
bool ShowRows(ui::DrawListView& view, int rows) {
  QElapsedTimer waited;
  waited.start();
  while (view.RowCount() != rows) {
    if (waited.elapsed() > 600000) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  benchmark::DoNotOptimize(view.grab());
  return true;
}

// range(0): draws in the list before the new ones.
void BM_WindowNewDraw(benchmark::State& bench) {
  const int rows = static_cast<int>(bench.range(0));
  AppState state;
  JobRunner runner(ui::MainThreadPoster());
  auto* window = new ui::MainWindow(state, runner, ProgramSettings{});
  window->show();
  std::vector<Draw> newest_first;
  for (int i = rows - 1; i >= 0; --i) newest_first.push_back(Draw{PeriodOf(i), NumberOf(i)});
  state.Write(kChangeAll, [&](StateData& d) { d.draws.MutableRows() = std::move(newest_first); });
  ui::DrawListView& view = *window->findChild<ui::DrawListView*>(QStringLiteral("超级列表框"));
  if (!ShowRows(view, rows)) bench.SkipWithError("the window never showed the list");
  int next = rows;
  double cpu_ms = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    DrawList longer = state.Draws();
    longer.InsertDraw(0, Draw{PeriodOf(next), NumberOf(next)});
    const std::string period = PeriodOf(next);
    ++next;
    bench.ResumeTiming();
    const double cpu_start = ThreadCpuMs();
    state.Write(kChangeDraws | kChangeStatus | kChangePeriods, [&](StateData& d) {
      d.draws = std::move(longer);
      d.status_period = period;
      d.last_seen_period = period;
    });
    if (!ShowRows(view, next)) bench.SkipWithError("the window never showed the new draw");
    cpu_ms += ThreadCpuMs() - cpu_start;
  }
  bench.counters["main_cpu_ms_per_draw"] = cpu_ms / static_cast<double>(bench.iterations());
  runner.Shutdown();
  delete window;
}
BENCHMARK(BM_WindowNewDraw)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);

}  // namespace
}  // namespace lq

int main(int argc, char** argv) { return lq::bench::RunWindowBenchmarks(argc, argv); }
