// The bet calculator in a process of its own, as a user meets it: the real program (a portable
// copy with its calculator program and browser module, the browser engine on) on a private Xvfb
// with openbox, the desktop's client list and every window mapped on the screen watched from
// before the start. Start-up maps the main window and nothing else, and the program loads no
// browser engine, before the calculator is opened, while it shows and after it is closed; the
// calculator's window is a normal top-level window with the program's caption, one however often
// 倍投工具 is clicked; closing it ends its process and the engine's; the program's end (even
// killed, or ended by SIGTERM while the calculator is stopped) ends them too.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/desktop_session.h"
#include "e2e/files.h"
#include "e2e/process_tree.h"
#include "e2e/program_run.h"
#include "gtest/gtest.h"

// Last: the X11 headers define macros that clash with other names.
#include <X11/Xatom.h>  // NOLINT
#include <X11/Xlib.h>   // NOLINT

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A window that was mapped on the screen, or listed by the window manager as its client.
struct Seen {
  unsigned long window = 0;
  long pid = 0;  // _NET_WM_PID, 0 when the window has none (the window manager's own)
  std::string name;
  int width = 0, height = 0;
  bool override_redirect = false;
  bool client = false;     // listed in _NET_CLIENT_LIST
  bool transient = false;  // WM_TRANSIENT_FOR set
};

int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Watches the root window of `display` from its construction on: every window mapped there and
// every client the window manager lists.
class ScreenWatch {
 public:
  explicit ScreenWatch(const std::string& display) {
    display_ = XOpenDisplay(display.c_str());
    if (display_ == nullptr || ::pipe(stop_) != 0) return;
    XSetErrorHandler(&IgnoreError);
    root_ = DefaultRootWindow(display_);
    XSelectInput(display_, root_, SubstructureNotifyMask | PropertyChangeMask);
    XSync(display_, False);
    thread_ = std::thread([this] { Run(); });
  }
  ~ScreenWatch() {
    if (thread_.joinable()) {
      const char byte = 1;
      [[maybe_unused]] const ssize_t ignored = ::write(stop_[1], &byte, 1);
      thread_.join();
    }
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  bool Ok() const { return thread_.joinable(); }
  std::vector<Seen> Windows() {
    std::lock_guard lock(mutex_);
    std::vector<Seen> out;
    for (const auto& [id, seen] : seen_) out.push_back(seen);
    return out;
  }
  // The windows of process `pid` seen so far.
  std::vector<Seen> Of(long pid) {
    std::vector<Seen> out;
    for (const Seen& s : Windows())
      if (s.pid == pid) out.push_back(s);
    return out;
  }

 private:
  void Run() {
    const Atom client_list = XInternAtom(display_, "_NET_CLIENT_LIST", False);
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {stop_[0], POLLIN, 0}};
    for (;;) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == MapNotify) Note(event.xmap.window, false);
        if (event.type == PropertyNotify && event.xproperty.atom == client_list)
          for (const unsigned long client : Clients(client_list)) Note(client, true);
      }
      if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0) return;
    }
  }
  std::vector<unsigned long> Clients(Atom client_list) {
    std::vector<unsigned long> out;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, root_, client_list, 0, 1024, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
      const auto* ids = reinterpret_cast<const unsigned long*>(data);
      out.assign(ids, ids + count);
      XFree(data);
    }
    return out;
  }
  void Note(unsigned long window, bool client) {
    Seen seen;
    seen.window = window;
    seen.client = client;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, window, &attributes) == 0) return;
    seen.override_redirect = attributes.override_redirect != 0;
    seen.width = attributes.width;
    seen.height = attributes.height;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_PID", False), 0, 1, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
      if (count == 1) seen.pid = static_cast<long>(*reinterpret_cast<const unsigned long*>(data));
      XFree(data);
    }
    data = nullptr;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_NAME", False), 0, 256, False,
                           XInternAtom(display_, "UTF8_STRING", False), &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
      seen.name.assign(reinterpret_cast<const char*>(data), count);
      XFree(data);
    }
    Window owner = 0;
    seen.transient = XGetTransientForHint(display_, window, &owner) != 0 && owner != 0;
    std::lock_guard lock(mutex_);
    Seen& kept = seen_[window];
    const bool was_client = kept.client;
    kept = seen;
    kept.client = client || was_client;
  }

  Display* display_ = nullptr;
  Window root_ = 0;
  int stop_[2] = {-1, -1};
  std::thread thread_;
  std::mutex mutex_;
  std::map<unsigned long, Seen> seen_;
};

