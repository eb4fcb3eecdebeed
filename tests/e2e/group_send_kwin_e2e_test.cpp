// The real program's group send on KWin's Wayland session: KWin started headless
// (`kwin_wayland --virtual --xwayland`, inside a D-Bus session of its own, in a mount and network
// namespace of the test's own where the machine allows), ngircd on 127.0.0.1, HexChat (GTK 2,
// under Xwayland) joined to two channels, each in a window of its own, a listening client on both,
// and the program under Xwayland. Every line reaches both channels; afterwards the window the user
// had in front is in front again and the clipboard holds the user's text, also where that window is
// a native Wayland one and that text was copied in a native Wayland program, which X sees neither
// of; and where the program itself runs natively on Wayland, 群发设置 is in front again and the
// clipboard holds what it held: a text copied in another program, one copied in the program
// itself, or nothing. Skipped, saying why, only where KWin or its helpers are missing or KWin
// cannot start here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/compositor_session.h"
#include "e2e/group_send_session.h"
#include "e2e/kwin_session.h"
#include "fixtures/irc_chat/irc_chat.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using lq::e2e::OnPath;

using lq::e2e::kAdvert;
// One window of the suite's Qt chat, natively on Wayland: a window X does not see, which
// writes down when it becomes active and when it stops being it.
class NativeWaylandWindow {
 public:
  NativeWaylandWindow(const lq::e2e::KwinSession& kwin, const fs::path& folder)
      : log_(folder / "native.log") {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setenv("QT_QPA_PLATFORM", "wayland", 1);
      ::setenv("WAYLAND_DISPLAY", kwin.Wayland().c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", kwin.RuntimeFolder().c_str(), 1);
      ::unsetenv("DISPLAY");
      const std::string out = log_.string() + ".out";
      if (std::freopen(out.c_str(), "w", stdout) == nullptr ||
          std::freopen(out.c_str(), "a", stderr) == nullptr)
        ::_exit(126);
      ::execl(LQ_CHAT_WINDOW, LQ_CHAT_WINDOW, "--class", "LqNative", "--caption", "原生窗口", "--log",
              log_.c_str(), "--note-activation", nullptr);
      ::_exit(127);
    }
  }
  ~NativeWaylandWindow() { lq::testing::EndChild(pid_); }
  NativeWaylandWindow(const NativeWaylandWindow&) = delete;
  NativeWaylandWindow& operator=(const NativeWaylandWindow&) = delete;
  // Whether its last note says it is the active window.
  bool Active() const { return LastActivation() == "active 1"; }
  // How many times it became active so far.
  int Activations() const {
    int count = 0;
    std::istringstream lines(lq::e2e::ReadFile(log_));
    for (std::string line; std::getline(lines, line);) count += line == "active 1" ? 1 : 0;
    return count;
  }
  std::string Log() const { return lq::e2e::ReadFile(log_) + lq::e2e::ReadFile(log_.string() + ".out"); }

 private:
  std::string LastActivation() const {
    std::istringstream lines(lq::e2e::ReadFile(log_));
    std::string last;
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("active ", 0) == 0) last = line;
    return last;
  }
  fs::path log_;
  pid_t pid_ = -1;
};

// The lines a channel got from `before` on.
std::vector<std::string> Received(const lq::testing::IrcListener& listener, std::size_t before,
                                  const std::string& channel) {
  std::vector<std::string> texts;
  const std::vector<lq::testing::ChannelMessage> all = listener.Messages();
  for (std::size_t i = before; i < all.size(); ++i)
    if (all[i].channel == channel) texts.push_back(all[i].text);
  return texts;
}

