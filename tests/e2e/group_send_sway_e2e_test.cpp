// The real program's group send on a Wayland desktop: sway started headless (as an ordinary
// user, which sway insists on, inside a D-Bus session of its own) with Xwayland, two small Qt
// chat windows of the suite's own (tests/fixtures/chat_window) and the program under Xwayland.
// sway only marks a window urgent on an EWMH activation request; the program asks sway's own
// IPC to focus the chat, and every text arrives; 群发设置 says what a Wayland session reaches.
// Skipped, saying why, when sway, Xwayland, xhost or dbus-run-session is missing.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/compositor_session.h"
#include "e2e/files.h"
#include "e2e/group_send_session.h"
#include "e2e/qt_chat_window.h"
#include "e2e/sway_session.h"
#include "fixtures/irc_chat/x_desktop.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using lq::e2e::OnPath;
using lq::e2e::QtChat;
using lq::e2e::SwaySession;

constexpr const char* kUserText = "用户的剪贴板";

constexpr const char* kOtherSessionText = "另一个会话中复制的文字";

// Each test: sway started for it, and a folder for its chats' logs (also the runtime folder of
// what it starts); what the test starts has the session names of that sway alone, which are
// taken back at the end.
class GroupSendSway : public ::testing::Test {
 protected:
  void TearDown() override {
    session_.reset();
    desktop_names_.reset();
    std::error_code error;
    if (!folder_.empty()) fs::remove_all(folder_, error);
  }
  // Skips the test, saying why, when sway, one of its helpers or one of `more` is missing or
  // sway cannot run as a user here; else starts sway and makes the chats' folder. With
  // `from_another_session` the test runs as from another Wayland desktop of the machine: a
  // second sway whose clipboard holds a text, its names in the test's environment.
  void StartSway(std::initializer_list<const char*> more = {}, bool from_another_session = false) {
    std::vector<const char*> needed = {"sway", "Xwayland", "xhost", "dbus-run-session"};
    needed.insert(needed.begin() + 1, more.begin(), more.end());
    for (const char* program : needed)
      if (!OnPath(program))
        GTEST_SKIP() << "no " << program << " (scripts/setup.sh installs sway and its helpers)";
    if (::geteuid() == 0 && (!OnPath("runuser") || ::getpwnam("nobody") == nullptr))
      GTEST_SKIP() << "sway does not run as root, and there is no runuser or user nobody here";
    // A mount and network namespace of the test's own where the machine allows it: sway's
    // Xwayland, its sockets (the abstract ones live in the network namespace) and its display
    // number are then this test's alone, whatever other X servers and compositors run beside it.
    const bool own_namespace = lq::e2e::EnterOwnDisplayNamespace();
    std::fprintf(stderr, "sway runs %s\n",
                 own_namespace ? "in a mount and network namespace of the test's own"
                               : "beside the machine's other X servers (no namespace of its own here)");
    if (from_another_session) {
      desktop_.emplace();
      ASSERT_TRUE(desktop_->Ok()) << "the other sway did not start:\n" << desktop_->Log();
      ASSERT_EQ(
          lq::e2e::CommandStatus(desktop_->WaylandClient(std::string("wl-copy '") + kOtherSessionText + "'")),
          0);
      ASSERT_TRUE(
          lq::e2e::Eventually(60s, [&] { return desktop_->WaylandClipboard() == kOtherSessionText; }));
      desktop_names_.emplace(
          std::vector<std::pair<std::string, std::string>>{{"XDG_RUNTIME_DIR", desktop_->RuntimeFolder()},
                                                           {"WAYLAND_DISPLAY", desktop_->WaylandName()},
                                                           {"SWAYSOCK", desktop_->Socket()},
                                                           {"XDG_SESSION_TYPE", "wayland"}});
    }
    sway_.emplace();
    ASSERT_TRUE(sway_->Ok()) << "sway did not start:\n" << sway_->Log();
    char pattern[] = "/tmp/lq_sway_chats_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    session_.emplace(std::vector<std::pair<std::string, std::string>>{{"XDG_RUNTIME_DIR", folder_.string()},
                                                                      {"XDG_SESSION_TYPE", "wayland"}});
  }
  // Whether every one of `chats` has said it is ready and sway's X server shows them all.
  ::testing::AssertionResult Shown(const std::vector<const QtChat*>& chats) {
    if (!lq::e2e::Eventually(120s, [&] {
          for (const QtChat* chat : chats)
            if (chat->Lines("ready").empty()) return false;
          return true;
        }))
      return ::testing::AssertionFailure() << "a chat did not say it is ready";
    lq::testing::XDesktop desktop(sway_->Display());
    if (!desktop.WaitFor(60s, [&] { return desktop.WindowsOfClass("LqChat").size() == chats.size(); }))
      return ::testing::AssertionFailure()
             << desktop.WindowsOfClass("LqChat").size() << " chat windows shown";
    return ::testing::AssertionSuccess();
  }

  std::optional<SwaySession> desktop_;  // the other desktop the test runs from, where it does
  std::optional<SwaySession> sway_;
  fs::path folder_;
  std::optional<lq::e2e::OwnSessionEnvironment> desktop_names_;  // the other desktop's names
  std::optional<lq::e2e::OwnSessionEnvironment> session_;        // sway_'s names
};

