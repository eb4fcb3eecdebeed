// Speed of the formula evaluator on library-shaped formulas, and of the number texts under it.
//
//   formula_bench --benchmark_filter=Median   the median time of one formula (goal: < 1 us)
//   formula_bench --benchmark_filter=Search   500 formulas over 120 rounds, as one search
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <string>
#include <vector>

#include "core/formula/evaluate_formula.h"
#include "core/text/number_text.h"
#include "library_formulas.h"

namespace {

constexpr int kFormulas = 500;
constexpr int kRounds = 120;

const std::vector<std::string>& ReplacedFormulas() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> out;
    for (const std::string& f : lq::bench::MakeLibraryFormulas(kFormulas)) {
      out.push_back(lq::bench::ReplaceLetters(f, lq::bench::SampleDraw(0), lq::bench::SampleDraw(1)));
    }
    return out;
  }();
  return texts;
}

// All 500 formulas per iteration; the counter is the mean time of one formula.
void BM_EvaluateLibrary(benchmark::State& state) {
  const auto& texts = ReplacedFormulas();
  for (auto _ : state) {
    for (const std::string& text : texts) benchmark::DoNotOptimize(lq::EvaluateFormula(text, true));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
  state.counters["per_formula"] = benchmark::Counter(static_cast<double>(texts.size()),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_EvaluateLibrary)->Unit(benchmark::kMicrosecond);

double ThreadCpuNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// The 500 formulas, each with the letters of 50 different rounds.
const std::vector<std::vector<std::string>>& RoundTexts() {
  static const std::vector<std::vector<std::string>> texts = [] {
    std::vector<std::vector<std::string>> out;
    for (const std::string& f : lq::bench::MakeLibraryFormulas(kFormulas)) {
      std::vector<std::string> rounds;
      for (int r = 0; r < 50; ++r)
        rounds.push_back(lq::bench::ReplaceLetters(f, lq::bench::SampleDraw(r + 1), lq::bench::SampleDraw(r)));
      out.push_back(std::move(rounds));
    }
    return out;
  }();
  return texts;
}

// Each formula timed on its own (thread CPU time of its 50 rounds, the best of the iterations,
// so that a busy machine does not count), then the median over the 500 formulas. The rounds
// differ, as in a walk: the evaluator's memo of group values helps only as much as it does there.
void BM_FormulaMedian(benchmark::State& state) {
  const auto& texts = RoundTexts();
  std::vector<double> nanoseconds(texts.size(), 1e18);
  for (auto _ : state) {
    for (std::size_t k = 0; k < texts.size(); ++k) {
      const double start = ThreadCpuNanoseconds();
      for (const std::string& text : texts[k]) benchmark::DoNotOptimize(lq::EvaluateFormula(text, true));
      nanoseconds[k] = std::min(nanoseconds[k], (ThreadCpuNanoseconds() - start) / 50);
    }
  }
  std::sort(nanoseconds.begin(), nanoseconds.end());
  state.counters["median_ns"] = nanoseconds[nanoseconds.size() / 2];
  state.counters["p90_ns"] = nanoseconds[nanoseconds.size() * 9 / 10];
  state.counters["max_ns"] = nanoseconds.back();
}
BENCHMARK(BM_FormulaMedian)->Unit(benchmark::kMillisecond);

// One search: 500 formulas, each evaluated for 120 rounds with that round's two draws.
void BM_Search500x120(benchmark::State& state) {
  std::vector<std::string> texts;
  const auto formulas = lq::bench::MakeLibraryFormulas(kFormulas);
  for (const std::string& f : formulas) {
    for (int round = 0; round < kRounds; ++round) {
      texts.push_back(lq::bench::ReplaceLetters(f, lq::bench::SampleDraw(round + 1), lq::bench::SampleDraw(round)));
    }
  }
  for (auto _ : state) {
    for (const std::string& text : texts) benchmark::DoNotOptimize(lq::EvaluateFormula(text, true));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_Search500x120)->Unit(benchmark::kMillisecond);

const std::vector<double>& SampleValues() {
  static const std::vector<double> values = {7, 85, -13, 0.5, 1.0 / 3, 314.0 / 168, 0.8414709848079, 1e15,
                                             5e-5, 2.0 / 7 * 1e6, -0.5403023058681, 123456789.125};
  return values;
}

void BM_WriteReal(benchmark::State& state) {
  char buf[lq::kRealTextCapacity];
  for (auto _ : state) {
    for (const double v : SampleValues()) benchmark::DoNotOptimize(lq::WriteReal(v, buf));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(SampleValues().size()));
}
BENCHMARK(BM_WriteReal);

void BM_SnprintfForComparison(benchmark::State& state) {
  char buf[64];
  for (auto _ : state) {
    for (const double v : SampleValues()) benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "%.13g", v));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(SampleValues().size()));
}
BENCHMARK(BM_SnprintfForComparison);

void BM_ReadNumberPrefix(benchmark::State& state) {
  const char* const texts[] = {"7", "85+3", "0.3333333333333", "1.869047619048", "1e+015", "314*2", "-13"};
  for (auto _ : state) {
    for (const char* t : texts) benchmark::DoNotOptimize(lq::ReadNumberPrefix(t));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(texts)));
}
BENCHMARK(BM_ReadNumberPrefix);

}  // namespace

BENCHMARK_MAIN();
