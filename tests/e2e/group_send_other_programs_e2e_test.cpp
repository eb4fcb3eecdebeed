// The real program's group-send window on a private X server with openbox, beside windows of
// Debian's own programs (xterm, xclock) that no chat program of lqycq.ini owns: 群发设置 lists
// their programs with a title each, a click adds one to lqycq.ini, and its window is a chat at
// once; the line without chats names the settings file by its full path. A picture of the window
// is kept for a look (LQ_E2E_PICTURES names the folder).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/compositor_session.h"
#include "e2e/files.h"
#include "e2e/group_send_session.h"
#include "fixtures/irc_chat/x_desktop.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A program of Debian's on the test's desktop, ended with the test.
class ForeignProgram {
 public:
  ForeignProgram(const std::string& display, std::vector<std::string> argv) {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setenv("DISPLAY", display.c_str(), 1);
      std::vector<char*> args;
      for (std::string& arg : argv) args.push_back(arg.data());
      args.push_back(nullptr);
      ::execvp(args[0], args.data());
      ::_exit(127);
    }
  }
  ~ForeignProgram() { lq::testing::EndChild(pid_); }
  ForeignProgram(const ForeignProgram&) = delete;
  ForeignProgram& operator=(const ForeignProgram&) = delete;

 private:
  pid_t pid_ = -1;
};

// A picture of 群发设置 as shown now, into the folder LQ_E2E_PICTURES names (when it does).
void KeepPicture(lq::e2e::GroupSendProgram& program, const std::string& name) {
  const char* pictures = std::getenv("LQ_E2E_PICTURES");
  if (pictures == nullptr) return;
  const fs::path file = fs::path(pictures) / name;
  std::error_code error;
  fs::remove(file, error);
  program.Command("grab GroupSendWindow " + file.string());
  EXPECT_TRUE(lq::e2e::Eventually(60s, [&] { return fs::exists(file); })) << file;
}

using lq::e2e::OnPath;

TEST(GroupSendOtherPrograms, TheOtherProgramsAreListedAndOneIsAddedWithAClick) {
  if (!OnPath("xterm") || !OnPath("xclock")) GTEST_SKIP() << "xterm and xclock are needed (scripts/setup.sh)";
  lq::testing::DesktopSession session;
  ASSERT_TRUE(session.Ok()) << session.Failure();
  lq::testing::XDesktop desktop(session.Display());
  ForeignProgram term(session.Display(), {"xterm", "-T", "plan-room", "-e", "cat"});
  ForeignProgram clock(session.Display(), {"xclock"});
  ASSERT_TRUE(desktop.WaitFor(60s, [&] {
    return !desktop.WindowsOfClass("XTerm").empty() && !desktop.WindowsOfClass("XClock").empty();
  }));

  lq::e2e::GroupSendProgram program("programs=Hexchat\n");
  ASSERT_TRUE(program.Ok());
  ASSERT_TRUE(program.Start(session.Display())) << program.Log();
  ASSERT_TRUE(program.OpenGroupSendWindow(0)) << program.Log();
  const fs::path ini = program.Program() / "lqycq.ini";
  // Each other program once, with one of its titles; the program's own windows are not offered.
  const lq::e2e::ProbeReport listed = program.WaitFor(60s, [](const lq::e2e::ProbeReport& r) {
    return r.Text("组合框_其他程序") == "XTerm|XClock" || r.Text("组合框_其他程序") == "XClock|XTerm";
  });
  ASSERT_TRUE(listed.Text("组合框_其他程序") == "XTerm|XClock" ||
              listed.Text("组合框_其他程序") == "XClock|XTerm")
      << listed.Text("组合框_其他程序");
  EXPECT_EQ(listed.Text("标签_会话状态"), "未找到聊天窗口：没有 Hexchat 的窗口（在 " +
                                              fs::canonical(ini).string() +
                                              " 的 [group_send] programs 中修改）");
  program.Command("select 组合框_其他程序 " +
                  std::string(listed.Text("组合框_其他程序").rfind("XTerm", 0) == 0 ? "0" : "1"));
  ASSERT_EQ(program
                .WaitFor(60s,
                         [](const lq::e2e::ProbeReport& r) {
                           return r.Text("组合框_其他程序_当前") == "XTerm（plan-room）";
                         })
                .Text("组合框_其他程序_当前"),
            "XTerm（plan-room）");
  KeepPicture(program, "group_send_other_programs.png");

  // One click: the file names the program, the xterm window is a chat, xterm is no longer offered.
  program.Command("click-exact 按钮_加入程序");
  const lq::e2e::ProbeReport added =
      program.WaitFor(60s, [](const lq::e2e::ProbeReport& r) { return r.chats == 1; });
  EXPECT_EQ(added.chats, 1) << added.Text("标签_会话状态");
  EXPECT_NE(lq::e2e::ReadFile(ini).find("programs=Hexchat, XTerm\n"), std::string::npos)
      << lq::e2e::ReadFile(ini);
  EXPECT_EQ(
      program
          .WaitFor(60s, [](const lq::e2e::ProbeReport& r) { return r.Text("组合框_其他程序") == "XClock"; })
          .Text("组合框_其他程序"),
      "XClock");
  EXPECT_EQ(added.Text("标签_会话状态"), "找到 1 个聊天窗口；已把 XTerm 加入 " + fs::canonical(ini).string() +
                                             " 的 [group_send] programs");
  KeepPicture(program, "group_send_added.png");
}

}  // namespace