// Run as from another Wayland desktop of the machine, whose clipboard holds a text of its own:
// nothing of that session is taken for the one the chats are in.
TEST_F(GroupSendSway, EveryTextReachesXwaylandChatsThroughSwaysOwnFocus) {
  StartSway({}, OnPath("wl-copy") && OnPath("wl-paste"));
  if (IsSkipped() || HasFatalFailure()) return;
  const SwaySession& sway = *sway_;
  QtChat one(sway.Display(), folder_, "群一");
  QtChat two(sway.Display(), folder_, "群二");
  ASSERT_TRUE(Shown({&one, &two}));
  lq::testing::XDesktop desktop(sway.Display());

  // The program under Xwayland, in a Wayland session of sway's.
  session_->Set("SWAYSOCK", sway.Socket());
  lq::e2e::GroupSendProgram program("programs=LqChat\n");
  ASSERT_EQ(program.ReadyToSend(sway.Display(), 2), "");
  EXPECT_EQ(program.Report().Text("标签_会话状态"),
            "找到 2 个聊天窗口（Wayland 会话：只能送达在 XWayland 下运行的聊天程序，原生 Wayland "
            "程序的窗口无法列出）");
  const std::vector<std::string> pasted = lq::e2e::Pasted(program.PassTexts());
  {
    lq::testing::ClipboardOwner user(sway.Display(), kUserText);
    ASSERT_TRUE(user.Owns());
    // 群发设置 was opened just now, and sway focuses it once it gets to it, which on a loaded
    // machine can be after its list has filled. The window active before the send is the one
    // the user clicks 测试群发 in: read before sway focused it, it would be the main window,
    // which the send has no reason to bring back.
    EXPECT_EQ(
        program.WaitFor(60s, [](const lq::e2e::ProbeReport& r) { return r.active == "GroupSendWindow"; })
            .active,
        "GroupSendWindow");
    EXPECT_TRUE(desktop.WaitFor(60s,
                                [&] {
                                  const lq::testing::XWindowId window =
                                      desktop.WindowTitled("群发设置=蓝晴雨");
                                  return window != 0 && desktop.ActiveWindow() == window;
                                }))
        << "群发设置 is not sway's focused window\n"
        << sway.Windows();
    const lq::testing::XWindowId active = desktop.ActiveWindow();
    program.StartSend();
    // (the chats named in the order the manager lists them, which sway does not fix)
    const std::string status = program.SendStatus(), done = "群发完成：2 个会话收到全部 5 段内容";
    EXPECT_TRUE(status == done + lq::e2e::SentUnproven({"群一", "群二"}) ||
                status == done + lq::e2e::SentUnproven({"群二", "群一"}))
        << status << "\n"
        << program.Log();
    EXPECT_EQ(one.Lines("sent"), pasted);
    EXPECT_EQ(two.Lines("sent"), pasted);
    // The program's window is in front again, through sway's focus.
    EXPECT_TRUE(desktop.WaitFor(60s, [&] { return desktop.ActiveWindow() == active; }))
        << "the window active before the send is not active again\n"
        << sway.Windows();
    EXPECT_EQ(lq::testing::ReadClipboard(sway.Display(), 10s), std::optional<std::string>(kUserText));
  }
  // A text the user copied in a native Wayland program is the clipboard's again after a send.
  if (OnPath("wl-copy") && OnPath("wl-paste")) {
    const std::string wayland_text = "在原生 Wayland 程序中复制的文字";
    ASSERT_EQ(lq::e2e::CommandStatus(sway.WaylandClient("wl-copy '" + wayland_text + "'")), 0);
    ASSERT_TRUE(lq::e2e::Eventually(60s, [&] { return sway.WaylandClipboard() == wayland_text; }));
    program.Command("click-exact 按钮_测试发送");
    ASSERT_TRUE(lq::e2e::Eventually(
        300s, [&] { return one.Lines("sent").size() == 10 && two.Lines("sent").size() == 10; }))
        << one.Lines("sent").size() << " and " << two.Lines("sent").size()
        << " lines; the status bar: " << program.Report().status_tip << " ("
        << program.Report().status_message << ")\n"
        << program.Log() << "\nsway's log:\n"
        << sway.Log();
    EXPECT_TRUE(lq::e2e::Eventually(60s, [&] { return sway.WaylandClipboard() == wayland_text; }))
        << sway.WaylandClipboard();
    // The other desktop's clipboard is its own still.
    EXPECT_EQ(desktop_->WaylandClipboard(), kOtherSessionText);
  } else {
    std::fprintf(stderr, "wl-clipboard is missing: the Wayland clipboard is not checked\n");
  }
}