using lq::e2e::AnyRunning;
using lq::e2e::Tree;

bool MapsWebEngine(long pid) {
  return lq::e2e::ReadFile("/proc/" + std::to_string(pid) + "/maps").find("libQt6WebEngine") !=
         std::string::npos;
}

class CalculatorProcess : public ::testing::Test {
 protected:
  // One X server with its window manager for the tests of this program.
  static void SetUpTestSuite() { desktop_ = new lq::e2e::DesktopSession(); }
  static void TearDownTestSuite() {
    delete desktop_;
    desktop_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(desktop_->Ok()) << desktop_->Failure();
    run_ = lq::e2e::MakeProgramFolder("/tmp/lqplan_calculator_XXXXXX", LQ_LQPLAN_PATH,
                                      std::string("[database]\npassword=mzk\n"));
    ASSERT_TRUE(run_.Made());
    std::error_code error;
    fs::copy_file(fs::path(LQ_LQPLAN_PATH).parent_path() / "liblqbrowser.so", run_.folder / "liblqbrowser.so",
                  error);
    ASSERT_FALSE(error) << error.message();
    ASSERT_TRUE(fs::exists(run_.folder / "lqplan-calculator"));
  }
  void TearDown() override { lq::e2e::EndProgramAndRemove(pid_, run_.root); }

  // The program on the test's X server with the probe, the browser engine on.
  void Start() {
    pid_ = lq::e2e::StartProgramOnDisplay(run_.folder, desktop_->Display(),
                                          {{"LQ_E2E_REPORT", (run_.root / "report").string()},
                                           {"LD_PRELOAD", LQ_PROBE_PATH},
                                           {"QTWEBENGINE_DISABLE_SANDBOX", "1"},
                                           {"LQ_NO_WEB_ENGINE", "0"}});  // the engine on, as a user has it
    ASSERT_GT(pid_, 0);
  }
  lq::e2e::ProbeReport Report(const std::string& name = "report") {
    return lq::e2e::ReadProbeReport(run_.root / name);
  }
  void Command(const std::string& command, const std::string& report = "report") {
    const fs::path part = run_.root / (report + ".command.part");
    std::ofstream(part) << command << "\n";
    fs::rename(part, run_.root / (report + ".command"));
  }
  bool CommandTaken(const std::string& report = "report") {
    return !fs::exists(run_.root / (report + ".command"));
  }
  std::string Log() { return lq::e2e::ReadFile(run_.folder / "lqplan.log"); }

  // Start-up done: the main window shown, the settings database opened and read.
  bool StartedUp() {
    return lq::e2e::Eventually(120s, [&] {
      const lq::e2e::ProbeReport r = Report();
      return r.window == "重庆时时彩计划" && r.timer == 1;
    });
  }

  // Clicks 倍投工具 and waits until the calculator's page is shown; the calculator's process.
  long OpenCalculator() {
    Command("action 倍投工具");
    long calculator = 0;
    EXPECT_TRUE(lq::e2e::Eventually(120s, [&] {
      const lq::e2e::ProbeReport shown = Report("report.calculator");
      calculator = shown.pid;
      return CommandTaken() && shown.Shows("BetCalculatorWindow") &&
             shown.Text("超文本浏览框1") == "倍投计算器" && Tree(pid_).count(calculator) != 0;
    })) << Log();
    return calculator;
  }

