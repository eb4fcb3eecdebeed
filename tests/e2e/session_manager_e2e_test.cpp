// The desktop session's end through a real X session manager, as a user logs out: xsm on a
// private Xvfb with openbox starts the program from its start-up list (so the program is a client
// of the session, SESSION_MANAGER set by xsm), the user gives the main window a size and opens
// 倍投工具, whose process then hangs (stopped), and the session is ended with xsm's own Shutdown
// button, clicked as a user clicks it: with a checkpoint (a name typed into xsm's window, each
// client asked to save, then told to die) and at once (each client told to die); and by SIGTERM
// to xsm, as a system going down ends it. One logout comes with the close box's question left open.
//
// The logout does not hang: the program ends with status 0 and xsm itself ends, the size the user
// gave the main window is kept, nothing of the calculator is left running, and nothing was asked
// of the user on the way. The session xsm saves names the program, and not its calculator, which
// only the program starts.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "e2e/desktop_session.h"
#include "e2e/files.h"
#include "e2e/process_tree.h"
#include "e2e/program_run.h"
#include "gtest/gtest.h"

// Last: the X11 headers define macros that clash with other names.
#include <X11/Xlib.h>             // NOLINT
#include <X11/extensions/XRes.h>  // NOLINT

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using lq::e2e::AnyRunning;
using lq::e2e::ReadFile;
using lq::e2e::Tree;

// A window's place on the screen and its size.
struct Box {
  unsigned long window = 0;
  int x = 0, y = 0, width = 0, height = 0;
  int MiddleX() const { return x + width / 2; }
};

int IgnoreError(Display*, XErrorEvent*) { return 0; }

// What the test reads of the X server's windows: which are mapped, where, and which client made
// them (the X-Resource extension names each client's range of ids).
class WindowTree {
 public:
  explicit WindowTree(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    if (display_ != nullptr) XSetErrorHandler(&IgnoreError);
  }
  ~WindowTree() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  WindowTree(const WindowTree&) = delete;
  WindowTree& operator=(const WindowTree&) = delete;
  bool Ok() const { return display_ != nullptr; }

  // The mapped children of `window` (the root window when 0), top-level menus only when
  // `override_redirect`.
  std::vector<Box> MappedChildren(unsigned long window, bool override_redirect = false) {
    std::vector<Box> out;
    const Window parent_window = window != 0 ? window : DefaultRootWindow(display_);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_, parent_window, &root, &parent, &children, &count) == 0) return out;
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display_, children[i], &attributes) == 0 ||
          attributes.map_state != IsViewable || (override_redirect && attributes.override_redirect == 0))
        continue;
      Box box{children[i], 0, 0, attributes.width, attributes.height};
      Window unused = 0;
      XTranslateCoordinates(display_, children[i], root, 0, 0, &box.x, &box.y, &unused);
      out.push_back(box);
    }
    if (children != nullptr) XFree(children);
    return out;
  }

  // Whether `a` and `b` were made by one X client.
  bool SameClient(unsigned long a, unsigned long b) {
    int count = 0;
    XResClient* clients = nullptr;
    if (XResQueryClients(display_, &count, &clients) == 0 || clients == nullptr) return false;
    bool same = false;
    for (int i = 0; i < count; ++i) {
      const unsigned long base = clients[i].resource_base, mask = clients[i].resource_mask;
      if ((a & ~mask) == base) same = (b & ~mask) == base;
    }
    XFree(clients);
    return same;
  }

 private:
  Display* display_ = nullptr;
};

// The ways xsm ends a session: the two its Shutdown button offers, in its menu's order, and the
// one it takes on SIGTERM, as when the system goes down (a fast save, no interaction).
enum class Shutdown { kWithCheckpoint = 0, kImmediately = 1, kOnSigterm = 2 };

class SessionManagerEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { desktop_ = new lq::e2e::DesktopSession(); }
  static void TearDownTestSuite() {
    delete desktop_;
    desktop_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(desktop_->Ok()) << desktop_->Failure(); }
  void TearDown() override { EndRun(); }

  // The folders of one run: the program's, the home folder xsm keeps its files in, and a
  // runtime folder of the run's own.
  void MakeRun() {
    run_ = lq::e2e::MakeProgramFolder("/tmp/lqplan_session_XXXXXX", LQ_LQPLAN_PATH,
                                      std::string("[database]\npassword=mzk\n"));
    ASSERT_TRUE(run_.Made());
    std::error_code error;
    fs::copy_file(fs::path(LQ_LQPLAN_PATH).parent_path() / "liblqbrowser.so", run_.folder / "liblqbrowser.so",
                  error);
    ASSERT_FALSE(error) << error.message();
    home_ = run_.root / "home";
    fs::create_directories(home_);
    fs::create_directories(run_.root / "runtime");
    fs::permissions(run_.root / "runtime", fs::perms::owner_all);
  }
  // Ends what is left of the run (by force: a test that ended early) and removes its folders.
  void EndRun() {
    for (const long pid : left_) ::kill(static_cast<pid_t>(pid), SIGKILL);
    if (xsm_ > 0) {
      ::kill(-xsm_, SIGKILL);
      ::waitpid(xsm_, nullptr, 0);
      xsm_ = -1;
    }
    lq::e2e::Eventually(60s, [&] { return !AnyRunning(left_); });
    left_.clear();
    std::error_code ec;
    if (run_.Made()) fs::remove_all(run_.root, ec);
    run_ = {};
  }

  // xsm in a process group of its own, its files in the run's home folder, starting the program
  // (the probe loaded into it, the browser engine on as a user has it) from its start-up list;
  // the program's exit status goes to the file `status` beside it; or, at the next login, loading
  // the session saved as `saved_session`, whose clients it starts again. xsm's notes of each message
  // it sends and receives go to xsm.log line by line, for the failure's message.
  void StartSession(const std::string& saved_session = {}) {
    const fs::path script = run_.root / "start-lqplan";
    const std::string status = (run_.root / "status").string();
    std::string text = "#!/bin/sh\nunset LD_PRELOAD _STDBUF_O\ncd " + run_.folder.string() + "\n";
    text += "LQ_E2E_REPORT=" + (run_.root / "report").string() + " LD_PRELOAD=" + LQ_PROBE_PATH +
            " LQ_NO_WEB_ENGINE=0 QTWEBENGINE_DISABLE_SANDBOX=1 QT_QPA_PLATFORM=xcb " +
            run_.Program().string() + " >lqplan.log 2>&1\n";
    text += "echo $? >" + status + ".part && mv " + status + ".part " + status + "\n";
    lq::e2e::WriteFile(script, text);
    fs::permissions(script, fs::perms::owner_all);
    lq::e2e::WriteFile(home_ / ".xsmstartup", script.string() + "\n");
    std::fflush(stdout);
    xsm_ = ::fork();
    if (xsm_ == 0) {
      ::setsid();
      ::setenv("HOME", home_.c_str(), 1);
      ::setenv("SM_SAVE_DIR", home_.c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", (run_.root / "runtime").c_str(), 1);
      ::setenv("DISPLAY", desktop_->Display().c_str(), 1);
      ::unsetenv("SESSION_MANAGER");
      const std::string log = (run_.root / "xsm.log").string();
      std::freopen(log.c_str(), "w", stdout);
      std::freopen(log.c_str(), "a", stderr);
      if (saved_session.empty())
        ::execlp("stdbuf", "stdbuf", "-oL", "xsm", "-verbose", static_cast<char*>(nullptr));
      ::execlp("stdbuf", "stdbuf", "-oL", "xsm", "-verbose", "-session", saved_session.c_str(),
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_GT(xsm_, 0);
  }

  // The running processes whose program is `program`.
  static std::set<long> ProcessesOf(const fs::path& program) {
    std::set<long> found;
    for (const auto& [pid, parent] : lq::e2e::Parents()) {
      std::error_code ec;
      if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec) == program) found.insert(pid);
    }
    return found;
  }

  lq::e2e::ProbeReport Report(const std::string& name = "report") {
    return lq::e2e::ReadProbeReport(run_.root / name);
  }
  void Command(const std::string& command) {
    const fs::path part = run_.root / "report.command.part";
    lq::e2e::WriteFile(part, command + "\n");
    fs::rename(part, run_.root / "report.command");
  }
  bool CommandTaken() { return !fs::exists(run_.root / "report.command"); }
  std::string Logs() {
    return "lqplan.log:\n" + ReadFile(run_.folder / "lqplan.log") + "\nxsm.log:\n" +
           ReadFile(run_.root / "xsm.log");
  }

  // The size xdotool reads of `window`, as "WxH".
  std::string SizeOf(unsigned long window) {
    const std::string text = desktop_->Run("xdotool getwindowgeometry " + std::to_string(window));
    const std::size_t at = text.find("Geometry: ");
    if (at == std::string::npos) return {};
    return text.substr(at + 10, text.find_first_of(" \n", at + 10) - at - 10);
  }

  // Whether process `pid` shows the program's main window.
  bool ShowsMainWindow(long pid) {
    const std::string found =
        desktop_->Run("xdotool search --onlyvisible --pid " + std::to_string(pid) + " --name 重庆时时彩计划");
    return !found.empty();
  }

  // The first visible window whose WM_CLASS instance is `instance`, 0 when none.
  unsigned long VisibleWindowOfClass(const std::string& instance) {
    const std::string ids = desktop_->Run("xdotool search --onlyvisible --classname '^" + instance + "$'");
    return ids.empty() ? 0 : std::strtoul(ids.c_str(), nullptr, 10);
  }

  // Brings `window` to the front as a user does, and waits until the window manager has made it
  // the active one.
  bool Activate(unsigned long window) {
    desktop_->Run("xdotool windowactivate --sync " + std::to_string(window));
    return lq::e2e::Eventually(60s, [&] { return desktop_->Active() == window; });
  }

  // Ends the session with xsm's Shutdown button, as a user does: xsm's window to the front, the
  // button pressed (it lays its four buttons out two by two, Shutdown at the lower right), the
  // way chosen in the menu that opens, and with a checkpoint a name typed for the session and
  // Return pressed in the window xsm then shows.
  void ShutDown(Shutdown way, const std::string& session_name) {
    if (way == Shutdown::kOnSigterm) {
      ASSERT_EQ(::kill(xsm_, SIGTERM), 0);
      return;
    }
    WindowTree tree(desktop_->Display());
    ASSERT_TRUE(tree.Ok());
    unsigned long xsm_window = 0;
    ASSERT_TRUE(lq::e2e::Eventually(60s, [&] { return (xsm_window = VisibleWindowOfClass("xsm")) != 0; }))
        << Logs();
    ASSERT_TRUE(Activate(xsm_window));
    const std::vector<Box> form = tree.MappedChildren(xsm_window);
    ASSERT_EQ(form.size(), 1u);
    std::vector<Box> buttons = tree.MappedChildren(form[0].window);
    ASSERT_EQ(buttons.size(), 4u);
    const Box button = *std::max_element(buttons.begin(), buttons.end(), [](const Box& a, const Box& b) {
      return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    desktop_->Run("xdotool mousemove --sync " + std::to_string(button.MiddleX()) + " " +
                  std::to_string(button.y + button.height / 2) + " mousedown 1");
    std::optional<Box> menu;
    const bool opened = lq::e2e::Eventually(60s, [&] {
      for (const Box& shown : tree.MappedChildren(0, true))
        if (shown.width > 1 && tree.SameClient(xsm_window, shown.window)) menu = shown;
      return menu.has_value();
    });
    if (!opened) desktop_->Run("xdotool mouseup 1");  // the button let go for what comes next
    ASSERT_TRUE(opened) << "xsm's Shutdown menu did not open";
    // The menu's two entries share its height.
    const int entry_y = menu->y + menu->height * (2 * static_cast<int>(way) + 1) / 4;
    desktop_->Run("xdotool mousemove --sync " + std::to_string(menu->MiddleX()) + " " +
                  std::to_string(entry_y) + " mouseup 1");
    if (way != Shutdown::kWithCheckpoint) return;
    unsigned long save_window = 0;
    ASSERT_TRUE(lq::e2e::Eventually(60s, [&] {
      return (save_window = VisibleWindowOfClass("savePopup")) != 0;
    })) << Logs();
    ASSERT_TRUE(Activate(save_window));
    desktop_->Run("xdotool type --delay 20 " + session_name);
    desktop_->Run("xdotool key Return");
  }

  static inline lq::e2e::DesktopSession* desktop_ = nullptr;
  lq::e2e::ProgramFolder run_;
  fs::path home_;
  pid_t xsm_ = -1;
  std::set<long> left_;  // the program's processes, ended by force should the test end first
};

// With a checkpoint, at once and on xsm's SIGTERM, the calculator hung, and with the close box's
// question left open by the user: the logout completes, and the program ends as 退出软件 ends it.
TEST_F(SessionManagerEnd, ShutdownEndsTheProgramInOrderWithTheCalculatorHung) {
  struct Case {
    Shutdown way;
    const char* name;
    int width, height;   // the size the user gives the main window
    bool question_open;  // the user clicked the close box and left its question unanswered
  };
  for (const Case c : {Case{Shutdown::kWithCheckpoint, "with-checkpoint", 1010, 750, false},
                       Case{Shutdown::kImmediately, "immediately", 990, 730, false},
                       Case{Shutdown::kOnSigterm, "xsm-sigterm", 1020, 720, false},
                       Case{Shutdown::kWithCheckpoint, "question-open", 970, 710, true}}) {
    SCOPED_TRACE(c.name);
    MakeRun();
    StartSession();
    if (HasFatalFailure()) return;
    // Started by xsm: the main window shown, the settings database opened and read.
    ASSERT_TRUE(lq::e2e::Eventually(120s, [&] {
      const lq::e2e::ProbeReport r = Report();
      return r.window == "重庆时时彩计划" && r.timer == 1 && r.winid != 0;
    })) << Logs();
    const long program = Report().pid;
    left_.insert(program);
    const unsigned long window = Report().winid;
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    desktop_->Run("xdotool windowsize --sync " + std::to_string(window) + " " + std::to_string(c.width) +
                  " " + std::to_string(c.height));
    ASSERT_TRUE(lq::e2e::Eventually(60s, [&] { return SizeOf(window) == size; })) << SizeOf(window);

    // 倍投工具: the calculator's process shows its page, then hangs.
    Command("action 倍投工具");
    long calculator = 0;
    ASSERT_TRUE(lq::e2e::Eventually(120s, [&] {
      const lq::e2e::ProbeReport shown = Report("report.calculator");
      calculator = shown.pid;
      return CommandTaken() && shown.Shows("BetCalculatorWindow") && Tree(program).count(calculator) != 0;
    })) << Logs();
    const std::set<long> calculator_tree = Tree(calculator);
    left_.insert(calculator_tree.begin(), calculator_tree.end());
    ASSERT_EQ(::kill(static_cast<pid_t>(calculator), SIGSTOP), 0);
    const std::string left_open = c.question_open ? "您确定关闭程序？" : "";
    if (c.question_open) {
      Command("close");
      ASSERT_TRUE(lq::e2e::Eventually(60s, [&] { return CommandTaken() && Report().question == left_open; }))
          << Logs();
    }

    ShutDown(c.way, std::string("lqplan-") + c.name);
    if (HasFatalFailure()) return;
    // The logout runs to its end: the program gone with its status written, xsm gone. A question
    // the program put up on the way would hold both; none but the one left open shows at any look.
    std::string asked;
    const bool ended = lq::e2e::Eventually(180s, [&] {
      const std::string question = Report().question;
      if (!question.empty() && question != left_open) asked = question;
      if (xsm_ > 0 && ::waitpid(xsm_, nullptr, WNOHANG) == xsm_) xsm_ = -1;
      return xsm_ < 0 && fs::exists(run_.root / "status");
    });
    EXPECT_TRUE(ended) << "the logout did not complete: program "
                       << (fs::exists(run_.root / "status") ? "ended" : "still running") << ", xsm "
                       << (xsm_ < 0 ? "ended" : "still running") << "\n"
                       << Logs();
    EXPECT_TRUE(asked.empty()) << "asked on the way: " << asked;
    EXPECT_EQ(ReadFile(run_.root / "status"), "0\n") << ReadFile(run_.folder / "lqplan.log");
    const std::string kept = ReadFile(run_.folder / "lqplan-window.ini");
    EXPECT_NE(kept.find(" " + std::to_string(c.width) + " " + std::to_string(c.height) + ")"),
              std::string::npos)
        << kept;
    EXPECT_TRUE(lq::e2e::Eventually(60s, [&] { return !AnyRunning(calculator_tree); }))
        << "the calculator's processes are left";
    if (c.way == Shutdown::kWithCheckpoint && !c.question_open) {
      // The next login: the saved session brings the program back, and only the program, which
      // opens its calculator when the user asks. xsm starts every saved client in one pass as the
      // session loads, so by the time the program's window shows, a calculator saved with it would
      // run too.
      const std::string session = std::string("lqplan-") + c.name;
      EXPECT_EQ(ReadFile(home_ / (".XSM-" + session)).find("lqplan-calculator"), std::string::npos);
      StartSession(session);
      if (HasFatalFailure()) return;
      std::set<long> back;
      EXPECT_TRUE(lq::e2e::Eventually(120s, [&] {
        back = ProcessesOf(run_.Program());
        left_.insert(back.begin(), back.end());
        return back.size() == 1 && ShowsMainWindow(*back.begin());
      })) << Logs();
      const std::set<long> lone_calculators = ProcessesOf(run_.folder / "lqplan-calculator");
      left_.insert(lone_calculators.begin(), lone_calculators.end());
      EXPECT_TRUE(lone_calculators.empty()) << "xsm started the calculator on its own";
      ShutDown(Shutdown::kImmediately, {});
      EXPECT_TRUE(lq::e2e::Eventually(180s, [&] {
        if (xsm_ > 0 && ::waitpid(xsm_, nullptr, WNOHANG) == xsm_) xsm_ = -1;
        return xsm_ < 0 && !AnyRunning(back);
      })) << Logs();
    }
    EndRun();
  }
}

}  // namespace
