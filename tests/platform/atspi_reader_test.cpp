// Focused inputs read through the program's accessibility reader (lqplan-atspi-reader) from real
// GTK 3 programs (zenity's dialogs) on a private X server with openbox and a session bus of its
// own, whose accessibility bus comes up as a desktop session's does. A reader that stops
// answering (stopped, killed, or no reader at all) costs the read its limit and no more, and the
// read after it works again with a fresh reader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/eventually.h"
#include "e2e/process_tree.h"
#include "fixtures/irc_chat/x_desktop.h"
#include "platform/atspi/focused_input_line.h"
#include "platform/atspi_input.h"

extern char** environ;

namespace lq::platform {
// A read as a failing check shows it.
void PrintTo(const InputView& view, std::ostream* out) {
  *out << "{kind " << static_cast<int>(view.kind) << ", \"" << view.text << "\"}";
}
}  // namespace lq::platform

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using lq::platform::FocusedInputRequest;
using lq::platform::InputView;
using Kind = InputView::Kind;
using Clock = std::chrono::steady_clock;

// ---- The lines between the program and its reader ----

TEST(FocusedInputLine, EveryAnswerComesBackWholeOnOneLine) {
  const std::vector<InputView> views = {
      {Kind::NotExposed, ""},
      {Kind::NoAnswer, ""},
      {Kind::Input, "三星计划 12345"},
      {Kind::Input, "first line\nsecond line\r\nthird"},
      {Kind::Input, R"(a backslash \ and a written \n that is no line end \\n)"},
      {Kind::Input, " leading and trailing spaces "},
      {Kind::Prompt, "Paste 8 lines of text to public paste service?"},
      {Kind::Elsewhere, "push button “发送”"},
      {Kind::Input, "\\"},
  };
  for (const InputView& view : views) {
    const std::string line = lq::platform::AnswerLine(view);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    EXPECT_EQ(lq::platform::ParseAnswerLine(line), view) << line;
  }
}

TEST(FocusedInputLine, WhatIsNoAnswerOrNoRequestIsRefused) {
  for (const char* line : {"", "input", "inputs text", "Input text", "input a\\", "input a\\t", "input a\nb",
                           "input a\rb", " input a"})
    EXPECT_FALSE(lq::platform::ParseAnswerLine(line)) << line;
  EXPECT_EQ(lq::platform::ParseAnswerLine("input "), (InputView{Kind::Input, ""}));

  const std::vector<std::pair<std::string, std::optional<FocusedInputRequest>>> requests = {
      {"4321 4000", FocusedInputRequest{4321, 4000ms}},
      {"1 0", FocusedInputRequest{1, 0ms}},
      {"0 4000", std::nullopt},
      {"-5 4000", std::nullopt},
      {"+5 4000", std::nullopt},
      {"5 -1", std::nullopt},
      {"5", std::nullopt},
      {"5 ", std::nullopt},
      {" 5 10", std::nullopt},
      {"5 10 ", std::nullopt},
      {"5  10", std::nullopt},
      {"5 10x", std::nullopt},
      {"99999999999999999999 10", std::nullopt},
  };
  for (const auto& [line, request] : requests)
    EXPECT_EQ(lq::platform::ParseRequestLine(line), request) << line;
  EXPECT_EQ(lq::platform::ParseRequestLine(lq::platform::RequestLine({777, 1500ms})),
            (FocusedInputRequest{777, 1500ms}));
}

// ---- The reader against real programs ----

