// The real program's group send to Windows chat windows under Debian's Wine, on a private X
// server with openbox: two windows of a small Win32 chat of the suite's own (built with
// MinGW-w64, tests/fixtures/wine_chat), each a process of its own in one Wine prefix, whose
// clipboard Wine's desktop process (explorer.exe) fetches over an X connection of its own.
// Every text arrives, exact, in pass order, and the user's clipboard text is back afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "e2e/chat_log.h"
#include "e2e/compositor_session.h"
#include "e2e/files.h"
#include "e2e/group_send_session.h"
#include "fixtures/irc_chat/x_desktop.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using lq::e2e::OnPath;

constexpr const char* kUserText = "用户的剪贴板";

// The environment of every Wine process of the test: its own prefix, no prompt to install
// .NET or a browser engine, UTF-8 command lines.
void SetWineEnvironment(const std::string& display, const fs::path& prefix) {
  ::setenv("DISPLAY", display.c_str(), 1);
  ::setenv("WINEPREFIX", prefix.c_str(), 1);
  ::setenv("WINEDEBUG", "-all", 1);
  ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
  ::setenv("LC_ALL", "C.UTF-8", 1);
}

// One window of the Windows chat, a Wine process of its own, with its log.
class WineChat {
 public:
  WineChat(const std::string& display, const fs::path& prefix, const fs::path& folder,
           const std::string& caption)
      : log_(folder / (caption + ".log")) {
    std::string windows_log = "Z:" + log_.string();
    for (char& c : windows_log)
      if (c == '/') c = '\\';
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setpgid(0, 0);
      SetWineEnvironment(display, prefix);
      const std::string out = log_.string() + ".out";
      if (std::freopen(out.c_str(), "w", stdout) == nullptr ||
          std::freopen(out.c_str(), "a", stderr) == nullptr)
        ::_exit(126);
      ::execlp("wine", "wine", LQ_WINE_CHAT, "--caption", caption.c_str(), "--log", windows_log.c_str(),
               nullptr);
      ::_exit(127);
    }
  }
  ~WineChat() { lq::testing::EndChild(pid_); }
  WineChat(const WineChat&) = delete;
  WineChat& operator=(const WineChat&) = delete;

  bool Ready() const { return !Lines("ready").empty() || lq::e2e::ReadFile(log_).rfind("ready", 0) == 0; }
  // The texts of the log's lines that begin with `what` ("ready", "sent").
  std::vector<std::string> Lines(const std::string& what) const { return lq::e2e::LogLines(log_, what); }
  std::string Output() const { return lq::e2e::ReadFile(log_.string() + ".out"); }

 private:
  fs::path log_;
  pid_t pid_ = -1;
};

// Ends the prefix's Wine server and with it every Wine process of the test.
void EndWine(const std::string& display, const fs::path& prefix) {
  pid_t pid = ::fork();
  if (pid == 0) {
    SetWineEnvironment(display, prefix);
    ::execlp("wineserver", "wineserver", "-k", nullptr);
    ::_exit(127);
  }
  if (pid > 0) ::waitpid(pid, nullptr, 0);
}

TEST(GroupSendWine, EveryTextReachesEachWineChatExact) {
  if (std::string(LQ_WINE_CHAT).empty())
    GTEST_SKIP()
        << "no x86_64-w64-mingw32-gcc: the Windows chat window was not built (scripts/setup.sh installs "
           "gcc-mingw-w64-x86-64-win32)";
  if (!OnPath("wine") || !OnPath("wineserver"))
    GTEST_SKIP() << "no wine (scripts/setup.sh installs wine and wine64)";
  lq::testing::DesktopSession session;
  ASSERT_TRUE(session.Ok()) << session.Failure();
  char pattern[] = "/tmp/lq_wine_e2e_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path folder = pattern;
  const fs::path prefix = folder / "prefix";
  {
    // The first Wine process makes the prefix; the second joins its Wine server.
    auto one = std::make_unique<WineChat>(session.Display(), prefix, folder, "群一");
    ASSERT_TRUE(lq::e2e::Eventually(600s, [&] { return one->Ready(); })) << one->Output();
    auto two = std::make_unique<WineChat>(session.Display(), prefix, folder, "群二");
    ASSERT_TRUE(lq::e2e::Eventually(600s, [&] { return two->Ready(); })) << two->Output();
    lq::testing::XDesktop desktop(session.Display());
    ASSERT_TRUE(desktop.WaitFor(
        60s, [&] { return desktop.WindowTitled("群一") != 0 && desktop.WindowTitled("群二") != 0; }));
    // Wine names the class after the program (older Wine: "Wine"); the instance is the program.
    EXPECT_EQ(desktop.WmClass(desktop.WindowTitled("群一")).first, "wine_chat.exe");

    lq::e2e::GroupSendProgram program("programs=wine_chat.exe\n");
    ASSERT_EQ(program.ReadyToSend(session.Display(), 2), "");
    const std::vector<std::string> texts = program.PassTexts();
    lq::testing::ClipboardOwner user(session.Display(), kUserText);
    ASSERT_TRUE(user.Owns());

    const auto began = std::chrono::steady_clock::now();
    program.StartSend();
    const std::string status = program.SendStatus();
    // The send's time for each text into each chat, for the record (no bound: a loaded
    // machine is slower).
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    std::cout << "send: " << took.count() << " ms, " << took.count() / (2 * static_cast<long>(texts.size()))
              << " ms per chat and text\n";
    // (Wine's own controls are not on the accessibility bus)
    EXPECT_EQ(status, "群发完成：2 个会话收到全部 5 段内容" + lq::e2e::SentUnproven({"群一", "群二"}))
        << program.Log();
    if (const char* pictures = std::getenv("LQ_E2E_PICTURES"))
      lq::testing::RunOnDisplay(
          session.Display(), {"import", "-window", "root", (fs::path(pictures) / "wine_chats.png").string()});
    const std::vector<std::string> pasted = lq::e2e::Pasted(texts);
    EXPECT_EQ(one->Lines("sent"), pasted);
    EXPECT_EQ(two->Lines("sent"), pasted);
    EXPECT_TRUE(lq::e2e::Eventually(60s, [&] {
      return lq::testing::ReadClipboard(session.Display(), 10s) == std::optional<std::string>(kUserText);
    }));
    one.reset();
    two.reset();
  }
  EndWine(session.Display(), prefix);
  std::error_code error;
  fs::remove_all(folder, error);
}

}  // namespace
