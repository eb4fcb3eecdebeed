#pragma once
// The main of a benchmark of the program's windows: off-screen unless a platform is named, no
// browser engine, then the benchmarks Google Benchmark was asked for.
#include <benchmark/benchmark.h>

#include <QApplication>

namespace lq::bench {

inline int RunWindowBenchmarks(int argc, char** argv) {
  qputenv("LQ_NO_WEB_ENGINE", "1");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace lq::bench
