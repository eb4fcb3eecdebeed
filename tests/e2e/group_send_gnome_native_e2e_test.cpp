// The real program's group send to a native Wayland chat on GNOME: GNOME Shell started headless
// (in a D-Bus session of its own) with the program's extension from the build folder enabled,
// Konversation (Qt 5, natively on Wayland) joined to a channel of the suite's ngircd, and the
// program under Xwayland. The extension lists and activates the chat and presses each chord only
// while the chat has the focus and the user is quiet, checked inside the shell; the text is the
// program's X CLIPBOARD, which mutter hands to the chat, the paste proven by mutter's fetch of it
// after the key. A chat under Xwayland is in the same list and send: each gets every text once,
// the program's window is in front again and the user's clipboard is theirs again. Without the
// extension, the program natively on Wayland finds no chat and 群发设置 says how to turn it on;
// beside a chat under Xwayland it says so too, and the command it names turns the extension on;
// the chats under Xwayland are sent to all the same, once the user has left the shell's overview.
// Skipped, saying why, when GNOME Shell, Konversation or a helper is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/compositor_session.h"
#include "e2e/gnome_shell_session.h"
#include "e2e/group_send_session.h"
#include "e2e/qt_chat_window.h"
#include "fixtures/irc_chat/irc_chat.h"
#include "fixtures/irc_chat/x_desktop.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using lq::e2e::Eventually;
using lq::e2e::Front;
using lq::e2e::ListedWindow;
using lq::e2e::Listing;
using lq::e2e::OnPath;
using lq::e2e::SentTexts;
using lq::e2e::WindowOf;

constexpr const char* kUserText = "用户自己复制的文字";
constexpr const char* kAdvert = lq::e2e::kOneLineAdvert;
constexpr const char* kKonversation = lq::e2e::kKonversationAppId;

// The build folder's share folder, where its GNOME Shell extensions are made.
fs::path BuiltShare() { return fs::path(LQ_LQPLAN_PATH).parent_path().parent_path() / "share"; }

