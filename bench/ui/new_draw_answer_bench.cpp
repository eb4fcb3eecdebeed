// The real program with a long draw list, and how long its window leaves the X server waiting
// when a new draw arrives. The program runs on the caller's X display against the chart-site
// simulator and fills its list with 100,000 draws (1,000 for comparison) through the chart-data
// source. Then a new draw is added at the site at a time (or, in the last case, 20,000 draws at a
// time onto 80,000: one update that brings a page of draws at once); from that moment until the
// program is idle again (the draws shown, the plans recomputed and shown), its main window is
// pinged every 5 ms (_NET_WM_PING,
// answered by the program's event loop on its main thread), and so is the window of a bare X
// client in a process of its own, as the reference for what the X server and the machine's load
// cost. The longest answer time of each is reported (the iteration time is the program's; the
// median over the new draws too), and the main thread's CPU time per update beyond what it
// spends at rest (rough: the rest is sampled for two seconds).
//
// Run it on an X server of its own, as a benchmark (never in the test suite; without a display
// it reports an error and measures nothing):
//   xvfb-run -a -s "-screen 0 1600x1200x24" build/bin/new_draw_answer_bench
// LQ_BENCH_LQPLAN=<path> measures another build of the program (the probe is this build's).
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../common/process_cpu.h"
#include "../common/x11_ping.h"
#include "e2e/probe_report.h"
#include "e2e/program_run.h"
#include "fixtures/chart_site/chart_site_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kDrawsADay = 120;
constexpr int kSiteLists = 40;          // what the site lists once the list is long
constexpr int kDrawsPerAnswer = 50000;  // within the chart sources' 8 MB cap

// Draw `i` of a run of days from 1 January 2018: "yymmddnnn", and a five-digit number.
std::string PeriodOf(int i) {
  using namespace std::chrono;
  const year_month_day day{sys_days{year{2018} / January / 1} + days{i / kDrawsADay}};
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02u%02u%03d", static_cast<int>(day.year()) % 100,
                static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()), i % kDrawsADay + 1);
  return text;
}
std::string NumberOf(int i) {
  char text[8];
  std::snprintf(text, sizeof text, "%05d", (i * 7919 + 17) % 100000);
  return text;
}
std::string DrawLines(int from, int to) {
  std::string lines;
  for (int i = from; i < to; ++i) lines += PeriodOf(i) + " " + NumberOf(i) + "\n";
  return lines;
}

using lq::bench::BareClient;
using lq::bench::Pinger;

// What the probe in the program reports (brief): its main window and the draw list's top.
using Report = lq::e2e::ProbeReport;

using lq::bench::CpuTime;
using lq::bench::WaitIdle;

