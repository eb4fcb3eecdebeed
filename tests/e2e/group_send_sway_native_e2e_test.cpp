// The real program's group send to a native Wayland chat: sway started headless, Konversation
// (Qt 5, natively on Wayland) joined to a channel of the suite's ngircd, and the program under
// Xwayland. sway's IPC lists and focuses the chat and says which window has the focus before
// every key, the keys come from the program's own virtual keyboard and the text from its
// data-control offer; a chat under Xwayland is in the same list and send: each gets every
// text once, the program's window is in front
// again and the user's Wayland clipboard is theirs again. On weston, which offers none of
// these means, nothing is sent and 群发设置 says what is missing. Skipped, saying why, when a
// compositor, Konversation or a helper is missing.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/compositor_session.h"
#include "e2e/group_send_session.h"
#include "e2e/qt_chat_window.h"
#include "e2e/sway_session.h"
#include "fixtures/irc_chat/irc_chat.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using lq::e2e::Eventually;
using lq::e2e::OnPath;

constexpr const char* kUserText = "用户在原生程序中复制的文字";
constexpr const char* kAdvert = lq::e2e::kOneLineAdvert;
constexpr const char* kKonversation = lq::e2e::kKonversationAppId;

// sway's windows of `who` (an app_id, or "x:" for the Xwayland ones) as "focused who title" lines.
std::vector<std::string> WindowsOf(const std::string& windows, const std::string& who) {
  std::vector<std::string> lines;
  std::istringstream in(windows);
  for (std::string line; std::getline(in, line);)
    if (line.size() > 2 && line.compare(2, who.size(), who) == 0) lines.push_back(line);
  return lines;
}

class GroupSendSwayNative : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"sway", "Xwayland", "xhost", "dbus-run-session", "swaymsg", "konversation",
                                "ngircd", "wl-copy", "wl-paste", "wtype", "python3"})
      if (!OnPath(program)) GTEST_SKIP() << "no " << program << " (scripts/setup.sh installs it)";
    if (::geteuid() == 0 && (!OnPath("runuser") || ::getpwnam("nobody") == nullptr))
      GTEST_SKIP() << "sway does not run as root, and there is no runuser or user nobody here";
    char pattern[] = "/tmp/lq_sway_native_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    server_.emplace(folder_, "lqtest");
    ASSERT_TRUE(server_->Ok()) << "ngircd did not start";
    listener_.emplace(folder_, server_->Port(), std::vector<std::string>{"#alpha"});
    ASSERT_TRUE(listener_->Ok()) << "the listener did not join";
  }
  void TearDown() override {
    listener_.reset();
    server_.reset();
    std::error_code error;
    if (!folder_.empty()) fs::remove_all(folder_, error);
  }

  fs::path folder_;
  std::optional<lq::testing::IrcServer> server_;
  std::optional<lq::testing::IrcListener> listener_;
};