  static inline lq::e2e::DesktopSession* desktop_ = nullptr;
  lq::e2e::ProgramFolder run_;
  pid_t pid_ = -1;
};

TEST_F(CalculatorProcess, OnlyTheMainWindowAtStartAndTheEngineOnlyWithTheCalculator) {
  ScreenWatch watch(desktop_->Display());
  ASSERT_TRUE(watch.Ok());
  Start();
  ASSERT_TRUE(StartedUp()) << Log();
  const long program = Report().pid;
  EXPECT_FALSE(MapsWebEngine(program));

  // The calculator: a process of the program's own, its window a normal top-level one with the
  // program's caption and the window's size.
  const long calculator = OpenCalculator();
  ASSERT_GT(calculator, 0);
  EXPECT_TRUE(MapsWebEngine(calculator));
  EXPECT_FALSE(MapsWebEngine(program));
  ASSERT_TRUE(lq::e2e::Eventually(60s, [&] {
    for (const Seen& s : watch.Of(calculator))
      if (s.client) return true;
    return false;
  }));
  std::vector<Seen> calculator_windows;
  for (const Seen& s : watch.Of(calculator))
    if (s.client) calculator_windows.push_back(s);
  ASSERT_EQ(calculator_windows.size(), 1u);
  EXPECT_EQ(calculator_windows[0].name, "蓝晴雨-倍投计算器");
  EXPECT_EQ(calculator_windows[0].width, 869);
  EXPECT_EQ(calculator_windows[0].height, 443);
  EXPECT_FALSE(calculator_windows[0].transient);
  EXPECT_FALSE(calculator_windows[0].override_redirect);

  // Until then the program showed its main window and nothing else.
  std::vector<std::string> program_windows;
  for (const Seen& s : watch.Of(program)) program_windows.push_back(s.name);
  EXPECT_EQ(program_windows, std::vector<std::string>{"重庆时时彩计划"});

  // Neither process told the user of the engine's set-up in English.
  EXPECT_EQ(Log().find("AA_ShareOpenGLContexts"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("initialized from a plugin"), std::string::npos) << Log();

  // A second click brings the same window forward: no second process.
  Command("action 倍投工具");
  ASSERT_TRUE(lq::e2e::Eventually(30s, [&] { return CommandTaken(); }));
  const std::set<long> tree = Tree(calculator);
  EXPECT_GT(tree.size(), 1u);  // the engine's own processes
  long calculators = 0;
  for (const long pid : Tree(program))
    if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe").filename() == "lqplan-calculator")
      ++calculators;
  EXPECT_EQ(calculators, 1);

  // Closed: the calculator's process ends, and the engine's with it; the program still holds none.
  Command("close-window BetCalculatorWindow", "report.calculator");
  EXPECT_TRUE(lq::e2e::Eventually(60s, [&] { return !AnyRunning(tree); })) << Log();
  EXPECT_EQ(Tree(program).size(), 1u);
  EXPECT_FALSE(MapsWebEngine(program));
  EXPECT_TRUE(watch.Of(program).size() == 1u);

  // Opened again, then the program killed: nothing of the calculator is left behind.
  fs::remove(run_.root / "report.calculator");
  const long again = OpenCalculator();
  ASSERT_GT(again, 0);
  EXPECT_NE(again, calculator);
  const std::set<long> second_tree = Tree(again);
  ::kill(static_cast<pid_t>(program), SIGKILL);
  EXPECT_TRUE(lq::e2e::Eventually(60s, [&] { return !AnyRunning(second_tree); }));
}

}  // namespace

