// Reading the two chart answers: rows of the chart page (source 1) and of the chart-data answer
// (source 2), from 1,000 to 100,000 rows, and a hostile answer: one line of "<tr><td class='"
// repeated, which the source-2 row pattern can only fail on.
// Targets: 10,000 rows in at most 20 ms, 100,000 rows in at most 10 times that, a 1 MB hostile
// line in at most 1 s. The parse must stay linear in the size of the answer.
// A chart-data answer of 79,000 rows under the 8 MB size cap whose first row differs in shape (a
// four-digit number) parses in at most 5 times the time of the same answer with all rows alike.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/draws/draw_source_parsing.h"

namespace lq {
namespace {

std::string Period(int k) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06d%03d", 180101 + k / 120, k % 120 + 1);
  return buf;
}

std::string Number(int k) {
  std::string n;
  for (int d = 0; d < 5; ++d) n += static_cast<char>('0' + (k * 7 + d * 3) % 10);
  return n;
}

// The chart page's markup, one table row per draw (as the chart-site simulator writes it).
std::string ChartPage(int rows) {
  const std::string tab7 = std::string(7, '\t') + "   ";
  std::string page = "<html><head><title>走势图</title></head><body><table>\r\n";
  for (int k = 0; k < rows; ++k) {
    const std::string number = Number(k);
    page +=
        "<tr>\r\n" + tab7 + "<td class=\"c_fbf5e3 bd_rt_a \">\r\n" + tab7 + "20" + Period(k) + "</td>\r\n";
    page += std::string(7, '\t') + "  <td><i class=\"t_c_d10000\">" + number.substr(0, 1) + "</i></td>";
    for (int d = 1; d < 5; ++d) {
      page += "\r\n" + std::string(4, '\t') + std::string(15, ' ') + "<td><i class=\"t_c_d10000\">" +
              number.substr(static_cast<std::size_t>(d), 1) + "</i></td>";
    }
    for (int b = 0; b < 10; ++b)
      page += "\r\n\t\t\t\t               <td class=\"ball_" + std::to_string(b) + "\">x</td>";
    page += "\r\n</tr>\r\n";
  }
  return page + "</table></body></html>\r\n";
}

std::string ChartData(int rows) {
  std::string text = "{\"status\":0,\"html\":\"<table class='chart'>";
  for (int k = 0; k < rows; ++k) {
    const std::string p = Period(k);
    text += "<tr><td class='chart-period' >" + p.substr(0, 6) + "-" + p.substr(6) +
            "</td><td class='gap'></td><td class='award' ><strong class='red'>" + Number(k) +
            "</strong></td><td class='sum'>9</td></tr>";
  }
  return text + "</table>\"}";
}

std::string HostileLine(std::size_t bytes) {
  const std::string unit = "<tr><td class='";
  std::string line;
  line.reserve(bytes + unit.size());
  while (line.size() < bytes) line += unit;
  return line;
}

void BM_ChartPageRows(benchmark::State& state) {
  const std::string page = ChartPage(static_cast<int>(state.range(0)));
  std::size_t lines = 0;
  for (auto _ : state) {
    const std::string out = DrawLinesFromChartPage(page, "2026");
    lines = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["page_MB"] = static_cast<double>(page.size()) / (1 << 20);
  state.counters["out_bytes"] = static_cast<double>(lines);
}
BENCHMARK(BM_ChartPageRows)->Arg(1'000)->Arg(5'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_ChartDataRows(benchmark::State& state) {
  const std::string text = ChartData(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const std::string out = DrawLinesFromChartData(text);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["text_MB"] = static_cast<double>(text.size()) / (1 << 20);
}
BENCHMARK(BM_ChartDataRows)->Arg(1'000)->Arg(5'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The fullest chart-data answer under the size cap: 79,000 rows of 105 bytes, the least markup
// the row pattern matches. With `odd_first_row` the first row's number has four digits.
std::string ChartDataAtTheCap(bool odd_first_row) {
  std::string text;
  text.reserve(8u << 20);
  for (int k = 0; k < 79'000; ++k) {
    char period[16];
    std::snprintf(period, sizeof period, "%06d%03d", 180101 + k / 1000, k % 1000);
    const std::string number = odd_first_row && k == 0 ? Number(k).substr(1) : Number(k);
    text += std::string("<tr><td class='p' >") + std::string(period, 6) + "-" + (period + 6) +
            "</td><td class='g'></td><td class='a' ><strong class='r'>" + number + "</strong></td>";
  }
  return text;
}

// Argument 0: every row alike; 1: the first row has a four-digit number.
void BM_ChartDataAtTheCap(benchmark::State& state) {
  const std::string text = ChartDataAtTheCap(state.range(0) == 1);
  if (text.size() > (8u << 20)) state.SkipWithError("the answer is over the size cap");
  std::size_t lines = 0;
  for (auto _ : state) {
    const std::string out = DrawLinesFromChartData(text);
    lines = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["text_MB"] = static_cast<double>(text.size()) / (1 << 20);
  state.counters["out_bytes"] = static_cast<double>(lines);
}
BENCHMARK(BM_ChartDataAtTheCap)->ArgName("odd_first_row")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Source 2's pattern against one line of "<tr><td class='" repeated (argument: KiB).
void BM_HostileLine(benchmark::State& state) {
  const std::string line = HostileLine(static_cast<std::size_t>(state.range(0)) * 1024);
  for (auto _ : state) {
    const std::string out = DrawLinesFromChartData(line);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_HostileLine)->Arg(16)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace lq

// The allocator's state decides much of a parse's time here: a block the allocator takes fresh
// from the system costs a page fault a page on first touch (some microseconds each on a virtual
// machine), a block it has kept costs nothing. By default glibc keeps blocks only once earlier
// large blocks were freed, so a case's time depended on what ran before it. Each case is set
// the same: blocks kept as a long-running program's heap keeps them after its first answers
// (the usual state: every update reads an answer), or with LQ_COLD_HEAP=1 every large block
// taken fresh (a program's first answer). bench/web/run_chart_parse_bench.sh runs one case per
// process.
int main(int argc, char** argv) {
  const char* cold = std::getenv("LQ_COLD_HEAP");
  if (cold != nullptr && std::string_view(cold) == "1") {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);  // a fixed threshold: glibc's default, never raised
  } else {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