TEST_F(GroupSendSwayNative, ANativeKonversationGetsEveryTextOnceThroughSwaysOwnMeans) {
  lq::e2e::SwaySession sway;
  ASSERT_TRUE(sway.Ok()) << "sway did not start:\n" << sway.Log();
  // What the test starts is in sway's session, whatever desktop the test runs from.
  lq::e2e::OwnSessionEnvironment session({{"XDG_RUNTIME_DIR", folder_.string()}});
  // Konversation as sway starts it: in sway's session and D-Bus, natively on Wayland.
  ASSERT_TRUE(sway.Run("exec env QT_QPA_PLATFORM=wayland konversation --server 127.0.0.1 --port " +
                       std::to_string(server_->Port()) + " --channel '#alpha' --nick lqnative"));
  const auto shows = [&](const std::string& text) {
    for (const std::string& line : WindowsOf(sway.Windows(), kKonversation))
      if (line.find(text) != std::string::npos) return true;
    return false;
  };
  ASSERT_TRUE(Eventually(180s, [&] { return shows("Konversation"); })) << sway.Windows() << sway.Log();
  // Konversation joins the channel in a tab behind its server's: the user brings it to the
  // front as Konversation's own line does, typed with wtype (a new keyboard each time, whose
  // first keys sway may not pass on yet: typed again until the channel shows).
  ASSERT_TRUE(Eventually(180s, [&] {
    if (shows("#alpha")) return true;
    lq::e2e::CommandStatus(sway.WaylandClient("wtype -s 500 '/join #alpha' -k Return"));
    return Eventually(10s, [&] { return shows("#alpha"); });
  })) << sway.Windows();

  // Beside it a chat under Xwayland (the suite's own Qt chat window): both kinds in one list.
  lq::e2e::QtChat x_chat(sway.Display(), folder_, "群一");
  ASSERT_TRUE(Eventually(120s, [&] { return !x_chat.Lines("ready").empty(); }));

  // The program under Xwayland, told where sway's IPC and Wayland socket are.
  session.Set("SWAYSOCK", sway.Socket());
  session.Set("XDG_SESSION_TYPE", "wayland");
  session.Set("WAYLAND_DISPLAY", sway.WaylandSocket());
  lq::e2e::GroupSendProgram program(std::string("programs=LqChat, ") + kKonversation + "\n");
  ASSERT_TRUE(program.Ok());
  ASSERT_TRUE(program.Start(sway.Display())) << program.Log();
  // Konversation asks before it pastes more than one line (a prompt the send never answers):
  // the favourites boxes stay empty, and the texts are the draw notice and the one-line advert.
  ASSERT_TRUE(program.SetUpAutomaticSend(kAdvert, 2)) << program.Log();
  EXPECT_EQ(program.Report().Text("标签_会话状态"), "找到 2 个聊天窗口");
  // A chat on IRC sends one message a line.
  const std::vector<std::string> texts = program.PassTexts();
  std::vector<std::string> lines;
  for (const std::string& text : texts)
    for (const std::string& line : lq::e2e::MessageLines(text)) lines.push_back(line);

  // The user copied a text in a native program, and has a window of the program in front.
  ASSERT_EQ(lq::e2e::CommandStatus(sway.WaylandClient(std::string("wl-copy '") + kUserText + "'")), 0);
  ASSERT_TRUE(Eventually(60s, [&] { return sway.WaylandClipboard() == kUserText; }));
  // 群发设置, opened just now, is focused once sway gets to it: the window in front before the
  // send is read after that, as the user clicks 测试群发 in it.
  EXPECT_TRUE(Eventually(60s, [&] {
    return lq::e2e::SwayFocused(sway.Windows()).find("群发设置") != std::string::npos;
  })) << sway.Windows();
  const std::string front = lq::e2e::SwayFocused(sway.Windows());
  ASSERT_EQ(front.rfind("x:", 0), 0u) << sway.Windows();
  program.StartSend();
  const std::string status = program.SendStatus();
  std::printf("[ sway, native Konversation ] status: %s\n", status.c_str());
  // Neither chat shows its input on an accessibility bus here: both are named as sent on the
  // proof of their clipboard fetch alone (in the order sway lists them, which varies).
  const std::string whole = "群发完成：2 个会话收到全部 2 段内容（3 段内容为空，未发送）";
  EXPECT_TRUE(status == whole + lq::e2e::SentUnproven({"群一", "#alpha — Konversation"}) ||
              status == whole + lq::e2e::SentUnproven({"#alpha — Konversation", "群一"}))
      << status << "\n"
      << program.Log();
  // The chat under Xwayland gets each text whole, once.
  std::vector<std::string> pasted;
  for (const std::string& text : lq::e2e::Pasted(texts))
    if (!text.empty()) pasted.push_back(text);
  EXPECT_EQ(x_chat.Lines("sent"), pasted);
  EXPECT_TRUE(Eventually(60s, [&] { return listener_->TextsIn("#alpha").size() >= lines.size(); }));
  EXPECT_EQ(listener_->TextsIn("#alpha"), lines);
  // The program's window in front again, and the user's clipboard theirs again.
  EXPECT_TRUE(Eventually(60s, [&] { return lq::e2e::SwayFocused(sway.Windows()) == front; }))
      << sway.Windows();
  EXPECT_TRUE(Eventually(60s, [&] { return sway.WaylandClipboard() == kUserText; }))
      << sway.WaylandClipboard();
}

// weston, headless, offers no means to list or activate another program's windows, no virtual
// keyboard and no clipboard control: the program natively on it (no Xwayland) finds no chat,
// 群发设置 says what weston lacks and what the user can do, and a send sends nothing.
TEST(GroupSendWeston, NothingIsSentAndTheLineSaysWhatTheCompositorLacks) {
  for (const char* program : {"weston", "dbus-run-session"})
    if (!OnPath(program)) GTEST_SKIP() << "no " << program << " (scripts/setup.sh installs it)";
  if (::geteuid() == 0 && (!OnPath("runuser") || ::getpwnam("nobody") == nullptr))
    GTEST_SKIP() << "weston is run as an ordinary user here, and there is no runuser or user nobody";
  lq::e2e::CompositorRun weston("/tmp/lq_weston_e2e_XXXXXX", true);
  ASSERT_TRUE(weston.Start(
      {{"weston", "--backend=headless-backend.so", "--socket=wayland-lq", "--idle-time=0"}, {}}));
  const fs::path socket = weston.Folder() / "wayland-lq";
  ASSERT_TRUE(weston.WaitFor(120s, [&] { return fs::exists(socket); })) << weston.Log();

  lq::e2e::OwnSessionEnvironment session({{"XDG_RUNTIME_DIR", weston.Folder().string()}});
  lq::e2e::GroupSendProgram program(std::string("programs=") + kKonversation + "\n");
  ASSERT_TRUE(program.Ok());
  ASSERT_TRUE(program.Start("", {{"QT_QPA_PLATFORM", "wayland"},
                                 {"XDG_SESSION_TYPE", "wayland"},
                                 {"WAYLAND_DISPLAY", socket.string()}}))
      << program.Log() << weston.Log();
  ASSERT_TRUE(program.SetUpAutomaticSend(kAdvert, 0)) << program.Log();
  const std::string line = program.Report().Text("标签_会话状态");
  std::printf("[ weston ] 群发设置: %s\n", line.c_str());
  EXPECT_EQ(line,
            "未找到聊天窗口：混成器不提供列出与激活其他程序窗口的手段，原生 Wayland 程序无法送达；请改用 X11 "
            "会话或 sway、KWin、GNOME 会话，或让聊天程序在 XWayland 下运行");

  program.StartSend();
  const lq::e2e::ProbeReport report =
      program.WaitFor(120s, [](const lq::e2e::ProbeReport& r) { return !r.status_tip.empty(); });
  EXPECT_EQ(report.status_tip, "群发：群发名单中没有会话，未发送") << program.Log();
}

}  // namespace
