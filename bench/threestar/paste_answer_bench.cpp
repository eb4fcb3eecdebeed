// The three-star tool's window on a real X display: how long the window leaves the X server
// waiting when a list of numbers held by another program (xclip, the clipboard's owner) is
// pasted into the base box, beside what the transfer itself takes (`xclip -o` of the same
// clipboard, timed just before each paste). The window is pinged every 5 ms (_NET_WM_PING,
// answered by the event loop on the main thread) from the paste until the box is shown again.
// A bare X client in a process of its own is pinged alongside (bare_longest_ms,
// first_paste_bare_ms), as the reference for what the X server and the machine's load cost.
// The first paste of the process is reported apart (first_paste_ms), with the pages of memory
// it touched for the first time (first_paste_new_pages; later_new_pages for the most any later
// paste touched): the first paste of a list of megabytes pays for the process's first use of
// that much memory (a minor page fault a page, the transferred text, its UTF-16 and UTF-8 forms),
// which the later ones reuse from the allocator.
//
// The paste goes the program's way on an X display: the clipboard read through the program's
// own reader off the window's thread; the window is measured until the paste has landed.
//
// Target: the window answers within 100 ms of any paste under the 16 MiB limit, beyond the
// transfer (beyond_transfer_ms).
//
// Run it on an X server of its own, as a benchmark (never in the test suite; without a display
// or xclip it reports an error and measures nothing):
//   xvfb-run -a -s "-screen 0 1600x1200x24" build/bin/threestar_paste_answer_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/tool_windows.h"
#include "core/jobs/task_runner.h"
#include "platform/x11_clipboard.h"
#include "tools/threestar/number_list.h"
#include "ui/common/message_box.h"
#include "ui/three_star_filter/three_star_filter_window.h"

// Xlib's macros after Qt's headers; the names they take are not used below.
#include "../common/x11_ping.h"
#undef KeyPress
#undef None

extern char** environ;

namespace {

namespace fs = std::filesystem;
using lq::bench::PingClock;
using lq::bench::Pinger;

// At most `bytes` of numbers, one a line (or one long line).
std::string NumbersText(std::size_t bytes, bool one_a_line) {
  std::string text;
  text.reserve(bytes + 4);
  for (int i = 0; text.size() + 4 <= bytes; ++i) {
    text += lq::threestar::ThreeStarNumberText(i * 7 % 1000);
    text += one_a_line ? '\n' : ' ';
  }
  return text;
}

// Runs a program with its output to `out` (nothing: /dev/null); its process id, or -1.
pid_t Spawn(const std::vector<std::string>& args, const char* out = "/dev/null") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int WaitExit(pid_t pid) {
  int status = 0;
  if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// xclip owning the clipboard with `text` for as long as the object lives.
class ClipboardOwner {
 public:
  explicit ClipboardOwner(const std::string& text) {
    char pattern[] = "/tmp/lqplan_paste_bench_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return;
    folder_ = pattern;
    std::ofstream(folder_ / "text", std::ios::binary) << text;
    bytes_ = text.size();
    pid_ = Spawn({"xclip", "-quiet", "-selection", "clipboard", "-i", (folder_ / "text").string()});
  }
  ~ClipboardOwner() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      WaitExit(pid_);
    }
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }
  // The time `xclip -o` takes to read the clipboard whole; negative when it did not read it
  // (the owner not ready yet, or no xclip).
  double TransferMs() const {
    const fs::path out = folder_ / "out";
    const auto start = PingClock::now();
    if (WaitExit(Spawn({"xclip", "-o", "-selection", "clipboard"}, out.c_str())) != 0) return -1;
    const double ms = std::chrono::duration<double, std::milli>(PingClock::now() - start).count();
    std::error_code ec;
    return fs::file_size(out, ec) == bytes_ ? ms : -1;
  }
  // Waits (bounded) until the clipboard reads whole.
  bool Ready() const {
    for (int tries = 0; tries < 100; ++tries) {
      if (TransferMs() >= 0) return true;
      ::usleep(50000);
    }
    return false;
  }

 private:
  fs::path folder_;
  std::size_t bytes_ = 0;
  pid_t pid_ = -1;
};

