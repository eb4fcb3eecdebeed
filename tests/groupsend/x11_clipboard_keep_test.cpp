// The user's clipboard kept whole and given back, against real owners (Debian's xclip, a
// process of its own) on a private Xvfb: every form the owner offered comes back byte for
// byte, what does not fit within the limit is named, and nothing copied stays nothing copied.
// clang-format off
#include <gtest/gtest.h>  // before Xlib, whose None clashes with its names
// clang-format on
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e/command_output.h"
#include "e2e/eventually.h"
#include "platform/x11_clipboard.h"
#include "platform/x11_support.h"
#include "x_test_session.h"

namespace lq {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using lq::e2e::Eventually;

class X11ClipboardKeepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Ok());
    platform::InitX11Threads();
    char pattern[] = "/tmp/lq_clipboard_keep_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    display_ = XOpenDisplay(server_.Display().c_str());
    ASSERT_NE(display_, nullptr);
  }
  void TearDown() override {
    if (display_) XCloseDisplay(display_);
    std::error_code error;
    fs::remove_all(folder_, error);
  }
  std::string Xclip(const std::string& arguments) {
    return e2e::CommandOutput("DISPLAY=" + server_.Display() + " xclip -selection clipboard " + arguments +
                              " 2>/dev/null");
  }
  // The user copies `bytes` as `target` with xclip, which stays to serve them until another
  // program takes the clipboard.
  bool CopyWithXclip(const std::string& target, const std::string& bytes) {
    const fs::path file = folder_ / ("copied" + std::to_string(++copies_));
    std::ofstream(file, std::ios::binary) << bytes;
    const Atom clipboard = XInternAtom(display_, "CLIPBOARD", False);
    const Window before = XGetSelectionOwner(display_, clipboard);
    const std::string command = "DISPLAY=" + server_.Display() + " xclip -selection clipboard -t " + target +
                                " -i " + file.string() + " >/dev/null 2>&1";
    if (e2e::CommandStatus(command) != 0) return false;
    return Eventually(60s, [&] {
      const Window now = XGetSelectionOwner(display_, clipboard);
      return now != None && now != before;
    });
  }
  Window Owner() { return XGetSelectionOwner(display_, XInternAtom(display_, "CLIPBOARD", False)); }

  test::XvfbServer server_;
  fs::path folder_;
  Display* display_ = nullptr;
  int copies_ = 0;
};

// Bytes no compressor shrinks, led by the PNG signature: a picture as large as a photo.
std::string PictureBytes(std::size_t size) {
  std::string bytes = "\x89PNG\r\n\x1a\n";
  std::mt19937 random(7);
  while (bytes.size() < size) bytes.push_back(static_cast<char>(random() & 0xFF));
  return bytes;
}

// What the user copied, kept before a send puts its own text there and given back after it:
// another program then finds the same forms listed and gets the same bytes, a large picture
// (which both sides move in INCR pieces) as well as rich text. A form beyond the limit is named
// as too large and is not offered afterwards. xclip answers every target with its one form, but
// lists only that one: no text is asked of it, so a picture never comes in (and goes back out)
// as the clipboard's text.
TEST_F(X11ClipboardKeepTest, WhatTheUserCopiedComesBackWholeAndWhatDoesNotFitIsNamed) {
  struct Case {
    std::string target;
    std::string bytes;
    std::size_t limit;
    bool kept;
  };
  const Case cases[] = {
      {"image/png", PictureBytes(1536 * 1024), platform::X11ClipboardOwner::kKeepLimit, true},
      {"text/html", "<meta charset=\"utf-8\"><b>三星</b> 计划 <i>rich</i>",
       platform::X11ClipboardOwner::kKeepLimit, true},
      {"text/uri-list", "file:///home/user/%E8%AE%A1%E5%88%92.txt\r\n",
       platform::X11ClipboardOwner::kKeepLimit, true},
      {"image/png", PictureBytes(1536 * 1024), 512 * 1024, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target + " of " + std::to_string(c.bytes.size()) + " bytes, limit " +
                 std::to_string(c.limit));
    auto clipboard = platform::X11ClipboardOwner::Start(server_.Display().c_str(), nullptr, c.limit);
    ASSERT_TRUE(clipboard);
    ASSERT_TRUE(CopyWithXclip(c.target, c.bytes));
    const std::optional<platform::ClipboardContents> kept = clipboard->Keep({});
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->owned);
    EXPECT_TRUE(kept->text.empty()) << kept->text.size() << " bytes kept as text";
    ASSERT_TRUE(clipboard->SetText("定位计划"));  // the send's own text
    EXPECT_EQ(Xclip("-o -t UTF8_STRING"), "定位计划");
    ASSERT_TRUE(clipboard->Restore(*kept));
    const std::string listed = Xclip("-o -t TARGETS");
    EXPECT_NE(listed.find("TARGETS"), std::string::npos) << listed;
    EXPECT_EQ(Xclip("-o -t UTF8_STRING").size(), 0u);
    if (c.kept) {
      EXPECT_TRUE(kept->lost.empty());
      EXPECT_NE(listed.find(c.target), std::string::npos) << listed;
      EXPECT_TRUE(Xclip("-o -t " + c.target) == c.bytes);  // (not printed: a megabyte of noise)
    } else {
      EXPECT_EQ(kept->lost,
                (std::vector<platform::LostTarget>{{c.target, platform::ClipboardLoss::TooLarge}}));
      EXPECT_EQ(listed.find(c.target), std::string::npos) << listed;
    }
  }
}