class GroupSendGnomeNative : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"gnome-shell", "Xwayland", "dbus-run-session", "dbus-daemon", "gsettings",
                                "gdbus", "dbus-send", "konversation", "ngircd", "python3"})
      if (!OnPath(program)) GTEST_SKIP() << "no " << program << " (scripts/setup.sh installs it)";
    ASSERT_TRUE(fs::is_regular_file(BuiltShare() /
                                    "gnome-shell/extensions/lqplan-legacy@lqplan.github.io/extension.js"));
    lq::e2e::EnterOwnDisplayNamespace();
    char pattern[] = "/tmp/lq_gnome_native_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    konversation_.reset();
    shell_.reset();
    environment_.reset();
    ::unsetenv("XAUTHORITY");
    std::error_code error;
    if (!folder_.empty()) fs::remove_all(folder_, error);
  }

  // The shell, its extensions taken from `share`; the test's own clients and every program it
  // starts are clients of its session. Skips the test where the shell cannot start here.
  void StartShell(const fs::path& share, bool with_extension = true) {
    shell_.emplace(share, with_extension);
    if (!shell_->Ok() && shell_->Ended())
      GTEST_SKIP() << "GNOME Shell cannot start on this machine:\n" << shell_->Log();
    ASSERT_TRUE(shell_->Ok()) << "GNOME Shell did not start:\n" << shell_->Log();
    environment_.emplace(
        std::vector<std::pair<std::string, std::string>>{{"WAYLAND_DISPLAY", shell_->Wayland()},
                                                         {"XDG_RUNTIME_DIR", shell_->RuntimeFolder()},
                                                         {"DBUS_SESSION_BUS_ADDRESS", shell_->Bus()},
                                                         {"XDG_SESSION_TYPE", "wayland"},
                                                         {"XDG_CURRENT_DESKTOP", "GNOME"}});
    ::setenv("XAUTHORITY", shell_->Cookie().c_str(), 1);
  }

  // ngircd with #alpha, the test's listener in it, and Konversation joined to it as `nick` on the
  // Qt platform and display `platform` names. The command that brings the channel's tab to the
  // front: Konversation joins the channel in a tab behind its server's, brought there through
  // Konversation's own action (go_to_tab_2) over KDE's D-Bus interface of its main window.
  std::string StartKonversation(const std::string& nick,
                                const std::vector<std::pair<std::string, std::string>>& platform) {
    server_.emplace(folder_, "lqtest");
    EXPECT_TRUE(server_->Ok()) << "ngircd did not start";
    listener_.emplace(folder_, server_->Port(), std::vector<std::string>{"#alpha"});
    EXPECT_TRUE(listener_->Ok()) << "the listener did not join";
    std::vector<std::pair<std::string, std::string>> environment = {{"HOME", shell_->RuntimeFolder()}};
    environment.insert(environment.end(), platform.begin(), platform.end());
    konversation_.emplace(
        lq::testing::StartChild({"konversation", "--server", "127.0.0.1", "--port",
                                 std::to_string(server_->Port()), "--channel", "#alpha", "--nick", nick},
                                (folder_ / "konversation.log").string(), environment));
    return "dbus-send --session --print-reply --dest=org.kde.konversation /konversation/MainWindow_1 "
           "org.kde.KMainWindow.activateAction string:go_to_tab_2 >>" +
           (folder_ / "dbus.log").string() + " 2>&1";
  }

  // Konversation natively on the shell's Wayland, as StartKonversation starts it, with the
  // channel's tab in front. The channel's window as the shell lists it.
  ListedWindow StartChannel() {
    const std::string press_tab =
        StartKonversation("lqnative", {{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ""}});
    EXPECT_TRUE(Eventually(
        180s, [&] { return WindowOf(shell_->Windows(), kKonversation, "Konversation").has_value(); }))
        << Listing(shell_->Windows()) << shell_->Log();
    std::optional<ListedWindow> channel;
    EXPECT_TRUE(Eventually(180s,
                           [&] {
                             channel = WindowOf(shell_->Windows(), kKonversation, "#alpha");
                             if (!channel) lq::e2e::CommandStatus(press_tab);
                             return channel.has_value();
                           }))
        << Listing(shell_->Windows()) << lq::e2e::ReadFile(folder_ / "konversation.log");
    return channel.value_or(ListedWindow{});
  }

  // Konversation under Xwayland (Qt's X11 platform), as StartKonversation starts it, with the
  // channel's tab in front. The channel's X window; 0 when it did not come.
  lq::testing::XWindowId StartXwaylandChannel(lq::testing::XDesktop& x) {
    const std::string press_tab =
        StartKonversation("lqxwayland", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", shell_->Display()}});
    lq::testing::XWindowId channel = 0;
    EXPECT_TRUE(Eventually(180s, [&] {
      for (lq::testing::XWindowId window : x.WindowsOfClass("konversation"))
        if (x.Title(window).find("#alpha") != std::string::npos) channel = window;
      if (channel == 0) lq::e2e::CommandStatus(press_tab);
      return channel != 0;
    })) << lq::e2e::ReadFile(folder_ / "konversation.log");
    return channel;
  }

  fs::path folder_;
  std::optional<lq::e2e::GnomeShellSession> shell_;
  std::optional<lq::e2e::OwnSessionEnvironment> environment_;
  std::optional<lq::testing::IrcServer> server_;
  std::optional<lq::testing::IrcListener> listener_;
  struct Child {
    pid_t pid;
    explicit Child(pid_t p) : pid(p) {}
    ~Child() { lq::testing::EndChild(pid); }
  };
  std::optional<Child> konversation_;
};