// Without sway's IPC (the program started where $SWAYSOCK is not set) sway only marks the chat
// urgent on the activation request: the chat gets no key, and the report names the mark with
// the line of sway's config that makes sway focus it.
TEST_F(GroupSendSway, WithoutSwaysIpcTheMarkIsNamedWithItsRemedy) {
  StartSway({"swaymsg"});
  if (IsSkipped() || HasFatalFailure()) return;
  const SwaySession& sway = *sway_;
  QtChat chat(sway.Display(), folder_, "群一");
  ASSERT_TRUE(Shown({&chat}));
  // sway's own word on the chat: whether it is marked urgent.
  const auto urgent = [&] {
    const std::string command =
        "SWAYSOCK=" + sway.Socket() + " swaymsg -t get_tree | grep -q '\"urgent\": true'";
    return lq::e2e::CommandStatus(command) == 0;
  };
  ASSERT_FALSE(urgent());

  lq::e2e::GroupSendProgram program("programs=LqChat\n");
  ASSERT_EQ(program.ReadyToSend(sway.Display(), 1), "");
  {
    lq::testing::ClipboardOwner user(sway.Display(), kUserText);
    ASSERT_TRUE(user.Owns());
    program.StartSend();
    const std::string status = program.SendStatus();
    std::printf("[ sway without its IPC ] status: %s\n", status.c_str());
    EXPECT_EQ(
        status,
        "群发完成：0 个会话收到全部 5 段内容；1 个会话有跳过，共跳过 5 次（窗口管理器只把窗口标为需要注意，"
        "没有激活它 5 次）；要让窗口管理器激活会话：sway 请在配置中加入 focus_on_window_activation "
        "focus，其他窗口管理器请把会话窗口放到当前工作区，或调低防止窗口抢焦点的级别")
        << program.Log();
    EXPECT_TRUE(urgent());
    EXPECT_EQ(chat.Lines("sent"), std::vector<std::string>{});
    EXPECT_EQ(lq::testing::ReadClipboard(sway.Display(), 10s), std::optional<std::string>(kUserText));
  }
}

}  // namespace