// A program of the test's own on the desktop, ended (and reaped) with this object.
class Program {
 public:
  Program(const std::string& display, const std::vector<std::string>& argv, const std::string& input = "") {
    std::vector<std::string> variables;
    for (char** v = environ; *v != nullptr; ++v) {
      const std::string variable = *v;
      if (variable.rfind("DISPLAY=", 0) != 0 && variable.rfind("NO_AT_BRIDGE=", 0) != 0 &&
          variable.rfind("GTK_A11Y=", 0) != 0)
        variables.push_back(variable);
    }
    variables.push_back("DISPLAY=" + display);
    variables.push_back("NO_AT_BRIDGE=0");
    std::vector<char*> envp, args;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> copy = argv;
    for (std::string& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    int in[2] = {-1, -1};
    if (::pipe2(in, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    if (::posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    // A text far smaller than the pipe's buffer: written whole at once.
    [[maybe_unused]] const ssize_t wrote = ::write(in[1], input.data(), input.size());
    ::close(in[1]);
  }
  ~Program() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// The readers this process runs now (its children running lqplan-atspi-reader, zombies left out).
std::vector<pid_t> Readers() {
  std::vector<pid_t> found;
  for (const auto& [pid, parent] : lq::e2e::Parents()) {
    std::error_code error;
    if (parent == ::getpid() && fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).filename() ==
                                    lq::platform::kFocusedInputReaderName)
      found.push_back(static_cast<pid_t>(pid));
  }
  return found;
}

// Whether `pid` is a process at all (a zombie not yet reaped is one).
bool Exists(pid_t pid) { return fs::exists("/proc/" + std::to_string(pid)); }

// Whether process `pid` has ended: a zombie, or reaped.
bool Ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}
// zenity's dialogs, each in a window of its own.
struct Dialog {
  std::string title;
  std::vector<std::string> argv;
  std::string input;  // on its standard input
  InputView shown;    // what the reader reads of it while it is active
};

const std::vector<Dialog>& Dialogs() {
  static const std::vector<Dialog> dialogs = {
      // An entry holding its text: the text.
      {"lq entry",
       {"zenity", "--entry", "--title=lq entry", "--text=名字", "--entry-text=三星计划 12345"},
       "",
       {Kind::Input, "三星计划 12345"}},
      // An editable text of several lines: its lines, line ends and backslashes kept.
      {"lq lines",
       {"zenity", "--text-info", "--editable", "--title=lq lines"},
       "第一行\n\\n second\n",
       {Kind::Input, "第一行\n\\n second\n"}},
      // A question: the title of the dialog the focused button is part of.
      {"删除这些记录？",
       {"zenity", "--question", "--title=删除这些记录？", "--text=真的删除吗？"},
       "",
       {Kind::Prompt, "删除这些记录？"}},
  };
  return dialogs;
}

class AtspiReader : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (std::system("command -v zenity >/dev/null && command -v dbus-daemon >/dev/null") != 0) return;
    desktop_ = new lq::testing::DesktopSession(lq::testing::WindowManager{.session_bus = true});
    if (!desktop_->Ok()) return;
    lq::testing::XDesktop x(desktop_->Display());
    for (const Dialog& dialog : Dialogs()) {
      programs_.push_back(new Program(desktop_->Display(), dialog.argv, dialog.input));
      if (!x.WaitFor(120s, [&] { return x.WindowTitled(dialog.title) != 0; })) return;
      windows_[dialog.title] = x.WindowTitled(dialog.title);
    }
    ready_ = true;
  }
  static void TearDownTestSuite() {
    for (Program* program : programs_) delete program;
    programs_.clear();
    delete desktop_;
    desktop_ = nullptr;
  }
  void SetUp() override {
    if (desktop_ == nullptr) GTEST_SKIP() << "zenity or dbus-daemon is not installed";
    ASSERT_TRUE(ready_) << desktop_->Failure();
    lq::platform::UseFocusedInputReader(LQ_ATSPI_READER);
  }

  // Makes the dialog active and reads its program until it shows `dialog.shown` (it comes onto
  // the bus a while after its window shows); what was read last.
  static InputView ReadWhenShown(size_t index, std::chrono::milliseconds limit = 4000ms) {
    const Dialog& dialog = Dialogs()[index];
    lq::testing::XDesktop x(desktop_->Display());
    InputView view;
    const unsigned long window = windows_[dialog.title];
    lq::e2e::Eventually(120s, [&] {
      x.Activate(window);
      if (!x.WaitFor(30s, [&] { return x.ActiveWindow() == window; })) return false;
      view = lq::platform::ReadFocusedInput(programs_[index]->Pid(), limit);
      return view == dialog.shown;
    });
    return view;
  }

  static inline lq::testing::DesktopSession* desktop_ = nullptr;
  static inline std::vector<Program*> programs_;
  static inline std::map<std::string, unsigned long> windows_;
  static inline bool ready_ = false;
};

TEST_F(AtspiReader, ReadsWhatEachDialogShowsAndNothingOfAProcessOffTheBus) {
  for (size_t i = 0; i < Dialogs().size(); ++i)
    EXPECT_EQ(ReadWhenShown(i), Dialogs()[i].shown) << Dialogs()[i].title;
  // This test's own process is on no bus; nor is a process that does not exist.
  EXPECT_EQ(lq::platform::ReadFocusedInput(::getpid(), 4000ms).kind, Kind::NotExposed);
  EXPECT_EQ(lq::platform::ReadFocusedInput(0, 4000ms).kind, Kind::NotExposed);
  // One reader served them all.
  EXPECT_EQ(Readers().size(), 1u);

  // The time a read takes, for the log.
  ReadWhenShown(0);
  std::vector<double> times;
  for (int i = 0; i < 20; ++i) {
    const auto start = Clock::now();
    const InputView view = lq::platform::ReadFocusedInput(programs_[0]->Pid(), 4000ms);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    EXPECT_EQ(view, Dialogs()[0].shown);
  }
  std::sort(times.begin(), times.end());
  std::printf("[ atspi read ] median %.1f ms, slowest %.1f ms over %zu reads\n", times[times.size() / 2],
              times.back(), times.size());
}

// Reads from several threads at once each get their own program's answer.
TEST_F(AtspiReader, ReadsFromManyThreadsEachGetTheirAnswer) {
  ReadWhenShown(0);
  std::vector<InputView> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] {
      seen[i] = lq::platform::ReadFocusedInput(i % 2 == 0 ? programs_[0]->Pid() : ::getpid(), 4000ms);
    });
  for (std::thread& thread : threads) thread.join();
  for (size_t i = 0; i < seen.size(); ++i)
    EXPECT_EQ(seen[i], i % 2 == 0 ? Dialogs()[0].shown : InputView{}) << i;
}