TEST_F(GroupSendGnomeNative, ANativeKonversationGetsEveryTextOnceThroughTheShellExtension) {
  lq::e2e::GroupSendProgram program(std::string("programs=LqChat, ") + kKonversation + "\n");
  ASSERT_TRUE(program.Ok());
  ASSERT_NO_FATAL_FAILURE(StartShell(BuiltShare()));
  if (IsSkipped()) return;
  const ListedWindow channel = StartChannel();
  ASSERT_FALSE(HasFailure());

  // Beside it a chat under Xwayland (the suite's own Qt chat window): both kinds in one list.
  lq::e2e::QtChat x_chat(shell_->Display(), folder_, "群一");
  ASSERT_TRUE(Eventually(120s, [&] { return !x_chat.Lines("ready").empty(); }));

  ASSERT_TRUE(program.Start(shell_->Display())) << program.Log();
  // Konversation asks before it pastes more than one line (a prompt the send never answers):
  // the favourites boxes stay empty, and the texts are the draw notice and the one-line advert.
  ASSERT_TRUE(program.SetUpAutomaticSend(kAdvert, 2)) << program.Log() << Listing(shell_->Windows());
  EXPECT_EQ(program.Report().Text("标签_会话状态"), "找到 2 个聊天窗口") << Listing(shell_->Windows());
  const std::vector<std::string> texts = program.PassTexts();
  std::vector<std::string> lines;
  for (const std::string& text : texts)
    for (const std::string& line : lq::e2e::MessageLines(text)) lines.push_back(line);
  ASSERT_FALSE(lines.empty());

  // The user copied a text, and has clicked a window of the program.
  lq::testing::ClipboardOwner user_clipboard(shell_->Display(), kUserText);
  ASSERT_TRUE(user_clipboard.Owns());
  const std::optional<ListedWindow> settings = WindowOf(shell_->Windows(), "lqplan", "群发设置");
  ASSERT_TRUE(settings.has_value()) << Listing(shell_->Windows());
  ASSERT_TRUE(shell_->Activate(settings->id));
  const std::string front = "x " + settings->title;
  ASSERT_TRUE(Eventually(60s, [&] { return Front(shell_->Windows()) == front; }))
      << Listing(shell_->Windows());

  const auto started = std::chrono::steady_clock::now();
  program.StartSend();
  const std::string status = program.SendStatus();
  const auto took =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
          .count();
  const std::vector<std::string> sent = SentTexts(texts);
  std::printf(
      "[ GNOME Shell, native Konversation and an X chat ] %lld ms, %lld ms per chat and text; status: %s\n",
      static_cast<long long>(took),
      static_cast<long long>(took / (2 * std::max<std::size_t>(1, sent.size()))), status.c_str());
  // Neither chat shows its input on an accessibility bus here: both are named as sent on the
  // proof of their clipboard fetch alone (in the order the list has them).
  const std::string whole = "群发完成：2 个会话收到全部 2 段内容（3 段内容为空，未发送）";
  EXPECT_TRUE(status == whole + lq::e2e::SentUnproven({"群一", channel.title}) ||
              status == whole + lq::e2e::SentUnproven({channel.title, "群一"}))
      << status << "\n"
      << program.Log();
  // The chat under Xwayland gets each text whole, once; the channel every line once.
  EXPECT_EQ(x_chat.Lines("sent"), sent);
  EXPECT_TRUE(Eventually(60s, [&] { return listener_->TextsIn("#alpha").size() >= lines.size(); }));
  EXPECT_EQ(listener_->TextsIn("#alpha"), lines);
  // The program's window in front again, and the user's clipboard theirs again.
  EXPECT_TRUE(Eventually(60s, [&] { return Front(shell_->Windows()) == front; }))
      << Listing(shell_->Windows());
  EXPECT_EQ(lq::testing::ReadClipboard(shell_->Display(), 10s), std::optional<std::string>(kUserText));
}

// The user typing through mutter's remote desktop interface (tests/e2e/remote_typist.js under gjs):
// a line at a time, each typed into whatever has the focus.
class Typist {
 public:
  Typist()
      : pipe_(::popen((std::string("exec gjs ") + LQ_REMOTE_TYPIST + " >/dev/null 2>&1").c_str(), "w")) {}
  ~Typist() {
    if (pipe_ != nullptr) ::pclose(pipe_);
  }
  Typist(const Typist&) = delete;
  Typist& operator=(const Typist&) = delete;
  bool Ok() const { return pipe_ != nullptr; }
  void Type(const std::string& line) {
    std::fputs((line + "\n").c_str(), pipe_);
    std::fflush(pipe_);
  }

 private:
  FILE* pipe_;
};

