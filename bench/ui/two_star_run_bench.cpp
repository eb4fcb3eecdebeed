// How long the two-star window goes without answering while a long run goes on: a timer of
// 1 ms on the window's thread notes the longest gap between two of its turns, from the click
// on "缩水" to the run's end. The run is made long by a base list of many items with the
// stages that walk the list number by number switched on (杀码, 杀012路 00, 杀垃圾复式, 胆码).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <string>

#include "../common/window_bench_main.h"
#include "ui/common/control_text.h"
#include "ui/two_star_filter/two_star_filter_window.h"

namespace lq {
namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

std::string LongBase(int items) {
  std::string text;
  for (int i = 0; i < items; ++i) {
    const int n = (i * 37) % 100;
    text += static_cast<char>('0' + n / 10);
    text += static_cast<char>('0' + n % 10);
    text += ' ';
  }
  return text;
}

// One long run on a fresh window: the longest gap between two turns of the window's thread from
// the click to the run's end, the run's time, and, when `close_after_ms` is given, how long the
// run goes on after the window was asked to close at that time from the click.
struct RunFigures {
  double longest_gap_ms = 0;
  double run_ms = 0;
  double stop_ms = 0;
  bool counted = false;
};

RunFigures LongRun(const std::string& base, bool message_stages, int close_after_ms) {
  ui::TwoStarFilterWindow window;
  window.show();
  auto set = [&](const char* control, const std::string& text) {
    ui::SetControlText(window.Control(U(control)), text);
  };
  set("编辑框2", base);  // ticks 选择框_大底
  if (message_stages) {  // the stages that let messages run after every number
    set("编辑框过滤1", "5");
    set("编辑框_垃圾十位1", "1");
    set("编辑框_垃圾个位1", "2");
    set("编辑框过滤2", "3");
  }
  window.Control(U("选择框_路00"))->setProperty("checked", true);
  window.Control(U("选择框_对子"))->setProperty("checked", true);
  {  // the window shown and painted before the clock starts
    QEventLoop settle;
    QTimer::singleShot(200, &settle, &QEventLoop::quit);
    settle.exec();
  }

  RunFigures figures;
  QEventLoop loop;
  QElapsedTimer clock, since_turn;
  bool clicked = false;
  QTimer turn;
  turn.setTimerType(Qt::PreciseTimer);
  turn.setInterval(1);
  QObject::connect(&turn, &QTimer::timeout, &loop, [&] {
    figures.longest_gap_ms =
        std::max(figures.longest_gap_ms, static_cast<double>(since_turn.nsecsElapsed()) / 1e6);
    since_turn.restart();
    if (clicked && !window.IsRunning()) loop.quit();
  });
  QTimer::singleShot(0, &loop, [&] {
    clock.start();
    since_turn.start();
    turn.start();
    clicked = true;
    if (close_after_ms > 0) QTimer::singleShot(close_after_ms, &window, [&window] { window.close(); });
    qobject_cast<QPushButton*>(window.Control(U("按钮_缩水")))->click();
  });
  loop.exec();
  figures.run_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  if (close_after_ms > 0) figures.stop_ms = std::max(0.0, figures.run_ms - close_after_ms);
  figures.counted = !ui::ControlText(window.Control(U("标签_显示组数"))).empty();
  return figures;
}

// range(0): items of the base list; range(1): 1 with the stages that let messages run after
// every number (杀码, 杀垃圾复式, 胆码), 0 with the kill stages alone.
void BM_TwoStarLongRunAnswer(benchmark::State& bench) {
  const std::string base = LongBase(static_cast<int>(bench.range(0)));
  RunFigures worst;
  double run_ms = 0;
  for (auto _ : bench) {
    const RunFigures f = LongRun(base, bench.range(1) != 0, 0);
    worst.longest_gap_ms = std::max(worst.longest_gap_ms, f.longest_gap_ms);
    run_ms += f.run_ms;
    if (!f.counted) bench.SkipWithError("the run showed no count");
  }
  bench.counters["longest_gap_ms"] = worst.longest_gap_ms;
  bench.counters["run_ms"] = run_ms / static_cast<double>(bench.iterations());
}
BENCHMARK(BM_TwoStarLongRunAnswer)
    ->Args({100, 1})
    ->Args({2000, 1})
    ->Args({8000, 1})
    ->Args({20000, 0})
    ->Args({60000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The window closed 20 ms into a long run: how long the run goes on after that.
void BM_TwoStarCloseDuringRun(benchmark::State& bench) {
  const std::string base = LongBase(static_cast<int>(bench.range(0)));
  double stop_ms = 0, gap_ms = 0;
  for (auto _ : bench) {
    const RunFigures f = LongRun(base, bench.range(1) != 0, 20);
    stop_ms = std::max(stop_ms, f.stop_ms);
    gap_ms = std::max(gap_ms, f.longest_gap_ms);
  }
  bench.counters["run_after_close_ms"] = stop_ms;
  bench.counters["longest_gap_ms"] = gap_ms;
}
BENCHMARK(BM_TwoStarCloseDuringRun)
    ->Args({8000, 1})
    ->Args({60000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
}  // namespace lq

int main(int argc, char** argv) { return lq::bench::RunWindowBenchmarks(argc, argv); }