TEST(GroupSendKwin, EveryLineReachesHexChatUnderXwaylandAndTheUsersWindowAndClipboardComeBack) {
  for (const char* program : {"kwin_wayland", "Xwayland", "dbus-run-session", "hexchat", "ngircd", "python3",
                              "wl-copy", "wl-paste"})
    if (!OnPath(program))
      GTEST_SKIP() << "no " << program << " (scripts/setup.sh installs kwin-wayland and the test's helpers)";
  const bool own_namespace = lq::e2e::EnterOwnDisplayNamespace();
  std::fprintf(stderr, "KWin runs %s\n",
               own_namespace ? "in a mount and network namespace of the test's own"
                             : "beside the machine's other X servers (no namespace of its own here)");
  lq::e2e::KwinSession kwin;
  if (!kwin.Ok() && kwin.Ended()) GTEST_SKIP() << "KWin cannot start on this machine:\n" << kwin.Log();
  ASSERT_TRUE(kwin.Ok()) << "KWin did not start:\n" << kwin.Log();
  // The test's own clients and every program it starts are clients of this session.
  ::setenv("WAYLAND_DISPLAY", kwin.Wayland().c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", kwin.RuntimeFolder().c_str(), 1);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", kwin.Bus().c_str(), 1);
  ::setenv("XDG_SESSION_TYPE", "wayland", 1);
  if (!kwin.XAuthority().empty()) ::setenv("XAUTHORITY", kwin.XAuthority().c_str(), 1);

  char pattern[] = "/tmp/lq_kwin_chat_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path folder = pattern;
  {
    lq::testing::IrcServer server(folder, "lqtest");
    ASSERT_TRUE(server.Ok()) << "ngircd did not start";
    lq::testing::IrcListener listener(folder, server.Port(), {"#alpha", "#beta"});
    ASSERT_TRUE(listener.Ok()) << "the listener did not join";
    lq::testing::HexChat hexchat(folder, kwin.Display(), server, {"#alpha", "#beta"});
    ASSERT_TRUE(hexchat.Ok()) << "HexChat: " << hexchat.Failure() << "\n" << kwin.Log();
    lq::testing::XDesktop desktop(kwin.Display());
    ASSERT_TRUE(desktop.Ok());

    std::vector<std::string> expected;
    const auto set_up = [&](lq::e2e::GroupSendProgram& program,
                            std::vector<std::pair<std::string, std::string>> environment) {
      ASSERT_TRUE(program.Ok());
      ASSERT_TRUE(program.Start(kwin.Display(), std::move(environment))) << program.Log();
      ASSERT_TRUE(program.FillFavourites()) << program.Log();
      ASSERT_TRUE(program.SetUpAutomaticSend(kAdvert, 2)) << program.Log();
      expected.clear();
      for (const std::string& text : program.PassTexts()) {
        const std::vector<std::string> lines = lq::e2e::MessageLines(text);
        expected.insert(expected.end(), lines.begin(), lines.end());
      }
      ASSERT_FALSE(expected.empty());
    };
    const auto arrived = [&](std::size_t before) {
      return Received(listener, before, "#alpha").size() >= expected.size() &&
             Received(listener, before, "#beta").size() >= expected.size();
    };
    const auto report = [&](const char* what, std::size_t before, std::chrono::steady_clock::duration took) {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
      std::printf(
          "[ KWin: %s ] %zu + %zu of %zu lines a channel arrived; the send took %lld ms, %lld ms a chat\n",
          what, Received(listener, before, "#alpha").size(), Received(listener, before, "#beta").size(),
          expected.size(), static_cast<long long>(ms), static_cast<long long>(ms / 2));
      std::fflush(stdout);  // not again in a child's copy of the buffer
    };

    auto program = std::make_unique<lq::e2e::GroupSendProgram>("");
    set_up(*program, {});
    if (HasFatalFailure()) return;
    // 测试群发, then every line in both channels, exact.
    const auto send = [&](const char* what) {
      const std::size_t before = listener.Messages().size();
      const auto started = std::chrono::steady_clock::now();
      program->StartSend();
      EXPECT_TRUE(lq::e2e::Eventually(300s, [&] { return arrived(before); })) << program->Log();
      report(what, before, std::chrono::steady_clock::now() - started);
      EXPECT_EQ(Received(listener, before, "#alpha"), expected);
      EXPECT_EQ(Received(listener, before, "#beta"), expected);
    };
    // Afterwards 群发设置 is in front again and the Wayland clipboard holds `text`.
    const auto own_window_and_text_back = [&](const std::string& text) {
      EXPECT_TRUE(
          program->WaitFor(60s, [](const lq::e2e::ProbeReport& r) { return r.active == "GroupSendWindow"; })
              .active == "GroupSendWindow");
      EXPECT_TRUE(lq::e2e::Eventually(60s, [&] { return kwin.WaylandClipboard() == text; }))
          << "the Wayland clipboard holds \"" << kwin.WaylandClipboard() << "\"\n"
          << program->Log();
    };

    // 1. An X window in front (群发设置, just opened), a text copied in a native Wayland program.
    const std::string wayland_text = "在原生 Wayland 程序中复制的文字\n第二行";
    ASSERT_EQ(lq::e2e::CommandStatus(kwin.WaylandClient("wl-copy '" + wayland_text + "'")), 0);
    ASSERT_TRUE(lq::e2e::Eventually(60s, [&] { return kwin.WaylandClipboard() == wayland_text; }));
    ASSERT_TRUE(desktop.WaitFor(60s, [&] { return desktop.ActiveWindow() != 0; }));
    const lq::testing::XWindowId active = desktop.ActiveWindow();
    const std::size_t before = listener.Messages().size();
    const auto started = std::chrono::steady_clock::now();
    program->StartSend();
    EXPECT_EQ(program->SendStatus(),
              "群发完成：2 个会话收到全部 5 段内容" +
                  lq::e2e::SentUnproven({hexchat.TitleOf("#alpha"), hexchat.TitleOf("#beta")}))
        << program->Log();
    report("X window in front", before, std::chrono::steady_clock::now() - started);
    EXPECT_TRUE(lq::e2e::Eventually(120s, [&] { return arrived(before); }));
    EXPECT_EQ(Received(listener, before, "#alpha"), expected);
    EXPECT_EQ(Received(listener, before, "#beta"), expected);
    EXPECT_TRUE(desktop.WaitFor(60s, [&] { return desktop.ActiveWindow() == active; }))
        << "active: " << desktop.ActiveWindow() << ", before the send: " << active;
    EXPECT_TRUE(lq::e2e::Eventually(60s, [&] { return kwin.WaylandClipboard() == wayland_text; }))
        << "the Wayland clipboard holds \"" << kwin.WaylandClipboard() << "\"";

    // 2. A native Wayland window in front: X reports no active window.
    NativeWaylandWindow native(kwin, folder);
    ASSERT_TRUE(lq::e2e::Eventually(120s, [&] { return native.Active(); })) << native.Log();
    ASSERT_TRUE(desktop.WaitFor(60s, [&] { return desktop.ActiveWindow() == 0; }))
        << "X reports " << desktop.ActiveWindow() << " active";
    // Copied in a native program while a native window is in front: KWin hands it to no X client.
    const std::string native_text = "原生窗口在前时复制的文字";
    ASSERT_EQ(lq::e2e::CommandStatus(kwin.WaylandClient("wl-copy '" + native_text + "'")), 0);
    ASSERT_TRUE(lq::e2e::Eventually(60s, [&] { return kwin.WaylandClipboard() == native_text; }));
    const int activations = native.Activations();
    send("native Wayland window in front");
    // The send made the chats active, then gave the native window its turn back.
    EXPECT_TRUE(lq::e2e::Eventually(60s, [&] {
      return native.Activations() > activations && native.Active();
    })) << native.Log();
    EXPECT_TRUE(lq::e2e::Eventually(60s, [&] { return kwin.WaylandClipboard() == native_text; }))
        << "the Wayland clipboard holds \"" << kwin.WaylandClipboard() << "\"";
    program.reset();

    // 3. The program itself natively on Wayland (Qt's Wayland backend), 群发设置 in front.
    program = std::make_unique<lq::e2e::GroupSendProgram>("");
    set_up(*program, {{"QT_QPA_PLATFORM", "wayland"}, {"LQ_E2E_CLIPBOARD", "1"}});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(
        program->WaitFor(60s, [](const lq::e2e::ProbeReport& r) { return r.active == "GroupSendWindow"; })
            .active == "GroupSendWindow")
        << program->Log();
    ASSERT_TRUE(desktop.WaitFor(60s, [&] { return desktop.ActiveWindow() == 0; }));
    // Copied while the program's own native window is in front.
    const std::string own_front_text = "本程序原生窗口在前时复制的文字\n第二行";
    ASSERT_EQ(lq::e2e::CommandStatus(kwin.WaylandClient("wl-copy '" + own_front_text + "'")), 0);
    ASSERT_TRUE(lq::e2e::Eventually(60s, [&] { return kwin.WaylandClipboard() == own_front_text; }));
    send("the program natively on Wayland");
    // The chats were made active (X named one), then 群发设置 came back to the front.
    own_window_and_text_back(own_front_text);
    EXPECT_TRUE(desktop.WaitFor(60s, [&] { return desktop.ActiveWindow() == 0; }))
        << "X reports " << desktop.ActiveWindow() << " active";

    // 4. The same, the text copied in the program itself (its own clipboard holds it).
    program->Command("copy 编辑框1");
    ASSERT_TRUE(lq::e2e::Eventually(60s, [&] { return kwin.WaylandClipboard() == kAdvert; }))
        << "the Wayland clipboard holds \"" << kwin.WaylandClipboard() << "\"";
    send("the program natively on Wayland, a text copied in it");
    own_window_and_text_back(kAdvert);

    // 5. Nothing copied (KWin 5 then tells a new clipboard reader nothing at all, where
    // wl-paste waits for ever): nothing is copied after the send either, neither a text of the
    // send's nor the empty one put back on X, as a paste in the program shows.
    const auto clipboard_forms = [&](const lq::e2e::ProbeReport& r) { return r.clipboard_forms; };
    ASSERT_EQ(lq::e2e::CommandStatus(kwin.WaylandClient("wl-copy --clear")), 0);
    ASSERT_EQ(clipboard_forms(program->WaitFor(60s, [&](const auto& r) { return clipboard_forms(r) == 0; })),
              0);
    send("the program natively on Wayland, nothing copied");
    const lq::e2e::ProbeReport after = program->WaitFor(
        60s, [&](const auto& r) { return r.active == "GroupSendWindow" && clipboard_forms(r) == 0; });
    EXPECT_EQ(after.active, "GroupSendWindow");
    EXPECT_EQ(clipboard_forms(after), 0) << program->Log();
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("XDG_SESSION_TYPE");
  }
  std::error_code error;
  fs::remove_all(folder, error);
}

}  // namespace
