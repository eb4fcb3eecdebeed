// The trend chart over 100,000 draws: how long the main thread is taken (and so how long the
// main window leaves a click or a repaint waiting) when the chart opens, when it scrolls a page
// (PageUp, painted), and when a new draw comes in (the omission row added, the statistics and
// the 预测 row computed, painted). Beside it, a bare client: a plain widget of the chart's size
// painted once, which is what the machine and the platform cost at the least.
//
// Each kind of step reports its median and longest main-thread CPU time and its median wall
// time; the target is under 50 ms. "new_draw_without_chart" is the main window's own share of a
// new draw (its list view over 100,000 rows), measured before the chart opens. On the offscreen platform by
// default; under xvfb-run with QT_QPA_PLATFORM=xcb on a real X server:
//   build/bin/trend_chart_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "../common/window_bench_main.h"
#include "app/tool_windows.h"
#include "core/jobs/job_runner.h"
#include "core/state/app_state.h"
#include "core/text/number_text.h"
#include "ui/common/main_thread.h"
#include "ui/main_window/main_window.h"
#include "ui/trend_chart/trend_chart_view.h"
#include "ui/trend_chart/trend_chart_window.h"

namespace lq {
namespace {

constexpr int kDraws = 100000;

std::string PeriodOf(int i) { return IntToText(180000000 + (i / 120) * 1000 + i % 120 + 1); }
std::string NumberOf(int i) {
  std::string n = IntToText((i * 7919 + 17) % 100000);
  return std::string(5 - n.size(), '0') + n;
}

// The main thread's CPU time: what it spent on a step, without the time other programs of a
// loaded machine took from it.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The steps of one kind: their longest and median main-thread time.
struct Steps {
  std::vector<double> wall, cpu;
  void Add(double wall_ms, double cpu_ms) {
    wall.push_back(wall_ms);
    cpu.push_back(cpu_ms);
  }
  static double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
  }
  static double Longest(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
  }
  void Report(benchmark::State& bench, const std::string& name) const {
    bench.counters[name + "_cpu_median_ms"] = Median(cpu);
    bench.counters[name + "_cpu_longest_ms"] = Longest(cpu);
    bench.counters[name + "_wall_median_ms"] = Median(wall);
  }
};

// Times `step` on the main thread.
template <class F>
void Time(Steps& steps, F&& step) {
  QElapsedTimer wall;
  wall.start();
  const double cpu = ThreadCpuMs();
  step();
  steps.Add(static_cast<double>(wall.nsecsElapsed()) / 1e6, ThreadCpuMs() - cpu);
}

// Events posted so far handled (the state's notices come back to the window as posted calls).
void Settle() { QApplication::processEvents(QEventLoop::AllEvents); }

struct Program {
  AppState state;
  JobRunner runner{ui::MainThreadPoster()};
  ui::MainWindow* window = nullptr;

  Program() {
    window = new ui::MainWindow(state, runner, ProgramSettings{});
    app::InstallTrendChart(*window, "");
    window->show();
    std::vector<Draw> newest_first;
    for (int i = kDraws - 1; i >= 0; --i) newest_first.push_back(Draw{PeriodOf(i), NumberOf(i)});
    const int record = window->ShownKindRecord();
    state.Write(kChangeAll, [&](StateData& d) {
      d.draws.MutableRows() = std::move(newest_first);
      d.start_period = d.draws.Period(15);  // as the first update sets it
      if (record > 0) d.plans.at(static_cast<std::size_t>(record - 1)).applied_formula = "A+B*C";
    });
    Settle();
  }
  ~Program() {
    runner.Shutdown();
    delete window;
    Settle();
  }
};

// range(0): the rows shown (0 = all).
void BM_TrendChart(benchmark::State& bench) {
  const int rows = static_cast<int>(bench.range(0));
  Program program;
  Steps open, scroll, draw, draw_without_chart;
  int next = kDraws;
  // A new draw as the draw update brings it: the longer list is made on the update's thread (here
  // before the step, untimed), put into the state, and the windows told; the step is the main
  // thread's part, until every window has shown it.
  DrawList longer;
  const auto make_longer = [&] {
    longer = program.state.Draws();
    longer.InsertDraw(0, Draw{PeriodOf(next), NumberOf(next)});
    ++next;
  };
  const auto new_draw = [&] {
    program.state.Write(kChangeDraws, [&](StateData& d) { d.draws = std::move(longer); });
    Settle();
  };
  for (auto _ : bench) {
    // The main window alone, for comparison: new draws without the chart.
    for (int i = 0; i < 5; ++i) {
      make_longer();
      Time(draw_without_chart, new_draw);
    }
    // Open: made, shown and painted.
    ui::TrendChartWindow* chart = nullptr;
    Time(open, [&] {
      chart = qobject_cast<ui::TrendChartWindow*>(program.window->OpenToolWindow(ui::ToolWindow::TrendChart));
      if (chart != nullptr) chart->repaint();
    });
    if (chart == nullptr) {
      bench.SkipWithError("the chart did not open");
      return;
    }
    // The rows shown chosen (not timed: a choice of the user's, kept for the next open).
    const int choice = static_cast<int>(std::find(kTrendRowChoices.begin(), kTrendRowChoices.end(), rows) -
                                        kTrendRowChoices.begin());
    if (auto* combo = chart->findChild<QComboBox*>(QStringLiteral("组合框_显示期数")))
      combo->setCurrentIndex(choice);
    Settle();
    // Scroll: ten pages up, each painted.
    ui::TrendChartView* view = chart->View();
    for (int page = 0; page < 10; ++page) {
      Time(scroll, [&] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
        QApplication::sendEvent(view, &key);
        view->viewport()->repaint();
      });
    }
    // New draws, with the chart at its end: the window and the chart both show each.
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(view, &end);
    for (int i = 0; i < 5; ++i) {
      make_longer();
      Time(draw, [&] {
        new_draw();
        view->viewport()->repaint();
      });
    }
    chart->close();
    Settle();
  }
  open.Report(bench, "open");
  scroll.Report(bench, "scroll");
  draw.Report(bench, "new_draw");
  draw_without_chart.Report(bench, "new_draw_without_chart");
}
BENCHMARK(BM_TrendChart)->Arg(100)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The bare client: a plain widget of the chart's size, painted full of text.
class BareWidget : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    for (int y = 0; y < height(); y += 20)
      for (int x = 0; x < width(); x += 20) p.drawText(x, y + 15, QStringLiteral("8"));
  }
};

void BM_BareClientPaint(benchmark::State& bench) {
  BareWidget widget;
  widget.resize(1100, 700);
  widget.show();
  Settle();
  Steps paint;
  for (auto _ : bench) Time(paint, [&] { widget.repaint(); });
  paint.Report(bench, "paint");
}
BENCHMARK(BM_BareClientPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

}  // namespace
}  // namespace lq

int main(int argc, char** argv) { return lq::bench::RunWindowBenchmarks(argc, argv); }
