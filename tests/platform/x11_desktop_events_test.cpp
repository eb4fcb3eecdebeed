// The desktop layer's X connections on a private Xvfb: its error trap stays in force when
// another library replaces the process's X error handler (as the GL driver does when the
// browser engine loads), and its idle connection asks for no events of the root window (the
// server would keep every one it is not read for, as long as the program runs).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stop_token>

#include "e2e/eventually.h"
#include "groupsend/x_test_session.h"
#include "platform/x11_chat_desktop.h"

// Last: the X11 headers define macros that clash with the test framework's names.
#include <X11/Xlib.h>  // NOLINT

#include "platform/x11_support.h"  // NOLINT

namespace lq::platform {
namespace {

using namespace std::chrono_literals;

std::atomic<int> g_foreign_calls{0};
int ForeignHandler(Display*, XErrorEvent*) {
  ++g_foreign_calls;
  return 0;
}

// A window id no client has made.
constexpr Window kNoWindow = 0x7FFFFF;

class XDesktopEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Ok());
    InitX11Threads();
    display_ = XOpenDisplay(server_.Display().c_str());
    ASSERT_NE(display_, nullptr);
  }
  void TearDown() override {
    if (display_) XCloseDisplay(display_);
  }
  // Whether any client of the server asks for the root window's property changes.
  bool RootChangesAskedFor() {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, DefaultRootWindow(display_), &attributes);
    return (attributes.all_event_masks & PropertyChangeMask) != 0;
  }

  lq::test::XvfbServer server_;
  Display* display_ = nullptr;
};

TEST_F(XDesktopEvents, TheTrapStaysInForceWhenAnotherHandlerIsInstalled) {
  Display* other = XOpenDisplay(server_.Display().c_str());
  ASSERT_NE(other, nullptr);
  {
    X11ErrorTrap first(display_);
    XMapWindow(display_, kNoWindow);
    EXPECT_TRUE(first.Failed());
  }
  // another library puts its own handler in place
  XSetErrorHandler(&ForeignHandler);
  g_foreign_calls = 0;
  {
    X11ErrorTrap trap(display_);
    XMapWindow(display_, kNoWindow);
    EXPECT_TRUE(trap.Failed());
  }
  EXPECT_EQ(g_foreign_calls.load(), 0);  // the trapped error did not reach it
  // errors of a connection that is not the layers' still go to the other library's handler
  XMapWindow(other, kNoWindow);
  XSync(other, False);
  EXPECT_EQ(g_foreign_calls.load(), 1);
  // and a trap made after it replaced the handler again between two traps still counts
  XSetErrorHandler(&ForeignHandler);
  X11ErrorTrap later(display_);
  XSetErrorHandler(&ForeignHandler);
  XMapWindow(display_, kNoWindow);
  EXPECT_TRUE(later.Failed());
  EXPECT_EQ(g_foreign_calls.load(), 1);
  X11ErrorTrap::Forget(display_);
  XCloseDisplay(other);
}

TEST_F(XDesktopEvents, TheRootsChangesAreAskedForOnlyDuringAWait) {
  auto desktop = X11ChatDesktop::Open(server_.Display().c_str());
  ASSERT_NE(desktop, nullptr);
  desktop->ActiveWindow();  // a call on the connection, then idle
  EXPECT_FALSE(RootChangesAskedFor());
  const Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 10, 10, 0, 0, 0);
  XMapWindow(display_, window);
  XSync(display_, False);
  std::stop_source stop;
  auto waiting = std::async(std::launch::async, [&] {
    return desktop->WaitUntilActive(window, 600s, stop.get_token());  // never active: no manager
  });
  EXPECT_TRUE(lq::e2e::Eventually(60s, [&] { return RootChangesAskedFor(); }));
  stop.request_stop();
  EXPECT_FALSE(waiting.get());
  EXPECT_FALSE(RootChangesAskedFor());
}

}  // namespace
}  // namespace lq::platform
