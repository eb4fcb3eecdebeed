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
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/files.h"
#include "e2e/group_send_session.h"
#include "e2e/wayland_compositor.h"
#include "fixtures/irc_chat/x_desktop.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kAdvert = "蓝晴雨计划 每期更新\n欢迎加群交流！";
constexpr const char* kUserText = "用户的剪贴板";

using lq::e2e::OnPath;

// sway, headless, with Xwayland, run by an ordinary user (nobody when the test runs as root),
// in a runtime folder of its own. Its first client says where Xwayland and the IPC socket are
// and lets the test's user on that X server.
class SwaySession {
 public:
  SwaySession() : run_("/tmp/lq_sway_e2e_XXXXXX") {
    const fs::path folder = run_.Folder();
    if (folder.empty()) return;
    const passwd* user = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
    if (user != nullptr && ::chown(folder.c_str(), user->pw_uid, user->pw_gid) != 0) return;
    const std::string me = ::getpwuid(::geteuid()) != nullptr ? ::getpwuid(::geteuid())->pw_name : "root";
    lq::e2e::WriteFile(folder / "config",
                       "xwayland enable\n"
                       "exec sh -c 'xhost +si:localuser:" +
                           me + " >/dev/null 2>&1; " +
                           run_.SayCommand("$DISPLAY $SWAYSOCK $WAYLAND_DISPLAY") + "'\n");
    if (user != nullptr) ::chown((folder / "config").c_str(), user->pw_uid, user->pw_gid);
    std::vector<std::string> prefix;
    if (user != nullptr) prefix = {"runuser", "-u", "nobody", "--"};
    run_.Start({"sway", "-c", (folder / "config").string()},
               {"WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1"}, 3, prefix);
    ok_ = run_.WaitUntilSaid(120s);
  }
  bool Ok() const { return ok_; }
  std::string Display() const { return run_.Said(0); }
  std::string Socket() const { return run_.Said(1); }
  // A shell command's words that run it as a Wayland client of this sway.
  std::string WaylandClient(const std::string& command) const {
    return run_.WaylandClient(run_.Said(2), command);
  }
  // The text of the Wayland clipboard, as a native Wayland program pastes it (wl-paste).
  std::string WaylandClipboard() const { return run_.WaylandClipboard(run_.Said(2)); }
  std::string Log() const { return run_.Log(); }

 private:
  lq::e2e::CompositorRun run_;
  bool ok_ = false;
};

// One window of the suite's Qt chat on the Xwayland display, with its log.
class QtChat {
 public:
  QtChat(const std::string& display, const fs::path& folder, const std::string& caption)
      : log_(folder / (caption + ".log")) {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setenv("DISPLAY", display.c_str(), 1);
      ::setenv("QT_QPA_PLATFORM", "xcb", 1);
      const std::string out = log_.string() + ".out";
      if (std::freopen(out.c_str(), "w", stdout) == nullptr ||
          std::freopen(out.c_str(), "a", stderr) == nullptr)
        ::_exit(126);
      ::execl(LQ_CHAT_WINDOW, LQ_CHAT_WINDOW, "--caption", caption.c_str(), "--log", log_.c_str(), nullptr);
      ::_exit(127);
    }
  }
  ~QtChat() { lq::testing::EndChild(pid_); }
  QtChat(const QtChat&) = delete;
  QtChat& operator=(const QtChat&) = delete;
  std::vector<std::string> Lines(const std::string& what) const {
    std::vector<std::string> found;
    std::istringstream lines(lq::e2e::ReadFile(log_));
    std::string line;
    while (std::getline(lines, line))
      if (line.compare(0, what.size() + 1, what + " ") == 0)
        found.push_back(lq::e2e::Unescaped(line.substr(what.size() + 1)));
    return found;
  }

 private:
  fs::path log_;
  pid_t pid_ = -1;
};