// A reader stopped (a read hung inside it) gives the read no answer within its limit and is
// killed; one killed between reads, or one that ends at once, likewise leaves the next read to
// a fresh reader, which answers.
TEST_F(AtspiReader, AReaderThatStopsAnsweringCostsItsLimitAndIsReplaced) {
  ASSERT_EQ(ReadWhenShown(0), Dialogs()[0].shown);
  std::vector<pid_t> readers = Readers();
  ASSERT_EQ(readers.size(), 1u);

  ASSERT_EQ(::kill(readers[0], SIGSTOP), 0);
  constexpr auto kLimit = 1500ms;
  const auto start = Clock::now();
  const InputView hung = lq::platform::ReadFocusedInput(programs_[0]->Pid(), kLimit);
  const auto took = Clock::now() - start;
  EXPECT_EQ(hung.kind, Kind::NoAnswer);
  EXPECT_GE(took, kLimit);
  // The limit and the margin of one bus call, and the time a loaded machine takes to end it.
  EXPECT_LT(took, kLimit + lq::platform::kAtspiCallTimeout + 10s);
  EXPECT_FALSE(Exists(readers[0])) << "the stopped reader was not ended and reaped";
  std::printf("[ atspi read ] a stopped reader cost %lld ms of a %lld ms limit\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()),
              static_cast<long long>(kLimit.count()));

  EXPECT_EQ(lq::platform::ReadFocusedInput(programs_[0]->Pid(), 4000ms), Dialogs()[0].shown);
  const std::vector<pid_t> fresh = Readers();
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_NE(fresh[0], readers[0]);

  // Killed between reads: the next read starts another.
  ASSERT_EQ(::kill(fresh[0], SIGKILL), 0);
  // Once it has ended (a zombie): one dying while a read is under way gives that read no answer.
  ASSERT_TRUE(lq::e2e::Eventually(30s, [&] { return Ended(fresh[0]); }));
  EXPECT_EQ(lq::platform::ReadFocusedInput(programs_[0]->Pid(), 4000ms), Dialogs()[0].shown);
  EXPECT_FALSE(Exists(fresh[0]));
  EXPECT_EQ(Readers().size(), 1u);
}

// A reader that ends at once or answers nonsense (real programs that are no reader) gives no
// answer; none there at all reads nothing, as without a bus. The program's own reader afterwards
// reads again.
TEST_F(AtspiReader, ReadersThatAreNoneGiveNoAnswerOrNothing) {
  ASSERT_EQ(ReadWhenShown(0), Dialogs()[0].shown);
  const struct {
    const char* program;
    Kind kind;
  } cases[] = {
      {"/bin/true", Kind::NoAnswer},
      {"/bin/cat", Kind::NoAnswer},  // writes the request back
      {"/nonexistent/lqplan-atspi-reader", Kind::NotExposed},
      {"", Kind::NotExposed},
  };
  for (const auto& c : cases) {
    lq::platform::UseFocusedInputReader(c.program);
    EXPECT_EQ(lq::platform::ReadFocusedInput(programs_[0]->Pid(), 4000ms).kind, c.kind) << c.program;
    EXPECT_EQ(lq::platform::ReadFocusedInput(programs_[0]->Pid(), 4000ms).kind, c.kind) << c.program;
  }
  lq::platform::UseFocusedInputReader(LQ_ATSPI_READER);
  EXPECT_EQ(lq::platform::ReadFocusedInput(programs_[0]->Pid(), 4000ms), Dialogs()[0].shown);
}

// A reader started by a thread that blocks signals (as the program's threads block the end
// signals a thread of its own takes) blocks none of them.
TEST_F(AtspiReader, AReaderStartsWithNoSignalBlocked) {
  lq::platform::UseFocusedInputReader("");
  lq::platform::UseFocusedInputReader(LQ_ATSPI_READER);
  std::thread([] {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    EXPECT_EQ(ReadWhenShown(0), Dialogs()[0].shown);
  }).join();
  const std::vector<pid_t> readers = Readers();
  ASSERT_EQ(readers.size(), 1u);
  std::ifstream status("/proc/" + std::to_string(readers[0]) + "/status");
  std::string line, blocked;
  while (std::getline(status, line))
    if (line.rfind("SigBlk:", 0) == 0) blocked = line.substr(line.find_first_not_of(" \t", 7));
  EXPECT_EQ(blocked, "0000000000000000");
}

}  // namespace
