// Speed of the formula evaluator on library-shaped formulas, and of the number texts under it.
//
//   formula_bench --benchmark_filter=Median   the median time of one formula; for the built-in
//                                             library beside the floor of the same formula
//                                             compiled to C++ plus writing its value text
//   formula_bench --benchmark_filter=Search   500 formulas over 120 rounds, as one search
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "compiled_formulas.h"
#include "compiled_plain.h"
#include "core/formula/evaluate_formula.h"
#include "core/formula/formula_steps.h"
#include "core/settings/formula_library.h"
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
  state.counters["per_formula"] =
      benchmark::Counter(static_cast<double>(texts.size()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EvaluateLibrary)->Unit(benchmark::kMicrosecond);

double ThreadCpuNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// Rounds per formula: enough that the two reads of the thread's CPU clock around them (a system
// call, 1.7 us on a virtual machine) add a few nanoseconds to a formula's time, not tens.
constexpr int kMedianRounds = 1000;

struct TimedFormula {
  std::vector<std::string> texts;  // the formula with the letters of each round
  int compiled;                    // its index in the compiled library, -1 when it has none
};

std::vector<TimedFormula> MakeTimedFormulas(const std::vector<std::string>& formulas, bool compiled) {
  std::vector<TimedFormula> out;
  for (const std::string& f : formulas) {
    TimedFormula timed{{}, compiled ? static_cast<int>(out.size()) : -1};
    for (int r = 0; r < kMedianRounds; ++r)
      timed.texts.push_back(
          lq::bench::ReplaceLetters(f, lq::bench::SampleDraw(r + 1), lq::bench::SampleDraw(r)));
    out.push_back(std::move(timed));
  }
  return out;
}

// The letters' digits of each round, as ReplaceLetters takes them.
const std::vector<std::array<int, 10>>& RoundDigits() {
  static const std::vector<std::array<int, 10>> digits = [] {
    std::vector<std::array<int, 10>> out;
    for (int r = 0; r < kMedianRounds; ++r) {
      std::array<int, 10> d{};
      const std::string a = lq::bench::SampleDraw(r + 1);
      const std::string f = lq::bench::SampleDraw(r);
      for (int k = 0; k < 5; ++k) {
        d[static_cast<std::size_t>(k)] = a[static_cast<std::size_t>(k)] - '0';
        d[static_cast<std::size_t>(k + 5)] = f[static_cast<std::size_t>(k)] - '0';
      }
      out.push_back(d);
    }
    return out;
  }();
  return digits;
}

// Each formula timed on its own (thread CPU time of its 1,000 rounds, the best of the iterations,
// so that a busy machine does not count), then the median over the formulas. The rounds
// differ, as in a walk: the evaluator's memo of group values helps only as much as it does
// there. Side by side, in the same loop, for a formula of the built-in library the floor: the
// same formula compiled to C++ (compiled_formulas.h) plus writing its value text, the same text
// as the evaluator's (checked before timing); where the compiled code answers that the text
// leaves its ground, the evaluator's own turn is in the floor (`floor_evaluated` of the rounds).
// `ratio` is the evaluator's median over the floor's. Beside it the plain floor: the same compiled
// functions in plain arithmetic (no value rounded as written) plus std::to_chars of the value
// (compiled_plain.h), `ratio_plain` the evaluator's median over that one's: what the evaluator
// costs over plain compiled C++, where `ratio` says what it costs beyond writing every value as
// the program writes it.
void TimeMedians(benchmark::State& state, const std::vector<TimedFormula>& formulas) {
  const auto& digits = RoundDigits();
  const bool compiled = !formulas.empty() && formulas.front().compiled >= 0;
  long long evaluated = 0;
  if (compiled) {
    const std::string difference = lq::bench::compiled::CheckCompiledLibrary(digits, evaluated);
    if (!difference.empty()) {
      state.SkipWithError(difference.c_str());
      return;
    }
  }
  std::vector<double> evaluator(formulas.size(), 1e18);
  std::vector<double> floor(formulas.size(), 1e18);
  std::vector<double> plain(formulas.size(), 1e18);
  char text[lq::kRealTextCapacity];
  for (auto _ : state) {
    for (std::size_t k = 0; k < formulas.size(); ++k) {
      double start = ThreadCpuNanoseconds();
      for (const std::string& t : formulas[k].texts) benchmark::DoNotOptimize(lq::EvaluateFormula(t, true));
      evaluator[k] = std::min(evaluator[k], (ThreadCpuNanoseconds() - start) / kMedianRounds);
      if (!compiled) continue;
      start = ThreadCpuNanoseconds();
      long long ignored = 0;
      for (const auto& d : digits) {
        const int(&letters)[10] = *reinterpret_cast<const int(*)[10]>(d.data());
        benchmark::DoNotOptimize(lq::bench::compiled::CompiledValueText(
            static_cast<std::size_t>(formulas[k].compiled), letters, text, ignored));
        benchmark::ClobberMemory();
      }
      floor[k] = std::min(floor[k], (ThreadCpuNanoseconds() - start) / kMedianRounds);
      start = ThreadCpuNanoseconds();
      for (const auto& d : digits) {
        const int(&letters)[10] = *reinterpret_cast<const int(*)[10]>(d.data());
        benchmark::DoNotOptimize(lq::bench::compiled_plain::PlainValueText(
            static_cast<std::size_t>(formulas[k].compiled), letters, text));
        benchmark::ClobberMemory();
      }
      plain[k] = std::min(plain[k], (ThreadCpuNanoseconds() - start) / kMedianRounds);
    }
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::vector<double> sorted = evaluator;
  std::sort(sorted.begin(), sorted.end());
  state.counters["median_ns"] = median(evaluator);
  state.counters["p90_ns"] = sorted[sorted.size() * 9 / 10];
  state.counters["max_ns"] = sorted.back();
  if (!compiled) return;
  state.counters["floor_median_ns"] = median(floor);
  state.counters["ratio"] = median(evaluator) / median(floor);
  state.counters["plain_floor_median_ns"] = median(plain);
  state.counters["ratio_plain"] = median(evaluator) / median(plain);
  state.counters["floor_evaluated"] =
      static_cast<double>(evaluated) / static_cast<double>(formulas.size() * digits.size());
}

// The benchmark's library-shaped formulas (nested functions, big powers: many leave the quick
// evaluation), the evaluator alone: the compiled library holds the built-in formulas only.
void BM_FormulaMedian(benchmark::State& state) {
  static const std::vector<TimedFormula> formulas =
      MakeTimedFormulas(lq::bench::MakeLibraryFormulas(kFormulas), false);
  TimeMedians(state, formulas);
}
BENCHMARK(BM_FormulaMedian)->Unit(benchmark::kMillisecond);

// The built-in formula library that a search runs over.
void BM_FormulaMedianBuiltIn(benchmark::State& state) {
  static const std::vector<TimedFormula> formulas = [] {
    std::vector<std::string> library;
    for (const std::string_view f : lq::BuiltInFormulaLibrary()) library.emplace_back(f);
    return MakeTimedFormulas(library, true);
  }();
  TimeMedians(state, formulas);
}
BENCHMARK(BM_FormulaMedianBuiltIn)->Unit(benchmark::kMillisecond);

// The floor alone: the built-in library compiled to C++, every formula for the 1,000 rounds, with
// and without writing the value text (argument 1 / 0); the counter is the mean of one formula.
void BM_CompiledLibrary(benchmark::State& state) {
  const auto& digits = RoundDigits();
  const bool write = state.range(0) == 1;
  const auto library = lq::bench::compiled::CompiledLibrary();
  char text[lq::kRealTextCapacity];
  long long evaluated = 0;
  for (auto _ : state) {
    for (std::size_t k = 0; k < library.size(); ++k) {
      for (const auto& d : digits) {
        const int(&letters)[10] = *reinterpret_cast<const int(*)[10]>(d.data());
        if (write) {
          benchmark::DoNotOptimize(lq::bench::compiled::CompiledValueText(k, letters, text, evaluated));
        } else {
          double value = 0;
          benchmark::DoNotOptimize(library[k].evaluate(letters, value));
          benchmark::DoNotOptimize(value);
        }
      }
    }
  }
  state.counters["per_formula"] =
      benchmark::Counter(static_cast<double>(library.size() * digits.size()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CompiledLibrary)->ArgName("text")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The rewriting steps alone, for comparison.
void BM_FormulaMedianBuiltInRewriting(benchmark::State& state) {
  std::vector<std::string> library;
  for (const std::string_view f : lq::BuiltInFormulaLibrary()) library.emplace_back(f);
  const std::vector<TimedFormula> formulas = MakeTimedFormulas(library, false);
  std::vector<double> nanoseconds(formulas.size(), 1e18);
  for (auto _ : state) {
    for (std::size_t k = 0; k < formulas.size(); ++k) {
      const double start = ThreadCpuNanoseconds();
      for (const std::string& t : formulas[k].texts)
        benchmark::DoNotOptimize(lq::EvaluateFormulaByRewriting(t, true));
      nanoseconds[k] = std::min(nanoseconds[k], (ThreadCpuNanoseconds() - start) / kMedianRounds);
    }
  }
  std::sort(nanoseconds.begin(), nanoseconds.end());
  state.counters["median_ns"] = nanoseconds[nanoseconds.size() / 2];
}
BENCHMARK(BM_FormulaMedianBuiltInRewriting)->Unit(benchmark::kMillisecond);

// One search: 500 formulas, each evaluated for 120 rounds with that round's two draws.
void BM_Search500x120(benchmark::State& state) {
  std::vector<std::string> texts;
  const auto formulas = lq::bench::MakeLibraryFormulas(kFormulas);
  for (const std::string& f : formulas) {
    for (int round = 0; round < kRounds; ++round) {
      texts.push_back(
          lq::bench::ReplaceLetters(f, lq::bench::SampleDraw(round + 1), lq::bench::SampleDraw(round)));
    }
  }
  for (auto _ : state) {
    for (const std::string& text : texts) benchmark::DoNotOptimize(lq::EvaluateFormula(text, true));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_Search500x120)->Unit(benchmark::kMillisecond);

const std::vector<double>& SampleValues() {
  static const std::vector<double> values = {7,
                                             85,
                                             -13,
                                             0.5,
                                             1.0 / 3,
                                             314.0 / 168,
                                             0.8414709848079,
                                             1e15,
                                             5e-5,
                                             2.0 / 7 * 1e6,
                                             -0.5403023058681,
                                             123456789.125};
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
    for (const double v : SampleValues())
      benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "%.13g", v));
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