// A clipboard that held nothing holds nothing again after the send; one the user's text is on
// gets that text back in each of its text forms.
TEST_F(X11ClipboardKeepTest, NothingCopiedStaysNothingAndTextStaysText) {
  auto clipboard = platform::X11ClipboardOwner::Start(server_.Display().c_str());
  ASSERT_TRUE(clipboard);
  ASSERT_EQ(Owner(), static_cast<Window>(None));
  std::optional<platform::ClipboardContents> kept = clipboard->Keep({});
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->owned);
  ASSERT_TRUE(clipboard->SetText("二星计划"));
  ASSERT_TRUE(clipboard->Restore(*kept));
  EXPECT_EQ(Owner(), static_cast<Window>(None));
  EXPECT_EQ(clipboard->Text({}), "");

  ASSERT_TRUE(CopyWithXclip("UTF8_STRING", "用户的文字\nsecond line"));
  kept = clipboard->Keep({});
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->text, "用户的文字\nsecond line");
  ASSERT_TRUE(clipboard->SetText("三星计划"));
  ASSERT_TRUE(clipboard->Restore(*kept));
  EXPECT_EQ(Xclip("-o -t UTF8_STRING"), "用户的文字\nsecond line");
  EXPECT_EQ(clipboard->Text({}), "用户的文字\nsecond line");
  // kept again while it is the owner's own: the same contents
  EXPECT_EQ(clipboard->Keep({}), kept);
}

// The user's program that stopped answering for one of its forms (it lists rich text but never
// gives it): the text and the rest are kept, that form is named as not given, and it is not
// offered afterwards.
TEST_F(X11ClipboardKeepTest, AFormItsOwnerDoesNotGiveIsNamedAndTheRestKept) {
  std::atomic<bool> stop{false};
  std::atomic<bool> owns{false};
  std::thread owner([&] {
    Display* d = XOpenDisplay(server_.Display().c_str());
    if (!d) return;
    const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    const Atom targets = XInternAtom(d, "TARGETS", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const Atom html = XInternAtom(d, "text/html", False);
    XSetSelectionOwner(d, clipboard, window, CurrentTime);
    owns = XGetSelectionOwner(d, clipboard) == window;
    const std::string text = "用户的文字";
    while (!stop) {
      while (XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type != SelectionRequest) continue;
        const XSelectionRequestEvent& r = e.xselectionrequest;
        if (r.target == html) continue;  // never answered
        XEvent n{};
        n.xselection = {SelectionNotify, 0, True, d, r.requestor, r.selection, r.target, None, r.time};
        if (r.target == targets) {
          Atom offered[] = {targets, utf8, html};
          XChangeProperty(d, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                          reinterpret_cast<unsigned char*>(offered), 3);
          n.xselection.property = r.property;
        } else if (r.target == utf8) {
          XChangeProperty(d, r.requestor, r.property, utf8, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
          n.xselection.property = r.property;
        }
        XSendEvent(d, r.requestor, False, NoEventMask, &n);
      }
      XFlush(d);
      pollfd p{ConnectionNumber(d), POLLIN, 0};
      poll(&p, 1, 20);
    }
    XCloseDisplay(d);
  });
  ASSERT_TRUE(Eventually(60s, [&] { return owns.load(); }));
  auto clipboard = platform::X11ClipboardOwner::Start(server_.Display().c_str());
  ASSERT_TRUE(clipboard);
  const std::optional<platform::ClipboardContents> kept = clipboard->Keep({});
  stop = true;
  owner.join();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->text, "用户的文字");
  ASSERT_EQ(kept->targets.size(), 1u);
  EXPECT_EQ(kept->targets[0].name, "UTF8_STRING");
  EXPECT_EQ(kept->lost,
            (std::vector<platform::LostTarget>{{"text/html", platform::ClipboardLoss::NoAnswer}}));
  ASSERT_TRUE(clipboard->Restore(*kept));
  EXPECT_EQ(Xclip("-o -t TARGETS"), "TARGETS\nUTF8_STRING\n");
  EXPECT_EQ(Xclip("-o -t UTF8_STRING"), "用户的文字");
}

}  // namespace
}  // namespace lq
