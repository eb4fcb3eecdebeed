// What the clipboard learns of a program's pastes belongs to that program's run: the X server
// gives the client id of a closed connection to the next one, and a new program that gets it
// is not taken for the old one. The programs are child processes with an X connection each,
// told by a pipe when to connect, to fetch and to leave.
// clang-format off
#include <gtest/gtest.h>  // before Xlib, whose None clashes with its names
// clang-format on
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "e2e/eventually.h"
#include "platform/x11_client_identity.h"
#include "platform/x11_clipboard.h"
#include "platform/x11_support.h"
#include "x_test_session.h"

namespace lq {
namespace {

using namespace std::chrono_literals;
using lq::e2e::Eventually;

// The resource bases of the server's clients.
std::vector<unsigned long> ClientBases(Display* d) {
  std::vector<unsigned long> bases;
  int count = 0;
  XResClient* clients = nullptr;
  if (!XResQueryClients(d, &count, &clients)) return bases;
  for (int i = 0; i < count; ++i) bases.push_back(clients[i].resource_base);
  XFree(clients);
  return bases;
}

unsigned long BaseOf(Display* d, unsigned long xid) {
  int count = 0;
  XResClient* clients = nullptr;
  unsigned long base = 0;
  if (!XResQueryClients(d, &count, &clients)) return 0;
  for (int i = 0; i < count; ++i)
    if ((xid & ~clients[i].resource_mask) == clients[i].resource_base) base = clients[i].resource_base;
  XFree(clients);
  return base;
}

// A program of its own: a process forked before the test starts any thread, which on 'c'
// connects and makes a window (and writes its id), on a digit fetches the clipboard's text that
// many times in a row (and writes 'd'), and on 'q' (or the pipe's end) leaves.
class ChildProgram {
 public:
  explicit ChildProgram(const std::string& display) {
    int to[2];
    int from[2];
    if (pipe(to) != 0 || pipe(from) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      close(to[1]);
      close(from[0]);
      Serve(display, to[0], from[1]);
      _exit(0);
    }
    close(to[0]);
    close(from[1]);
    command_ = to[1];
    answer_ = from[0];
  }
  ~ChildProgram() {
    Leave();
    if (command_ >= 0) close(command_);
    if (answer_ >= 0) close(answer_);
  }
  pid_t Pid() const { return pid_; }
  Window Connect() {
    Window window = 0;
    if (!Send('c') || read(answer_, &window, sizeof window) != sizeof window) return 0;
    return window;
  }
  bool Fetch(int times) {
    char done = 0;
    return Send(static_cast<char>('0' + times)) && read(answer_, &done, 1) == 1 && done == 'd';
  }
  void Leave() {
    if (pid_ <= 0) return;
    Send('q');
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  bool Send(char c) { return command_ >= 0 && write(command_, &c, 1) == 1; }
  static void Serve(const std::string& name, int in, int out) {
    Display* d = nullptr;
    Window window = 0;
    for (char c = 0; read(in, &c, 1) == 1 && c != 'q';) {
      if (c == 'c') {
        d = XOpenDisplay(name.c_str());
        if (d) window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
        if (d) XSync(d, False);
        if (write(out, &window, sizeof window) != sizeof window) return;
      } else if (c >= '1' && c <= '9' && d) {
        const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
        const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
        const Atom into = XInternAtom(d, "LQ_TEST_PASTE", False);
        for (int i = 0; i < c - '0'; ++i) {
          XConvertSelection(d, clipboard, utf8, into, window, CurrentTime);
          XEvent event;
          do XNextEvent(d, &event);
          while (event.type != SelectionNotify);
          XDeleteProperty(d, window, into);
          XSync(d, False);
        }
        if (write(out, "d", 1) != 1) return;
      }
    }
    if (d) XCloseDisplay(d);
  }
  pid_t pid_ = -1;
  int command_ = -1;
  int answer_ = -1;
};

// A program that fetched twice for each paste closes; the next program to connect gets its
// client id and fetches once for its paste: that paste is done, not waited on for a second
// read that never comes.
TEST(X11ClientReuse, ANewProgramWithAClosedOnesClientIdIsNotTakenForIt) {
  test::XvfbServer server;
  ASSERT_TRUE(server.Ok());
  // Both programs are forked before any thread of this test runs.
  ChildProgram old_program(server.Display());
  ChildProgram new_program(server.Display());
  ASSERT_GT(old_program.Pid(), 0);
  ASSERT_GT(new_program.Pid(), 0);
  platform::InitX11Threads();
  Display* d = XOpenDisplay(server.Display().c_str());
  ASSERT_NE(d, nullptr);
  auto clipboard = platform::X11ClipboardOwner::Start(server.Display().c_str());
  ASSERT_TRUE(clipboard);
  // The server gives a new connection the lowest id free: the ids of connections closed before
  // are taken up by connections of the test's own, which stay, so the old program's id is the
  // lowest free once it has gone.
  std::vector<Display*> fillers;
  for (;;) {
    Display* filler = XOpenDisplay(server.Display().c_str());
    ASSERT_NE(filler, nullptr);
    fillers.push_back(filler);
    const Window probe = XCreateSimpleWindow(filler, DefaultRootWindow(filler), 0, 0, 1, 1, 0, 0, 0);
    XSync(filler, False);
    const unsigned long base = BaseOf(d, probe);
    const std::vector<unsigned long> bases = ClientBases(d);
    if (std::all_of(bases.begin(), bases.end(), [base](unsigned long other) { return other <= base; })) break;
    ASSERT_LT(fillers.size(), 200u);
  }

  const Window old_window = old_program.Connect();
  ASSERT_NE(old_window, 0u);
  const unsigned long old_base = BaseOf(d, old_window);
  ASSERT_NE(old_base, 0u);
  ASSERT_TRUE(clipboard->SetText("三星计划"));
  std::uint64_t mark = clipboard->FetchMark();
  ASSERT_TRUE(old_program.Fetch(2));
  ASSERT_TRUE(clipboard->WaitUntilFetchedAfter(mark, old_window, 60s, {}));
  old_program.Leave();
  ASSERT_TRUE(Eventually(60s, [&] {
    const std::vector<unsigned long> bases = ClientBases(d);
    return std::find(bases.begin(), bases.end(), old_base) == bases.end();
  }));

  const Window new_window = new_program.Connect();
  ASSERT_NE(new_window, 0u);
  ASSERT_EQ(BaseOf(d, new_window), old_base);  // the server gave the new program the old one's id
  EXPECT_NE(platform::ReadProcessFacts(platform::ClientProcess(d, new_window)).pid, 0);
  ASSERT_TRUE(clipboard->SetText("二星计划"));
  mark = clipboard->FetchMark();
  ASSERT_TRUE(new_program.Fetch(1));
  EXPECT_TRUE(clipboard->WaitUntilFetchedAfter(mark, new_window, 20s, {}));
  new_program.Leave();
  for (Display* filler : fillers) XCloseDisplay(filler);
  clipboard.reset();
  XCloseDisplay(d);
}

}  // namespace
}  // namespace lq