TEST_F(CalculatorProcess, TheProgramsEndEndsTheCalculatorInOrder) {
  Start();
  ASSERT_TRUE(StartedUp()) << Log();
  const long calculator = OpenCalculator();
  ASSERT_GT(calculator, 0);
  const std::set<long> tree = Tree(calculator);
  // 退出软件 and Yes to each question: the program ends, and the calculator with it.
  Command("menu-exit");
  int status = 0;
  ASSERT_TRUE(lq::e2e::Eventually(60s, [&] {
    if (::waitpid(pid_, &status, WNOHANG) == pid_) return true;
    if (CommandTaken() && !Report().question.empty()) Command("yes");
    return false;
  })) << Log();
  pid_ = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(lq::e2e::Eventually(30s, [&] { return !AnyRunning(tree); }));
  // Ended in order: nothing killed under the program's feet, nothing said in English.
  EXPECT_EQ(Log().find("QProcess"), std::string::npos) << Log();
}

// Ended from outside (kill, a desktop's logout) while the calculator is stopped and cannot end
// by itself: the program ends in order with status 0, keeps its window's size and place, and
// leaves nothing of the calculator running.
TEST_F(CalculatorProcess, SigtermEndsTheProgramInOrderWithTheCalculatorStopped) {
  Start();
  ASSERT_TRUE(StartedUp()) << Log();
  const long calculator = OpenCalculator();
  ASSERT_GT(calculator, 0);
  const std::set<long> tree = Tree(calculator);
  ASSERT_FALSE(fs::exists(run_.folder / "lqplan-window.ini"));
  ASSERT_EQ(::kill(static_cast<pid_t>(calculator), SIGSTOP), 0);
  const auto sent = std::chrono::steady_clock::now();
  ASSERT_EQ(::kill(pid_, SIGTERM), 0);
  int status = 0;
  ASSERT_TRUE(lq::e2e::Eventually(60s, [&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; })) << Log();
  const auto took =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
  std::printf("SIGTERM with the calculator stopped: the program ended after %lld ms\n",
              static_cast<long long>(took.count()));
  pid_ = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_NE(lq::e2e::ReadFile(run_.folder / "lqplan-window.ini").find("place=@Rect("), std::string::npos);
  // The calculator and the engine's processes are gone, none left stopped.
  EXPECT_TRUE(lq::e2e::Eventually(30s, [&] { return !AnyRunning(tree); })) << Log();
}

// A calculator that ignores SIGTERM and does not read its standard input (hung): the program's
// end still comes, and kills it together with the processes it started.
TEST_F(CalculatorProcess, AHungCalculatorIsKilledWithItsProcessesAtTheProgramsEnd) {
  const fs::path pids = run_.root / "calculator.pids";
  {
    std::ofstream script(run_.folder / "lqplan-calculator", std::ios::trunc);
    // Both the calculator and the process it started block for good opening a pipe no one
    // ever writes: hung, with no clock involved.
    const std::string never = (run_.root / "never").string();
    script << "#!/bin/sh\ntrap '' TERM\nmkfifo " << never << " 2>/dev/null\nread _ < " << never
           << " &\necho $$ $! > " << pids.string() << ".part\nmv " << pids.string() << ".part "
           << pids.string() << "\nread _ < " << never << "\n";
  }
  fs::permissions(run_.folder / "lqplan-calculator", fs::perms::owner_all);
  Start();
  ASSERT_TRUE(lq::e2e::Eventually(120s, [&] { return Report().window == "重庆时时彩计划"; })) << Log();
  Command("action 倍投工具");
  ASSERT_TRUE(lq::e2e::Eventually(60s, [&] { return fs::exists(pids); })) << Log();
  long shell = 0, sleeper = 0;
  std::ifstream(pids) >> shell >> sleeper;
  ASSERT_GT(shell, 0);
  ASSERT_GT(sleeper, 0);
  const auto sent = std::chrono::steady_clock::now();
  ASSERT_EQ(::kill(pid_, SIGTERM), 0);
  int status = 0;
  ASSERT_TRUE(lq::e2e::Eventually(60s, [&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; })) << Log();
  std::printf("SIGTERM with a hung calculator: the program ended after %lld ms\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - sent)
                                         .count()));
  pid_ = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(lq::e2e::Eventually(30s, [&] { return !AnyRunning({shell, sleeper}); }));
}
