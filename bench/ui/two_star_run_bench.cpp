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

// range(0): items of the base list.
void BM_TwoStarLongRunAnswer(benchmark::State& bench) {
  const std::string base = LongBase(static_cast<int>(bench.range(0)));
  double worst_gap_ms = 0, run_ms = 0;
  for (auto _ : bench) {
    ui::TwoStarFilterWindow window;
    window.show();
    auto set = [&](const char* control, const std::string& text) {
      ui::SetControlText(window.Control(U(control)), text);
    };
    set("编辑框2", base);  // ticks 选择框_大底
    set("编辑框过滤1", "5");
    set("编辑框_垃圾十位1", "1");
    set("编辑框_垃圾个位1", "2");
    set("编辑框过滤2", "3");
    window.Control(U("选择框_路00"))->setProperty("checked", true);

    QEventLoop loop;
    QElapsedTimer clock, since_turn;
    double gap_ms = 0;
    bool clicked = false;
    QTimer turn;
    turn.setTimerType(Qt::PreciseTimer);
    turn.setInterval(1);
    QObject::connect(&turn, &QTimer::timeout, &loop, [&] {
      gap_ms = std::max(gap_ms, static_cast<double>(since_turn.nsecsElapsed()) / 1e6);
      since_turn.restart();
      if (clicked && !window.IsRunning()) loop.quit();
    });
    QTimer::singleShot(0, &loop, [&] {
      clock.start();
      since_turn.start();
      turn.start();
      clicked = true;
      qobject_cast<QPushButton*>(window.Control(U("按钮_缩水")))->click();
    });
    loop.exec();
    run_ms += static_cast<double>(clock.nsecsElapsed()) / 1e6;
    worst_gap_ms = std::max(worst_gap_ms, gap_ms);
    if (ui::ControlText(window.Control(U("标签_显示组数"))).empty())
      bench.SkipWithError("the run showed no count");
  }
  bench.counters["longest_gap_ms"] = worst_gap_ms;
  bench.counters["run_ms"] = run_ms / static_cast<double>(bench.iterations());
}
BENCHMARK(BM_TwoStarLongRunAnswer)
    ->Arg(100)
    ->Arg(2000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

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
