// The bet calculator as a user's copy has it (the portable marker, the calculator program and
// the browser module beside the program): how long the main window of the real program leaves
// the X server waiting at start-up and when 倍投工具 opens the calculator (its own process), the
// first open of a session and a second one after the first window was closed; how soon the page
// is in (its title committed to the browser box) after the click; the memory of the program and
// every process below it at rest, with the calculator open and after it was closed. The program
// runs on the caller's X display (no chart site, so nothing else happens in it) with the probe the
// end-to-end tests load into it; its main window is pinged every 5 ms (_NET_WM_PING, answered by
// its event loop on the main thread), and so is the window of a bare X client in a process of its
// own, as the reference for what the X server and the machine's load cost. In the same run a bare
// Qt WebEngine window (bare_webengine_page) shows the same page: the reference for the page's
// time. It fails when the calculator's process did not load the browser engine.
//
// Run it on an X server of its own, as a benchmark (never in the test suite; without a display
// it reports an error and measures nothing):
//   xvfb-run -a -s "-screen 0 1600x1200x24" build/bin/bet_calculator_answer_bench
// LQ_BENCH_LQPLAN=<path> measures another build of the program (its calculator program and
// browser module beside it; the probe is this build's).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "../common/process_cpu.h"
#include "../common/x11_ping.h"
#include "e2e/probe_report.h"
#include "e2e/process_tree.h"
#include "e2e/program_run.h"

