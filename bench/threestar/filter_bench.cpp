// A filter run over the full universe with every option family in use (the 500 ms pause of the
// end step left out). Target: under 5 ms.
#include <benchmark/benchmark.h>

#include "tools/threestar/control_state.h"
#include "tools/threestar/filter_run.h"
#include "tools/threestar/normalisers.h"

namespace lq::threestar {
namespace {

void SetEveryFamily(ThreeStarControlState& s) {
  // Families that walk every number but let most of them through, so every stage has work.
  s.SetFlag("胆码1", true);
  for (const char* box : {"选择框56", "选择框57", "选择框58", "选择框59"}) s.SetFlag(box, true);
  s.SetFlag("胆码22", true);
  for (const char* box : {"选择框61", "选择框62", "选择框63"}) s.SetFlag(box, true);
  s.SetFlag("后三百标签9", true);
  s.SetFlag("后三十标签8", true);
  s.SetFlag("后三个标签7", true);
  for (int box = 7; box <= 15; ++box) s.SetText("编辑框" + std::to_string(box), box % 2 ? "9" : "x,");
  s.SetFlag("三星合尾3", true);
  s.SetFlag("选择框102", true);  // span 9
  s.SetFlag("选择框79", true);   // sum 13
  s.SetFlag("选择框122", true);  // straights
  s.SetFlag("选择框120", true);  // 111路
  s.SetFlag("选择框30", true);   // pair 35
  s.SetFlag("选择框54", true);   // pair 89
  std::string junk;
  for (int n = 0; n < 1000; n += 7) junk += ThreeStarNumberText(n) + " ";
  s.SetText("编辑框_垃圾大底", junk);
  s.SetText("编辑框16", "0");
  s.SetText("编辑框17", "12");
  s.SetText("编辑框18", "345");
  s.SetFlag("选择框103", true);
  s.SetFlag("选择框111", true);
  s.SetText("编辑框21", "00,11,22,33,44,");
  s.SetText("编辑框22", "55,66,77,");
  s.SetText("编辑框23", "01,02,03,04,05,07,08,09,10,12,");
  for (const char* group : {"百十与百个", "百十与十个", "百个与十个"}) {
    const std::string prefix = std::string("选择框_") + group + "合数";
    s.SetFlag(prefix + "4", true);
    s.SetFlag(prefix + "出0个", true);
    s.SetFlag(prefix + "出1个", true);
  }
  s.SetFlag("选择框_三星路012", true);
  s.SetFlag("选择框_三星路222", true);
}

void BM_FullRunEveryFamily(benchmark::State& state) {
  MemoryRunPort port;
  SetEveryFamily(port.state);
  for (auto _ : state) {
    port.progress.clear();
    const RunOutcome outcome = RunThreeStarFilter(port, std::stop_token(), std::chrono::milliseconds(0));
    benchmark::DoNotOptimize(outcome);
  }
  state.counters["result_numbers"] = static_cast<double>(ThreeStarList::Read(port.result).Count());
}
BENCHMARK(BM_FullRunEveryFamily)->Unit(benchmark::kMillisecond);

void BM_FullRunNothingChosen(benchmark::State& state) {
  MemoryRunPort port;
  for (auto _ : state) {
    port.progress.clear();
    benchmark::DoNotOptimize(RunThreeStarFilter(port, std::stop_token(), std::chrono::milliseconds(0)));
  }
}
BENCHMARK(BM_FullRunNothingChosen)->Unit(benchmark::kMillisecond);

// A pasted text of 16 MiB: the normalisers scan it once.
void BM_NormaliseHugeText(benchmark::State& state) {
  std::string text;
  for (int i = 0; text.size() < 16u * 1024u * 1024u; ++i)
    text += ThreeStarNumberText(i % 1000) + (i % 3 ? " " : ",\r\n");
  for (auto _ : state) benchmark::DoNotOptimize(NormaliseBySeparators(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_NormaliseHugeText)->Unit(benchmark::kMillisecond);

// A run over a base list of 1, 4 and 16 MB as it stands in the box (numbers repeated, not yet
// tidied): the run reads it once, so the time grows linearly with the base.
void BM_FullRunOnLongBase(benchmark::State& state) {
  MemoryRunPort port;
  SetEveryFamily(port.state);
  std::string base;
  for (int i = 0; base.size() + 4 <= static_cast<std::size_t>(state.range(0)) << 20; ++i)
    base += ThreeStarNumberText(i * 7 % 1000) + " ";
  port.state.SetFlag("选择框_大底", true);
  port.state.SetText("编辑框结果1", base);
  for (auto _ : state) {
    port.progress.clear();
    benchmark::DoNotOptimize(RunThreeStarFilter(port, std::stop_token(), std::chrono::milliseconds(0)));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(base.size()));
}
BENCHMARK(BM_FullRunOnLongBase)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lq::threestar

BENCHMARK_MAIN();
