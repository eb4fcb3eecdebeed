// How long the main window of the real program leaves the X server waiting when 倍投工具 opens
// the bet calculator window, whose browser box brings up the browser engine: the first open of
// a session and a second open after the first window was closed. The program runs on the
// caller's X display (no chart site, so nothing else happens in it) with the probe the
// end-to-end tests load into it; once it has come to rest its main window is pinged every 5 ms
// (_NET_WM_PING, answered by its event loop on the main thread), and so is the window of a bare
// X client in a process of its own, as the reference for what the X server and the machine's load
// cost. Each iteration is a fresh program: from the click until the program has come to rest
// again (the window shown, the page in), the longest answer time of each is taken; and the
// main window's longest wait from its first showing until the program first came to rest.
//
// Run it on an X server of its own, as a benchmark (never in the test suite; without a display
// it reports an error and measures nothing):
//   xvfb-run -a -s "-screen 0 1600x1200x24" build/bin/bet_calculator_answer_bench
// LQ_BENCH_LQPLAN=<path> measures another build of the program (its browser module beside it;
// the probe is this build's).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "../common/process_cpu.h"
#include "../common/x11_ping.h"
#include "e2e/probe_report.h"
#include "e2e/program_run.h"

namespace {

namespace fs = std::filesystem;
using namespace lq::bench;
using Clock = PingClock;
using namespace std::chrono_literals;
using Report = lq::e2e::ProbeReport;

// The program and its browser module in a folder of their own, the probe loaded, the browser
// engine on.
class ProgramRun {
 public:
  ProgramRun() {
    char pattern[] = "/tmp/lqplan_bet_bench_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return;
    folder_ = pattern;
    const char* other = std::getenv("LQ_BENCH_LQPLAN");
    const fs::path program = other != nullptr && *other != '\0' ? fs::path(other) : fs::path(LQ_LQPLAN_PATH);
    std::error_code ec;
    fs::copy_file(program, folder_ / "lqplan", ec);
    fs::copy_file(program.parent_path() / "liblqbrowser.so", folder_ / "liblqbrowser.so", ec);
    std::ofstream(folder_ / "lqycq.ini") << "[database]\npassword=mzk\n";
    std::fflush(stdout);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      ::setenv("LQ_E2E_REPORT", (folder_ / "report").c_str(), 1);
      ::setenv("LQ_E2E_BRIEF", "1", 1);
      ::setenv("LD_PRELOAD", LQ_PROBE_PATH, 1);
      ::setenv("QT_QPA_PLATFORM", "xcb", 1);
      ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
      ::unsetenv("LQ_NO_WEB_ENGINE");
      const std::string log = (folder_ / "lqplan.log").string();
      std::freopen(log.c_str(), "w", stdout);
      std::freopen(log.c_str(), "a", stderr);
      const std::string path = (folder_ / "lqplan").string();
      ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~ProgramRun() {
    if (pid_ > 0) {
      ::kill(-pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }
  pid_t Pid() const { return pid_; }
  Report WaitFor(std::chrono::seconds limit, const std::function<bool(const Report&)>& done) const {
    return lq::e2e::WaitForReport(folder_ / "report", limit, done);
  }
  void Command(const std::string& command) const {
    std::ofstream(folder_ / "report.command") << command << "\n";
  }

 private:
  fs::path folder_;
  pid_t pid_ = -1;
};

struct Open {
  double window_ms = 0, bare_ms = 0, shown_ms = 0;
};

// Opens the bet calculator window and waits until the program has come to rest; the longest
// waits of the main window and of the bare client meanwhile.
std::optional<Open> OpenCalculator(const ProgramRun& program, Pinger& pinger) {
  const auto clicked = Clock::now();
  program.Command("action 倍投工具");
  const Report shown = program.WaitFor(120s, [](const Report& r) { return r.Shows("BetCalculatorWindow"); });
  if (!shown.Shows("BetCalculatorWindow")) return std::nullopt;
  const auto shown_at = Clock::now();
  if (!WaitIdle(program.Pid(), 300s)) return std::nullopt;
  const auto rested = Clock::now();
  Open open;
  open.window_ms = pinger.Longest(0, clicked, rested).ms;
  open.bare_ms = pinger.Longest(1, clicked, rested).ms;
  open.shown_ms = std::chrono::duration<double, std::milli>(shown_at - clicked).count();
  return open;
}

bool CloseCalculator(const ProgramRun& program) {
  program.Command("close-window BetCalculatorWindow");
  const Report closed = program.WaitFor(60s, [](const Report& r) { return !r.Shows("BetCalculatorWindow"); });
  return !closed.Shows("BetCalculatorWindow") && WaitIdle(program.Pid(), 300s);
}

void BM_BetCalculatorOpenAnswer(benchmark::State& bench) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    bench.SkipWithError("no X display: run it under xvfb-run");
    return;
  }
  double first_longest = 0, second_longest = 0, bare_longest = 0, first_shown = 0, start_longest = 0;
  for (auto _ : bench) {
    ProgramRun program;
    const Report started = program.WaitFor(120s, [](const Report& r) { return r.winid != 0; });
    BareClient bare;
    if (started.winid == 0 || bare.Window() == 0) {
      bench.SkipWithError("no window to ping");
      break;
    }
    // From its window's first showing to rest: what the start-up costs the window.
    Pinger pinger({started.winid, bare.Window()});
    const auto start = Clock::now();
    if (!WaitIdle(program.Pid(), 300s)) {
      bench.SkipWithError("the program never came to rest");
      break;
    }
    const double start_ms = pinger.Longest(0, start, Clock::now()).ms;
    const std::optional<Open> first = OpenCalculator(program, pinger);
    const bool closed = first && CloseCalculator(program);
    const std::optional<Open> second = closed ? OpenCalculator(program, pinger) : std::nullopt;
    if (!first || !second || pinger.Failed()) {
      bench.SkipWithError("the bet calculator window never came to rest");
      break;
    }
    std::fprintf(
        stderr,
        "start-up: the window answered within %.1f ms; first open (shown after %.0f ms): within %.1f ms, "
        "the bare client within %.1f ms; second open: %.1f ms, the bare client %.1f ms\n",
        start_ms, first->shown_ms, first->window_ms, first->bare_ms, second->window_ms, second->bare_ms);
    first_longest = std::max(first_longest, first->window_ms);
    second_longest = std::max(second_longest, second->window_ms);
    bare_longest = std::max({bare_longest, first->bare_ms, second->bare_ms});
    first_shown = std::max(first_shown, first->shown_ms);
    start_longest = std::max(start_longest, start_ms);
    bench.SetIterationTime(first->window_ms / 1000.0);
  }
  bench.counters["first_open_longest_ms"] = first_longest;
  bench.counters["second_open_longest_ms"] = second_longest;
  bench.counters["bare_longest_ms"] = bare_longest;
  bench.counters["first_shown_ms"] = first_shown;
  bench.counters["start_longest_ms"] = start_longest;
}
BENCHMARK(BM_BetCalculatorOpenAnswer)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