namespace {

namespace fs = std::filesystem;
using namespace lq::bench;
using lq::e2e::AnyRunning;
using lq::e2e::MapsLibrary;
using lq::e2e::Tree;
using lq::e2e::TreeRssMb;
using Clock = PingClock;
using namespace std::chrono_literals;
using Report = lq::e2e::ProbeReport;

long long MonotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The program, its calculator program and browser module in a folder of their own, as a
// portable copy has them, the probe loaded, the browser engine on.
class ProgramRun {
 public:
  ProgramRun() {
    char pattern[] = "/tmp/lqplan_bet_bench_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return;
    folder_ = pattern;
    const char* other = std::getenv("LQ_BENCH_LQPLAN");
    const fs::path program = other != nullptr && *other != '\0' ? fs::path(other) : fs::path(LQ_LQPLAN_PATH);
    for (const char* file : {"lqplan", "lqplan-calculator", "liblqbrowser.so"}) {
      std::error_code ec;
      if (!fs::copy_file(program.parent_path() / file, folder_ / file, ec)) {
        std::fprintf(stderr, "%s is missing beside %s\n", file, program.c_str());
        return;
      }
    }
    std::ofstream(folder_ / "lqplan.portable") << "portable copy for a benchmark\n";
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
  const fs::path& Folder() const { return folder_; }
  Report WaitFor(std::chrono::seconds limit, const std::function<bool(const Report&)>& done,
                 const std::string& report = "report") const {
    return lq::e2e::WaitForReport(folder_ / report, limit, done);
  }
  void Command(const std::string& command, const std::string& report = "report") const {
    std::ofstream(folder_ / (report + ".command")) << command << "\n";
  }

 private:
  fs::path folder_;
  pid_t pid_ = -1;
};

struct Open {
  double window_ms = 0, bare_ms = 0, page_ms = 0, open_mb = 0;
  pid_t calculator = 0;
};

// Opens the bet calculator and waits until its page is in and the program has come to rest; the
// longest waits of the main window and of the bare client meanwhile. Nothing when the
// calculator's process did not load the browser engine.
std::optional<Open> OpenCalculator(const ProgramRun& program, Pinger& pinger, std::string& why) {
  std::error_code ec;
  fs::remove(program.Folder() / "report.calculator", ec);
  const auto clicked = Clock::now();
  program.Command("action 倍投工具");
  const Report page = program.WaitFor(
      120s, [](const Report& r) { return r.titled_ns != 0 && r.Text("超文本浏览框1") == "倍投计算器"; },
      "report.calculator");
  const Report acted = program.WaitFor(10s, [](const Report& r) { return r.acted_ns != 0; });
  if (page.titled_ns == 0 || acted.acted_ns == 0) {
    why = "the calculator's page never came in";
    return std::nullopt;
  }
  Open open;
  open.calculator = static_cast<pid_t>(page.pid);
  if (!MapsLibrary(open.calculator, "libQt6WebEngineCore")) {
    why = "the calculator's process did not load the browser engine";
    return std::nullopt;
  }
  if (!WaitIdle(program.Pid(), 300s) || !WaitIdle(open.calculator, 300s)) {
    why = "the program never came to rest";
    return std::nullopt;
  }
  const auto rested = Clock::now();
  open.window_ms = pinger.Longest(0, clicked, rested).ms;
  open.bare_ms = pinger.Longest(1, clicked, rested).ms;
  open.page_ms = static_cast<double>(page.titled_ns - acted.acted_ns) / 1e6;
  open.open_mb = TreeRssMb(program.Pid());
  return open;
}

bool CloseCalculator(const ProgramRun& program, pid_t calculator) {
  const std::set<long> tree = Tree(calculator);
  program.Command("close-window BetCalculatorWindow", "report.calculator");
  const auto end = Clock::now() + 60s;
  while (AnyRunning(tree) && Clock::now() < end) std::this_thread::sleep_for(20ms);
  return !AnyRunning(tree) && WaitIdle(program.Pid(), 300s);
}

// A bare Qt WebEngine window showing `page`: from its start until the page's title came in.
std::optional<double> BarePageMs(const fs::path& page) {
  int out[2];
  if (::pipe(out) != 0) return std::nullopt;
  const long long started = MonotonicNs();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    std::freopen("/dev/null", "w", stderr);  // the engine's own start-up notes
    ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    ::execl(LQ_BARE_WEBENGINE_PATH, LQ_BARE_WEBENGINE_PATH, page.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buffer[256];
  while (text.find('\n') == std::string::npos) {
    const ssize_t got = ::read(out[0], buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(out[0]);
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  if (text.rfind("titled ", 0) != 0) return std::nullopt;
  return static_cast<double>(std::atoll(text.c_str() + 7) - started) / 1e6;
}

void BM_BetCalculatorOpenAnswer(benchmark::State& bench) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    bench.SkipWithError("no X display: run it under xvfb-run");
    return;
  }
  double first_longest = 0, second_longest = 0, bare_longest = 0, first_page = 0, second_page = 0,
         bare_page = 0, start_longest = 0, start_bare_longest = 0, idle_mb = 0, open_mb = 0, closed_mb = 0;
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
    const auto rested = Clock::now();
    const double start_ms = pinger.Longest(0, start, rested).ms;
    const double start_bare_ms = pinger.Longest(1, start, rested).ms;
    const double idle = TreeRssMb(program.Pid());
    const bool engine_at_rest = MapsLibrary(program.Pid(), "libQt6WebEngineCore");
    std::string why;
    const std::optional<Open> first = OpenCalculator(program, pinger, why);
    const bool closed = first && CloseCalculator(program, first->calculator);
    const double after_close = TreeRssMb(program.Pid());
    const std::optional<Open> second = closed ? OpenCalculator(program, pinger, why) : std::nullopt;
    const std::optional<double> bare_page_ms =
        second ? BarePageMs(program.Folder() / "倍投器.html") : std::nullopt;
    if (!first || !second || !bare_page_ms || pinger.Failed()) {
      bench.SkipWithError(why.empty() ? "the bare Qt WebEngine window showed no page" : why.c_str());
      break;
    }
    std::fprintf(
        stderr,
        "start-up: the window answered within %.1f ms (the bare client %.1f ms), %.0f MB at rest%s; "
        "first open: page in after "
        "%.0f ms, the window within %.1f ms, the bare client within %.1f ms, %.0f MB; closed: %.0f MB; "
        "second open: page in after %.0f ms, the window within %.1f ms, the bare client %.1f ms; "
        "a bare Qt WebEngine window: page in after %.0f ms\n",
        start_ms, start_bare_ms, idle, engine_at_rest ? " (the engine loaded!)" : "", first->page_ms,
        first->window_ms, first->bare_ms, first->open_mb, after_close, second->page_ms, second->window_ms,
        second->bare_ms, *bare_page_ms);
    first_longest = std::max(first_longest, first->window_ms);
    second_longest = std::max(second_longest, second->window_ms);
    bare_longest = std::max({bare_longest, first->bare_ms, second->bare_ms});
    first_page = std::max(first_page, first->page_ms);
    second_page = std::max(second_page, second->page_ms);
    bare_page = std::max(bare_page, *bare_page_ms);
    start_longest = std::max(start_longest, start_ms);
    start_bare_longest = std::max(start_bare_longest, start_bare_ms);
    idle_mb = std::max(idle_mb, idle);
    open_mb = std::max(open_mb, first->open_mb);
    closed_mb = std::max(closed_mb, after_close - idle);
    bench.SetIterationTime(first->window_ms / 1000.0);
  }
  bench.counters["start_longest_ms"] = start_longest;
  bench.counters["start_bare_longest_ms"] = start_bare_longest;
  bench.counters["first_open_longest_ms"] = first_longest;
  bench.counters["second_open_longest_ms"] = second_longest;
  bench.counters["bare_longest_ms"] = bare_longest;
  bench.counters["first_page_ms"] = first_page;
  bench.counters["second_page_ms"] = second_page;
  bench.counters["bare_webengine_page_ms"] = bare_page;
  bench.counters["idle_mb"] = idle_mb;
  bench.counters["open_mb"] = open_mb;
  bench.counters["closed_over_idle_mb"] = closed_mb;
}
BENCHMARK(BM_BetCalculatorOpenAnswer)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