TEST(GroupSendSway, EveryTextReachesXwaylandChatsThroughSwaysOwnFocus) {
  for (const char* program : {"sway", "Xwayland", "xhost", "dbus-run-session"})
    if (!OnPath(program))
      GTEST_SKIP() << "no " << program << " (scripts/setup.sh installs sway and its helpers)";
  if (::geteuid() == 0 && (!OnPath("runuser") || ::getpwnam("nobody") == nullptr))
    GTEST_SKIP() << "sway does not run as root, and there is no runuser or user nobody here";
  SwaySession sway;
  ASSERT_TRUE(sway.Ok()) << "sway did not start:\n" << sway.Log();
  char pattern[] = "/tmp/lq_sway_chats_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path folder = pattern;
  {
    QtChat one(sway.Display(), folder, "群一");
    QtChat two(sway.Display(), folder, "群二");
    ASSERT_TRUE(lq::e2e::Eventually(
        120s, [&] { return !one.Lines("ready").empty() && !two.Lines("ready").empty(); }));
    lq::testing::XDesktop desktop(sway.Display());
    ASSERT_TRUE(desktop.WaitFor(60s, [&] { return desktop.WindowsOfClass("LqChat").size() == 2; }));

    // The program under Xwayland, in a Wayland session of sway's.
    ::setenv("SWAYSOCK", sway.Socket().c_str(), 1);
    ::setenv("XDG_SESSION_TYPE", "wayland", 1);
    lq::e2e::GroupSendProgram program("programs=LqChat\n");
    ASSERT_TRUE(program.Ok());
    ASSERT_TRUE(program.Start(sway.Display())) << program.Log();
    ASSERT_TRUE(program.FillFavourites()) << program.Log();
    ASSERT_TRUE(program.SetUpAutomaticSend(kAdvert, 2)) << program.Log();
    EXPECT_EQ(program.Report().Text("标签_会话状态"),
              "找到 2 个聊天窗口（Wayland 会话：只能送达在 XWayland 下运行的聊天程序，原生 Wayland "
              "程序的窗口无法列出）");
    const std::vector<std::string> texts = program.PassTexts();
    std::vector<std::string> pasted;
    for (const std::string& text : texts) pasted.push_back(lq::e2e::WithLfLineEnds(text));
    {
      lq::testing::ClipboardOwner user(sway.Display(), kUserText);
      ASSERT_TRUE(user.Owns());
      const lq::testing::XWindowId active = desktop.ActiveWindow();
      program.StartSend();
      EXPECT_EQ(program.SendStatus(), "群发完成：2 个会话收到全部 5 段内容") << program.Log();
      EXPECT_EQ(one.Lines("sent"), pasted);
      EXPECT_EQ(two.Lines("sent"), pasted);
      // The program's window is in front again, through sway's focus.
      EXPECT_TRUE(desktop.WaitFor(60s, [&] { return desktop.ActiveWindow() == active; }));
      EXPECT_EQ(lq::testing::ReadClipboard(sway.Display(), 10s), std::optional<std::string>(kUserText));
    }
    // A text the user copied in a native Wayland program is the clipboard's again after a send.
    if (OnPath("wl-copy") && OnPath("wl-paste")) {
      const std::string wayland_text = "在原生 Wayland 程序中复制的文字";
      ASSERT_EQ(std::system(sway.WaylandClient("wl-copy '" + wayland_text + "'").c_str()), 0);
      ASSERT_TRUE(lq::e2e::Eventually(60s, [&] { return sway.WaylandClipboard() == wayland_text; }));
      program.Command("click-exact 按钮_测试发送");
      ASSERT_TRUE(lq::e2e::Eventually(
          300s, [&] { return one.Lines("sent").size() == 10 && two.Lines("sent").size() == 10; }));
      EXPECT_TRUE(lq::e2e::Eventually(60s, [&] { return sway.WaylandClipboard() == wayland_text; }))
          << sway.WaylandClipboard();
    } else {
      std::fprintf(stderr, "wl-clipboard is missing: the Wayland clipboard is not checked\n");
    }
    ::unsetenv("SWAYSOCK");
    ::unsetenv("XDG_SESSION_TYPE");
  }
  std::error_code error;
  fs::remove_all(folder, error);
}

}  // namespace