// The user at work in a native window of their own while the send runs: they go on typing lines
// there, and the send waits for their pause before it takes the focus. None of their keys reaches
// the chat, nothing of the send reaches their window, and once they pause the channel gets every
// line of the send, once.
TEST_F(GroupSendGnomeNative, TheUserTypingInTheirOwnNativeWindowKeepsItAndTheSendWaits) {
  if (!OnPath("gjs")) GTEST_SKIP() << "no gjs (GNOME Shell brings it)";
  lq::e2e::GroupSendProgram program(std::string("programs=") + kKonversation + "\n");
  ASSERT_TRUE(program.Ok());
  ASSERT_NO_FATAL_FAILURE(StartShell(BuiltShare()));
  if (IsSkipped()) return;
  StartChannel();
  ASSERT_FALSE(HasFailure());
  lq::e2e::QtChat user_window("", folder_, "用户的窗口", {{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ""}});
  std::optional<ListedWindow> mine;
  ASSERT_TRUE(Eventually(120s, [&] {
    for (const ListedWindow& window : shell_->Windows())
      if (window.title == "用户的窗口") mine = window;
    return mine.has_value() && !user_window.Lines("ready").empty();
  })) << Listing(shell_->Windows());

  ASSERT_TRUE(program.Start(shell_->Display())) << program.Log();
  ASSERT_TRUE(program.SetUpAutomaticSend(kAdvert, 1)) << program.Log() << Listing(shell_->Windows());
  std::vector<std::string> lines;
  for (const std::string& text : program.PassTexts())
    for (const std::string& line : lq::e2e::MessageLines(text)) lines.push_back(line);

  // The user clicks into their window and types a line there; then, as the send starts, goes on
  // typing line after line without a pause.
  // The program may still bring its own window to the front as it opens: the user clicks again
  // until theirs stays there.
  ASSERT_TRUE(Eventually(60s, [&] {
    if (Front(shell_->Windows()) == "native 用户的窗口") return true;
    shell_->Activate(mine->id);
    return false;
  })) << Listing(shell_->Windows());
  Typist typist;
  ASSERT_TRUE(typist.Ok());
  typist.Type("hello");
  ASSERT_TRUE(Eventually(60s, [&] { return user_window.Lines("sent") == std::vector<std::string>{"hello"}; }))
      << lq::e2e::ReadFile(folder_ / "用户的窗口.log");
  const std::vector<std::string> typed = {"hello", "one", "two", "three", "four", "five", "six"};
  const auto started = std::chrono::steady_clock::now();
  program.StartSend();
  typist.Type("one\ntwo\nthree\nfour\nfive\nsix");
  EXPECT_TRUE(Eventually(60s, [&] { return user_window.Lines("sent").size() >= typed.size(); }))
      << Listing(shell_->Windows());
  const std::string status = program.SendStatus();
  std::printf("[ GNOME Shell, the user typing in their own window ] %lld ms; status: %s\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - started)
                                         .count()),
              status.c_str());

  // Every key of the user's in their own window, nothing of the send there, and the channel the
  // send's lines alone, each once.
  EXPECT_EQ(user_window.Lines("sent"), typed);
  EXPECT_TRUE(user_window.Lines("fetched").empty());
  EXPECT_TRUE(Eventually(60s, [&] { return listener_->TextsIn("#alpha").size() >= lines.size(); })) << status;
  EXPECT_EQ(listener_->TextsIn("#alpha"), lines) << status;
}

// The shell without the program's extension (its share folder not on the shell's path): the
// program natively on Wayland, without X, finds no chat, 群发设置 says what to do, and a send
// sends nothing.
TEST_F(GroupSendGnomeNative, WithoutTheExtensionNothingIsSentAndTheLineSaysHowToTurnItOn) {
  lq::e2e::GroupSendProgram program(std::string("programs=") + kKonversation + "\n");
  ASSERT_TRUE(program.Ok());
  ASSERT_NO_FATAL_FAILURE(StartShell(folder_ / "share", false));
  if (IsSkipped()) return;
  ASSERT_FALSE(shell_->Answers());

  ASSERT_TRUE(program.Start("", {{"QT_QPA_PLATFORM", "wayland"}})) << program.Log() << shell_->Log();
  ASSERT_TRUE(program.SetUpAutomaticSend(kAdvert, 0)) << program.Log();
  const std::string line = program.Report().Text("标签_会话状态");
  std::printf("[ GNOME Shell without the extension ] 群发设置: %s\n", line.c_str());
  EXPECT_EQ(line,
            "未找到聊天窗口：GNOME Shell 未启用本程序的扩展，原生 Wayland 窗口无法列出与按键；请运行 "
            "gnome-extensions enable lqplan-legacy@lqplan.github.io（GNOME 45 起为 lqplan@lqplan.github.io）"
            "后重新打开本程序，刚安装本程序时先注销再登录")
      << program.Log();
  program.StartSend();
  const lq::e2e::ProbeReport report =
      program.WaitFor(120s, [](const lq::e2e::ProbeReport& r) { return !r.status_tip.empty(); });
  EXPECT_EQ(report.status_tip, "群发：群发名单中没有会话，未发送") << program.Log();
}