// The program in a folder of its own, its chart sites pointing at `site`, the probe loaded.
class ProgramRun {
 public:
  explicit ProgramRun(const lq::testing::ChartSiteServer& site) {
    const char* other = std::getenv("LQ_BENCH_LQPLAN");
    run_ = lq::e2e::MakeProgramFolder(
        "/tmp/lqplan_answer_bench_XXXXXX", other != nullptr && *other != '\0' ? other : LQ_LQPLAN_PATH,
        "[sources]\nchart_page_host=" + site.Host() + "\nchart_data_host=" + site.Host() + "\n");
    if (!run_.Made()) return;
    folder_ = run_.folder;
    // As a user's copy has it: the calculator program (MakeProgramFolder copies it) and the browser
    // module beside the program, the engine not turned off.
    const fs::path module = fs::path(LQ_LQPLAN_PATH).parent_path() / "liblqbrowser.so";
    std::error_code ec;
    if (!fs::exists(folder_ / "lqplan-calculator") ||
        !fs::copy_file(module, folder_ / "liblqbrowser.so", ec)) {
      std::fprintf(stderr, "the calculator program or the browser module is missing beside the program\n");
      return;
    }
    pid_ = lq::e2e::StartProgram(folder_,
                                 {{"LQ_E2E_REPORT", (folder_ / "report").string()},
                                  {"LQ_E2E_BRIEF", "1"},
                                  {"LD_PRELOAD", LQ_PROBE_PATH},
                                  {"LQ_NO_WEB_ENGINE", "0"}},
                                 false, false);
  }
  ~ProgramRun() {
    if (pid_ > 0) {
      ::kill(-pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    if (run_.Made()) fs::remove_all(run_.root, ec);
  }
  pid_t Pid() const { return pid_; }
  Report WaitFor(std::chrono::seconds limit, const std::function<bool(const Report&)>& done) const {
    return lq::e2e::WaitForReport(folder_ / "report", limit, done);
  }

 private:
  lq::e2e::ProgramFolder run_;
  fs::path folder_;
  pid_t pid_ = -1;
};

// range(0): the draws in the program's list; range(1): the new draws each iteration adds in one
// update.
void BM_NewDrawAnswer(benchmark::State& bench) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    bench.SkipWithError("no X display: run it under xvfb-run");
    return;
  }
  const int draws = static_cast<int>(bench.range(0));
  const int added_each = static_cast<int>(bench.range(1));
  lq::testing::ChartSiteServer site({"--order", "oldest"});
  if (!site.Running() || !site.Configure("source1=down")) {
    bench.SkipWithError("the chart-site simulator did not start");
    return;
  }
  // The list fills through the chart-data source, an answer of at most kDrawsPerAnswer rows at
  // a time, each update taking the next rows.
  site.SetDraws(DrawLines(0, std::min(draws, kDrawsPerAnswer)));
  ProgramRun program(site);
  for (int filled = std::min(draws, kDrawsPerAnswer);; filled = std::min(draws, filled + kDrawsPerAnswer)) {
    const Report report = program.WaitFor(900s, [&](const Report& r) { return r.row_count == filled; });
    if (report.row_count != filled) {
      bench.SkipWithError("the program never showed the draws");
      return;
    }
    if (filled == draws) break;
    site.SetDraws(DrawLines(filled, std::min(draws, filled + kDrawsPerAnswer)));
  }
  // Every plan box of a kind with a built-in formula filled: the plans are computed over the list.
  const Report shown = program.WaitFor(
      600s, [](const Report& r) { return r.plan_boxes > 0 && r.plans_filled == r.plan_boxes; });
  if (shown.plans_filled != shown.plan_boxes) {
    bench.SkipWithError("the plans were never shown");
    return;
  }
  BareClient bare;
  if (shown.winid == 0 || bare.Window() == 0) {
    bench.SkipWithError("no window to ping");
    return;
  }
  // From here on the sites list the latest draws only, as the real ones do (and the new ones).
  site.SetDraws(DrawLines(draws - kSiteLists, draws));
  site.Configure("source1=ok");
  Pinger pinger({shown.winid, bare.Window()});
  int next = draws;
  double program_longest = 0, bare_longest = 0, program_idle = 0, bare_idle = 0, main_cpu_ms = 0;
  std::vector<double> program_each;
  for (auto _ : bench) {
    if (!WaitIdle(program.Pid(), 600s)) {
      bench.SkipWithError("the program never came to rest");
      break;
    }
    // Two seconds at rest, for comparison (the pings and the probe cost the main thread a little).
    const auto rest = Clock::now();
    const auto rest_cpu = CpuTime(program.Pid(), true);
    std::this_thread::sleep_for(2s);
    const auto added = Clock::now();
    const auto added_cpu = CpuTime(program.Pid(), true);
    program_idle = std::max(program_idle, pinger.Longest(0, rest, added).ms);
    bare_idle = std::max(bare_idle, pinger.Longest(1, rest, added).ms);
    const std::string period = PeriodOf(next + added_each - 1);
    site.SetDraws(DrawLines(next - kSiteLists, next + added_each));
    next += added_each;
    const Report report = program.WaitFor(120s, [&](const Report& r) { return r.TopPeriod() == period; });
    const auto shown_at = Clock::now();
    if (report.TopPeriod() != period || !WaitIdle(program.Pid(), 600s)) {
      bench.SkipWithError("the new draw never came to rest in the window");
      break;
    }
    const auto rested = Clock::now();
    const auto rested_cpu = CpuTime(program.Pid(), true);
    const double rest_share = std::chrono::duration<double>(rested - added) / (added - rest);
    main_cpu_ms += static_cast<double>((rested_cpu - added_cpu).count()) -
                   static_cast<double>((added_cpu - rest_cpu).count()) * rest_share;
    const Pinger::Wait program_wait = pinger.Longest(0, added, rested);
    const double program_ms = program_wait.ms;
    const double bare_ms = pinger.Longest(1, added, rested).ms;
    const auto after_ms = [&](Clock::time_point t) {
      return std::chrono::duration<double, std::milli>(t - added).count();
    };
    std::fprintf(stderr,
                 "%d draw(s) up to %s (shown %.0f ms after they were added, at rest after %.0f ms): the "
                 "window answered within %.1f ms (the longest wait from %.0f ms on), the bare client "
                 "within %.1f ms\n",
                 added_each, period.c_str(), after_ms(shown_at), after_ms(rested), program_ms,
                 after_ms(program_wait.sent), bare_ms);
    program_each.push_back(program_ms);
    program_longest = std::max(program_longest, program_ms);
    bare_longest = std::max(bare_longest, bare_ms);
    bench.SetIterationTime(program_ms / 1000.0);
  }
  if (pinger.Failed()) bench.SkipWithError("the pinger could not open the display");
  bench.counters["window_longest_ms"] = program_longest;
  if (!program_each.empty()) {
    std::sort(program_each.begin(), program_each.end());
    bench.counters["window_median_ms"] = program_each[program_each.size() / 2];
  }
  bench.counters["bare_longest_ms"] = bare_longest;
  bench.counters["window_at_rest_ms"] = program_idle;
  bench.counters["main_cpu_ms_per_update"] =
      main_cpu_ms / std::max<double>(1, static_cast<double>(bench.iterations()));
  bench.counters["bare_at_rest_ms"] = bare_idle;
}
BENCHMARK(BM_NewDrawAnswer)
    ->Args({1000, 1})
    ->Args({100000, 1})
    ->Args({80000, 20000})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