void RunEvents(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

bool g_pasted_before = false;  // whether this process has pasted already
// The bare X client pinged alongside the window: what the X server and the machine's load cost.
// It is forked at the start, before the process holds much memory: a fork later would leave
// the process's pages shared with it, and every first write to one of them a fault of its own.
unsigned long g_bare_window = 0;

// The process's minor page faults so far: pages it touched for the first time.
long MinorFaults() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// The same for the calling thread alone (the window's).
long ThreadMinorFaults() {
  rusage usage{};
  ::getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

// range(0): megabytes pasted (16: just under the 16 MiB limit); range(1): 1 for one number a
// line, 0 for one long line.
void BM_PasteAnswer(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    state.SkipWithError("no X display: run it under xvfb-run");
    return;
  }
  const std::string text = NumbersText(static_cast<std::size_t>(state.range(0)) << 20, state.range(1) != 0);
  auto* window = new lq::ui::ThreeStarFilterWindow(nullptr);
  window->show();
  auto* base = window->findChild<QPlainTextEdit*>(QStringLiteral("编辑框结果1"));
  window->findChild<QCheckBox*>(QStringLiteral("选择框_大底"))->setChecked(true);
  window->activateWindow();
  base->setFocus();
  RunEvents(500);
  ClipboardOwner owner(text);
  if (!owner.Ready()) {
    state.SkipWithError("xclip did not take the clipboard (is it installed?)");
    delete window;
    return;
  }
  Pinger pinger({static_cast<unsigned long>(window->winId()), g_bare_window});
  RunEvents(200);
  double longest = 0, transfer_longest = 0, beyond = 0, first = -1, first_bare = -1, bare_longest = 0;
  long first_faults = -1, later_faults = 0;
  std::vector<double> each;
  for (auto _ : state) {
    base->clear();
    RunEvents(300);
    const double transfer = owner.TransferMs();
    RunEvents(100);
    const long faults_before = MinorFaults();
    const long window_faults_before = ThreadMinorFaults();
    const auto from = PingClock::now();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
    QApplication::sendEvent(base, &press);
    // The paste landed (the box filled, no longer busy), shown, and the pings sent meanwhile
    // answered.
    const auto landed_by = PingClock::now() + std::chrono::seconds(30);
    while ((base->toPlainText().isEmpty() || base->isReadOnly()) && PingClock::now() < landed_by)
      RunEvents(5);
    RunEvents(300);
    const long faults = MinorFaults() - faults_before;
    const long window_faults = ThreadMinorFaults() - window_faults_before;
    const double ms = pinger.Longest(0, from, PingClock::now()).ms;
    const double bare_ms = pinger.Longest(1, from, PingClock::now()).ms;
    bare_longest = std::max(bare_longest, bare_ms);
    state.SetIterationTime(ms / 1000);
    if (!g_pasted_before) {
      first = ms;
      first_bare = bare_ms;
      first_faults = faults;
    } else {
      later_faults = std::max(later_faults, faults);
    }
    g_pasted_before = true;
    each.push_back(ms);
    longest = std::max(longest, ms);
    transfer_longest = std::max(transfer_longest, transfer);
    beyond = std::max(beyond, ms - transfer);
    std::fprintf(
        stderr,
        "%lld MB paste: the window answered within %.1f ms, the bare client within %.1f ms, xclip -o "
        "took %.1f ms (%ld pages touched for the first time, %ld on the window's thread)\n",
        static_cast<long long>(state.range(0)), ms, bare_ms, transfer, faults, window_faults);
  }
  if (pinger.Failed()) state.SkipWithError("the pinger could not open the display");
  if (base->toPlainText().isEmpty()) state.SkipWithError("the paste did not go in");
  std::sort(each.begin(), each.end());
  if (!each.empty()) state.counters["window_median_ms"] = each[each.size() / 2];
  state.counters["window_longest_ms"] = longest;
  state.counters["bare_longest_ms"] = bare_longest;
  state.counters["xclip_longest_ms"] = transfer_longest;
  state.counters["beyond_transfer_ms"] = beyond;
  if (first >= 0) {
    state.counters["first_paste_ms"] = first;
    state.counters["first_paste_bare_ms"] = first_bare;
    state.counters["first_paste_new_pages"] = static_cast<double>(first_faults);
  }
  state.counters["later_new_pages"] = static_cast<double>(later_faults);
  state.SetLabel(std::to_string(text.size()) + " bytes");
  delete window;
}
// The 1 MB case first: its first iteration is the process's first paste.
BENCHMARK(BM_PasteAnswer)
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({16, 1})
    ->Args({16, 0})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const lq::bench::BareClient bare;
  g_bare_window = bare.Window();
  QApplication app(argc, argv);
  lq::ui::MessageBoxSeam::SetAutoAnswer(true);
  // The program's own clipboard reader, as the program wires it on an X display.
  std::unique_ptr<lq::platform::X11ClipboardOwner> clipboard = lq::platform::X11ClipboardOwner::Start();
  if (clipboard) lq::app::ReadPastesThrough(*clipboard);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  lq::ProgramTasks().Shutdown();  // no paste reads the clipboard any more
  return 0;
}