// Xwayland runs and the program's extension is installed but off: Konversation under Xwayland is
// listed, and 群发设置 says beside it that the native windows are out of reach and
// the command that turns the extension on. The user runs that very command, opens the program
// again, and the line no longer says it.
TEST_F(GroupSendGnomeNative, BesideXwaylandChatsTheLineNamesTheCommandThatTurnsTheExtensionOn) {
  if (!OnPath("gnome-extensions")) GTEST_SKIP() << "no gnome-extensions (GNOME Shell brings it)";
  ASSERT_NO_FATAL_FAILURE(StartShell(BuiltShare(), false));
  if (IsSkipped()) return;
  ASSERT_FALSE(shell_->Answers());
  lq::testing::XDesktop x(shell_->Display());
  ASSERT_NE(StartXwaylandChannel(x), 0u);

  const std::string command = "gnome-extensions enable lqplan-legacy@lqplan.github.io";
  std::string enable;
  {
    lq::e2e::GroupSendProgram program("programs=konversation\n");
    ASSERT_TRUE(program.Ok());
    ASSERT_TRUE(program.Start(shell_->Display())) << program.Log() << shell_->Log();
    ASSERT_TRUE(program.OpenGroupSendWindow(1)) << program.Log();
    const std::string line = program.Report().Text("标签_会话状态");
    std::printf("[ GNOME Shell with Xwayland, the extension off ] 群发设置: %s\n", line.c_str());
    EXPECT_EQ(line,
              "找到 1 个聊天窗口（只能送达在 XWayland 下运行的聊天程序：GNOME Shell "
              "未启用本程序的扩展，原生 Wayland 窗口无法列出与按键；请运行 " +
                  command +
                  "（GNOME 45 起为 lqplan@lqplan.github.io）后重新打开本程序，刚安装本程序时先注销再登录）")
        << program.Log();
    // The command as the line names it, for the user to run.
    const std::size_t at = line.find("gnome-extensions enable ");
    ASSERT_NE(at, std::string::npos) << line;
    enable = line.substr(at, line.find("（", at) - at);
  }

  // The user runs the command, and the shell turns the extension on.
  EXPECT_EQ(enable, command);
  const std::string ran = shell_->RunInSession(enable);
  std::printf("[ GNOME Shell with Xwayland ] %s: %s\n", enable.c_str(), ran.c_str());
  ASSERT_NE(ran.find("status 0"), std::string::npos) << ran;
  ASSERT_TRUE(Eventually(120s, [&] { return shell_->Answers(); }))
      << shell_->RunInSession("gnome-extensions info " + std::string("lqplan-legacy@lqplan.github.io"))
      << shell_->Log();
  lq::e2e::GroupSendProgram again("programs=konversation\n");
  ASSERT_TRUE(again.Ok());
  ASSERT_TRUE(again.Start(shell_->Display())) << again.Log();
  ASSERT_TRUE(again.OpenGroupSendWindow(1)) << again.Log();
  EXPECT_EQ(again.Report().Text("标签_会话状态"), "找到 1 个聊天窗口") << again.Log();
}

