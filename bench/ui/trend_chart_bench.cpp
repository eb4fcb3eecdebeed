// The trend chart over 100,000 draws: how long the main thread is taken (and so how long the
// main window leaves a click or a repaint waiting) when the chart opens, when it scrolls a page
// (PageUp, painted), and when a new draw comes in (the omission row added, the statistics and
// the 预测 row computed, painted). Beside it, a bare client: a plain widget of the chart's size
// painted once, which is what the machine and the platform cost at the least.
//
// Each case reports the longest main-thread time of its steps ("longest_ms"); the target is
// under 50 ms. On the offscreen platform by default; under xvfb-run with QT_QPA_PLATFORM=xcb
// on a real X server:
//   build/bin/trend_chart_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <string>
#include <vector>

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

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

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
  double open_ms = 0, scroll_ms = 0, draw_ms = 0;
  int next = kDraws;
  for (auto _ : bench) {
    // Open: made, shown and painted.
    QElapsedTimer t;
    t.start();
    auto* chart =
        qobject_cast<ui::TrendChartWindow*>(program.window->OpenToolWindow(ui::ToolWindow::TrendChart));
    if (chart == nullptr) {
      bench.SkipWithError("the chart did not open");
      return;
    }
    chart->repaint();
    open_ms = std::max(open_ms, Ms(t));
    // The rows shown chosen (not timed: a choice of the user's, kept for the next open).
    const int choice = static_cast<int>(std::find(kTrendRowChoices.begin(), kTrendRowChoices.end(), rows) -
                                        kTrendRowChoices.begin());
    if (auto* combo = chart->findChild<QComboBox*>(QStringLiteral("组合框_显示期数")))
      combo->setCurrentIndex(choice);
    Settle();
    // Scroll: ten pages up, each painted.
    ui::TrendChartView* view = chart->View();
    for (int page = 0; page < 10; ++page) {
      t.restart();
      QKeyEvent key(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
      QApplication::sendEvent(view, &key);
      view->viewport()->repaint();
      scroll_ms = std::max(scroll_ms, Ms(t));
    }
    // New draws, with the chart at its end.
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(view, &end);
    for (int i = 0; i < 5; ++i) {
      t.restart();
      program.state.InsertDraw(0, Draw{PeriodOf(next), NumberOf(next)});
      ++next;
      Settle();
      view->viewport()->repaint();
      draw_ms = std::max(draw_ms, Ms(t));
    }
    chart->close();
    Settle();
  }
  bench.counters["open_longest_ms"] = open_ms;
  bench.counters["scroll_longest_ms"] = scroll_ms;
  bench.counters["new_draw_longest_ms"] = draw_ms;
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
  double longest = 0;
  for (auto _ : bench) {
    QElapsedTimer t;
    t.start();
    widget.repaint();
    longest = std::max(longest, Ms(t));
  }
  bench.counters["longest_ms"] = longest;
}
BENCHMARK(BM_BareClientPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

}  // namespace
}  // namespace lq

int main(int argc, char** argv) {
  qputenv("LQ_NO_WEB_ENGINE", "1");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