// The extension off: the chats under Xwayland are reached as on any X desktop, mutter making
// each active at the program's request, but only while no overview is up: the session starts
// in the shell's overview, and as long as it shows mutter makes no window active for any X
// client. A send that comes then (an automatic one, while the user is in the overview) sends
// nothing and says why for each chat, and that leaving the overview lets it through. Once the
// user has left the overview and clicked the program's window, one send gives Konversation and
// the suite's Qt chat, both under Xwayland, every text once; the program's window is in front
// again at the end and the user's clipboard theirs again.
TEST_F(GroupSendGnomeNative, WithoutTheExtensionXwaylandChatsGetEveryTextOnceOnceTheOverviewIsLeft) {
  lq::e2e::GroupSendProgram program("programs=LqChat, konversation\n");
  ASSERT_TRUE(program.Ok());
  ASSERT_NO_FATAL_FAILURE(StartShell(BuiltShare(), false));
  if (IsSkipped()) return;
  ASSERT_FALSE(shell_->Answers());
  lq::testing::XDesktop x(shell_->Display());
  const lq::testing::XWindowId channel = StartXwaylandChannel(x);
  ASSERT_NE(channel, 0u);
  lq::e2e::QtChat x_chat(shell_->Display(), folder_, "群一");
  ASSERT_TRUE(Eventually(120s, [&] { return !x_chat.Lines("ready").empty(); }));

  ASSERT_TRUE(program.Start(shell_->Display())) << program.Log();
  // Konversation asks before it pastes more than one line: the advert on one line, the
  // favourites boxes empty, as in the send beside the native Konversation.
  ASSERT_TRUE(program.SetUpAutomaticSend(kAdvert, 2)) << program.Log();
  const std::vector<std::string> texts = program.PassTexts();
  const std::vector<std::string> sent = SentTexts(texts);
  std::vector<std::string> lines;
  for (const std::string& text : texts)
    for (const std::string& line : lq::e2e::MessageLines(text)) lines.push_back(line);
  ASSERT_FALSE(lines.empty());
  const auto settings = [&]() -> lq::testing::XWindowId {
    for (lq::testing::XWindowId window : x.WindowsOfClass("lqplan"))
      if (x.Title(window).find("群发设置") != std::string::npos) return window;
    return 0;
  };
  ASSERT_NE(settings(), 0u);
  lq::testing::ClipboardOwner user_clipboard(shell_->Display(), kUserText);
  ASSERT_TRUE(user_clipboard.Owns());

  // The overview the session started in is up: no chat is made active and nothing is sent,
  // the line saying why.
  ASSERT_EQ(shell_->OverviewActive(), std::optional<bool>(true)) << shell_->Log();
  const auto [refused, refused_took] = program.TimedSend();
  std::printf("[ GNOME Shell, the extension off, in the overview ] %lld ms; status: %s\n", refused_took,
              refused.c_str());
  EXPECT_EQ(
      refused,
      "群发完成：0 个会话收到全部 2 段内容（3 段内容为空，未发送）；2 个会话有跳过，共跳过 4 次（GNOME Shell "
      "的概览打开着，其间不激活任何窗口 4 次）；请离开概览后再发送")
      << program.Log();
  EXPECT_EQ(shell_->OverviewActive(), std::optional<bool>(true));

  // The user leaves the overview and clicks the program's window.
  ASSERT_TRUE(Eventually(60s, [&] { return shell_->LeaveOverview(); })) << shell_->Log();
  ASSERT_TRUE(Eventually(60s, [&] {
    if (x.ActiveWindow() == settings()) return true;
    x.Activate(settings());
    return false;
  })) << shell_->Log();

  const auto [status, took] = program.TimedSend(refused);
  std::printf(
      "[ GNOME Shell, the extension off, Konversation and an X chat under Xwayland ] %lld ms, %lld ms "
      "per chat and text; status: %s\n",
      took, took / static_cast<long long>(2 * std::max<std::size_t>(1, sent.size())), status.c_str());
  // Neither chat shows its input on an accessibility bus here: both are named as sent on the
  // proof of their clipboard fetch alone.
  const std::string whole = "群发完成：2 个会话收到全部 2 段内容（3 段内容为空，未发送）";
  const std::string konversation = x.Title(channel);
  EXPECT_TRUE(status == whole + lq::e2e::SentUnproven({"群一", konversation}) ||
              status == whole + lq::e2e::SentUnproven({konversation, "群一"}))
      << status << "\n"
      << program.Log();
  // The Qt chat gets each text whole, once; the channel every line once, nothing of the
  // refused send among them.
  EXPECT_EQ(x_chat.Lines("sent"), sent);
  EXPECT_TRUE(Eventually(60s, [&] { return listener_->TextsIn("#alpha").size() >= lines.size(); }));
  EXPECT_EQ(listener_->TextsIn("#alpha"), lines);
  EXPECT_TRUE(Eventually(60s, [&] { return x.ActiveWindow() == settings(); })) << shell_->Log();
  EXPECT_EQ(lq::testing::ReadClipboard(shell_->Display(), 10s), std::optional<std::string>(kUserText));
}

}  // namespace
