// The real program's group send to a native Wayland chat on KWin: KWin started headless
// (`kwin_wayland --virtual --xwayland`, in a D-Bus session of its own), Konversation (Qt 5,
// natively on Wayland) joined to a channel of the suite's ngircd, and the program under
// Xwayland. KWin's scripting lists and activates the chat and says which window is in front
// before every key, the keys come through KWin's fake input, which KWin grants the program
// through its desktop entry (installed where the test's KWin looks for entries), and the text
// comes from the program's data-control offer; a chat under Xwayland is in the same list and
// send: each gets every text once, the program's window is in front again and the user's
// Wayland clipboard is theirs again. Without the entry KWin grants no fake input: the program
// natively on Wayland (no Xwayland to fall back on) finds no chat, 群发设置 says what is
// missing, and a send sends nothing. Skipped, saying why, when KWin, Konversation or a helper
// is missing or KWin cannot start here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/compositor_session.h"
#include "e2e/group_send_session.h"
#include "e2e/kwin_program_session.h"
#include "e2e/kwin_session.h"
#include "e2e/qt_chat_window.h"
#include "fixtures/irc_chat/irc_chat.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using lq::e2e::Eventually;
using lq::e2e::KwinListed;
using lq::e2e::Listing;
using lq::e2e::OnPath;
using lq::e2e::SentTexts;
using lq::e2e::WindowOf;

constexpr const char* kUserText = "用户在原生程序中复制的文字";
constexpr const char* kAdvert = lq::e2e::kOneLineAdvert;
constexpr const char* kKonversation = lq::e2e::kKonversationAppId;
// 群发设置's line for a copy of the program (the tests' copies are portable ones) that KWin
// grants no fake input, natively on Wayland: what it lacks, and the button that writes it.
constexpr const char* kNoFakeInputLine =
    "未找到聊天窗口：KWin 不准本程序按键（org_kde_kwin_fake_input）：KWin 只准桌面文件写明此接口的程序按键，"
    "直接运行的便携副本没有这样的桌面文件；请点“为本程序写入桌面文件”，再关闭本程序后重新打开，"
    "或让聊天程序在 XWayland 下运行";

// ngircd with #alpha, the test's listener in it, and Konversation joined to it, the channel's
// title as KWin lists it; Konversation ends first as the channel goes.
struct NativeChannel {
  std::optional<lq::testing::IrcServer> server;
  std::optional<lq::testing::IrcListener> listener;
  std::optional<pid_t> konversation;
  std::string title;
  ~NativeChannel() {
    if (konversation) lq::testing::EndChild(*konversation);
  }
};

class GroupSendKwinNative : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"kwin_wayland", "Xwayland", "dbus-run-session", "dbus-send", "konversation",
                                "ngircd", "wl-copy", "wl-paste", "python3"})
      if (!OnPath(program)) GTEST_SKIP() << "no " << program << " (scripts/setup.sh installs it)";
    own_namespace_ = lq::e2e::EnterOwnDisplayNamespace();
    char pattern[] = "/tmp/lq_kwin_native_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    lq::e2e::LeaveKwinSession();
    std::error_code error;
    if (!folder_.empty()) fs::remove_all(folder_, error);
  }
  // KWin, with the test's own folder of desktop entries before the system's; the test's own
  // clients and every program it starts are clients of its session.
  lq::e2e::KwinSession& StartKwin() { return lq::e2e::StartKwinSession(kwin_, folder_ / "share"); }
  // KWin, with the program's desktop entry (`with_fake_input`: naming the interface that grants
  // keys) in place before KWin reads its entries. Skips the test where KWin cannot start here.
  void StartKwinWithEntry(const lq::e2e::GroupSendProgram& program, bool with_fake_input) {
    ASSERT_TRUE(program.Ok());
    lq::e2e::WriteProgramEntry(folder_ / "share", program.Program() / "lqplan", with_fake_input);
    lq::e2e::KwinSession& kwin = StartKwin();
    if (!kwin.Ok() && kwin.Ended()) GTEST_SKIP() << "KWin cannot start on this machine:\n" << kwin.Log();
    ASSERT_TRUE(kwin.Ok()) << "KWin did not start:\n" << kwin.Log();
  }

  // Konversation joined to #alpha with the channel's tab in front, as `nick`: natively on KWin's
  // Wayland in KWin's D-Bus session, or (`x11`) under Xwayland in a D-Bus session of its own (a
  // second Konversation on KWin's bus would hand its start to the first). Its id.
  pid_t StartKonversation(lq::e2e::KwinSession& kwin_session, int port, bool x11 = false,
                          const std::string& nick = "lqnative") {
    lq::e2e::KwinSession* kwin = &kwin_session;
    const std::string name = x11 ? "konversation-x11" : "konversation";
    const fs::path bus_file = folder_ / (name + ".bus");
    const std::vector<std::string> konversation = {
        "konversation", "--server", "127.0.0.1", "--port", std::to_string(port),
        "--channel",    "#alpha",   "--nick",    nick};
    std::vector<std::string> argv = konversation;
    std::vector<std::pair<std::string, std::string>> environment = {
        {"QT_QPA_PLATFORM", "wayland"}, {"HOME", kwin->RuntimeFolder()}, {"DISPLAY", ""}};
    if (x11) {
      std::string command = "echo \"$DBUS_SESSION_BUS_ADDRESS\" >" + bus_file.string() + "; exec";
      for (const std::string& arg : konversation) command += " '" + arg + "'";
      argv = {"dbus-run-session", "--", "sh", "-c", command};
      fs::create_directories(folder_ / "x11-home");
      environment = {{"QT_QPA_PLATFORM", "xcb"},
                     {"HOME", (folder_ / "x11-home").string()},
                     {"DISPLAY", kwin->Display()},
                     {"WAYLAND_DISPLAY", ""}};
    }
    const std::string app = x11 ? "konversation" : kKonversation;
    const pid_t pid = lq::testing::StartChild(argv, (folder_ / (name + ".log")).string(), environment);
    EXPECT_GT(pid, 0);
    [&] {
      ASSERT_TRUE(
          Eventually(180s, [&] { return WindowOf(kwin->Windows(), app, "Konversation").has_value(); }))
          << Listing(kwin->Windows()) << kwin->Log();
      // Konversation joins the channel in a tab behind its server's: brought to the front through
      // Konversation's own action (go_to_tab_2) over KDE's D-Bus interface of its main window,
      // once the channel's tab is there.
      std::string bus = x11 ? lq::e2e::ReadFile(bus_file) : "";
      bus = x11 ? "DBUS_SESSION_BUS_ADDRESS='" + bus.substr(0, bus.find('\n')) + "' " : "";
      const std::string press_tab = bus +
                                    "dbus-send --session --print-reply --dest=org.kde.konversation "
                                    "/konversation/MainWindow_1 org.kde.KMainWindow.activateAction "
                                    "string:go_to_tab_2 >>" +
                                    (folder_ / "dbus.log").string() + " 2>&1";
      ASSERT_TRUE(Eventually(180s,
                             [&] {
                               if (WindowOf(kwin->Windows(), app, "#alpha").has_value()) return true;
                               lq::e2e::CommandStatus(press_tab);
                               return false;
                             }))
          << Listing(kwin->Windows()) << lq::e2e::ReadFile(folder_ / (name + ".log"))
          << lq::e2e::ReadFile(folder_ / "dbus.log");
    }();
    return pid;
  }
  // KWin as StartKwinWithEntry starts it, with the key, and the channel with Konversation in it.
  void StartKwinWithChannel(const lq::e2e::GroupSendProgram& program, NativeChannel& channel) {
    ASSERT_NO_FATAL_FAILURE(StartKwinWithEntry(program, true));
    if (IsSkipped()) return;
    StartChannel(channel);
  }
  // The channel with Konversation natively on the running KWin in it.
  void StartChannel(NativeChannel& channel) {
    lq::e2e::KwinSession& kwin = *kwin_;
    channel.server.emplace(folder_, "lqtest");
    ASSERT_TRUE(channel.server->Ok()) << "ngircd did not start";
    channel.listener.emplace(folder_, channel.server->Port(), std::vector<std::string>{"#alpha"});
    ASSERT_TRUE(channel.listener->Ok()) << "the listener did not join";
    channel.konversation = StartKonversation(kwin, channel.server->Port());
    if (HasFatalFailure()) return;
    channel.title = WindowOf(kwin.Windows(), kKonversation, "#alpha")->title;
  }

  bool own_namespace_ = false;
  fs::path folder_;
  std::optional<lq::e2e::KwinSession> kwin_;
};

TEST_F(GroupSendKwinNative, ANativeKonversationGetsEveryTextOnceThroughKwinsOwnMeans) {
  // The program's folder first: its entry is in place before KWin reads its entries.
  lq::e2e::GroupSendProgram program(std::string("programs=LqChat, ") + kKonversation + "\n");
  NativeChannel channel;
  ASSERT_NO_FATAL_FAILURE(StartKwinWithChannel(program, channel));
  if (IsSkipped()) return;

  // Beside it a chat under Xwayland (the suite's own Qt chat window): both kinds in one list.
  lq::e2e::QtChat x_chat(kwin_->Display(), folder_, "群一");
  ASSERT_TRUE(Eventually(120s, [&] { return !x_chat.Lines("ready").empty(); }));

  ASSERT_TRUE(program.Start(kwin_->Display())) << program.Log();
  // Konversation asks before it pastes more than one line (a prompt the send never answers):
  // the favourites boxes stay empty, and the texts are the draw notice and the one-line advert.
  ASSERT_TRUE(program.SetUpAutomaticSend(kAdvert, 2)) << program.Log();
  EXPECT_EQ(program.Report().Text("标签_会话状态"), "找到 2 个聊天窗口") << Listing(kwin_->Windows());
  const std::vector<std::string> texts = program.PassTexts();
  std::vector<std::string> lines;
  for (const std::string& text : texts)
    for (const std::string& line : lq::e2e::MessageLines(text)) lines.push_back(line);
  ASSERT_FALSE(lines.empty());

  // The user copied a text in a native program, and has a window of the program in front.
  ASSERT_EQ(lq::e2e::CommandStatus(kwin_->WaylandClient(std::string("wl-copy '") + kUserText + "'")), 0);
  ASSERT_TRUE(Eventually(60s, [&] { return kwin_->WaylandClipboard() == kUserText; }));
  const std::string front = lq::e2e::Front(kwin_->Windows());
  ASSERT_EQ(front.rfind("x ", 0), 0u) << Listing(kwin_->Windows());

  const auto started = std::chrono::steady_clock::now();
  program.StartSend();
  const std::string status = program.SendStatus();
  const auto took =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
          .count();
  std::printf("[ KWin, native Konversation ] %lld ms; status: %s\n", static_cast<long long>(took),
              status.c_str());
  // Neither chat shows its input on an accessibility bus here: both are named as sent on the
  // proof of their clipboard fetch alone (in the order KWin lists them).
  const std::string whole = "群发完成：2 个会话收到全部 2 段内容（3 段内容为空，未发送）";
  EXPECT_TRUE(status == whole + lq::e2e::SentUnproven({"群一", channel.title}) ||
              status == whole + lq::e2e::SentUnproven({channel.title, "群一"}))
      << status << "\n"
      << program.Log();
  // The chat under Xwayland gets each text whole, once; the channel every line once.
  EXPECT_EQ(x_chat.Lines("sent"), SentTexts(texts));
  EXPECT_TRUE(Eventually(60s, [&] { return channel.listener->TextsIn("#alpha").size() >= lines.size(); }));
  EXPECT_EQ(channel.listener->TextsIn("#alpha"), lines);
  // The program's window in front again, and the user's clipboard theirs again.
  EXPECT_TRUE(Eventually(60s, [&] { return lq::e2e::Front(kwin_->Windows()) == front; }))
      << Listing(kwin_->Windows());
  EXPECT_TRUE(Eventually(60s, [&] { return kwin_->WaylandClipboard() == kUserText; }))
      << kwin_->WaylandClipboard();
}

// Konversation natively on KWin and a second Konversation under Xwayland in the same KWin, each
// joined to the channel: a send to the native one alone and one to the X one alone, each of the
// same texts. Every text reaches the channel once from each. The time per text of each is printed
// beside the other's (how the two compare on a quiet machine is the group-send benchmarks' to say:
// a loaded machine moves its load between the two sends).
TEST_F(GroupSendKwinNative, ANativeChatAndTheSameProgramUnderXwaylandEachGetEveryTextOnce) {
  lq::e2e::GroupSendProgram native_program(std::string("programs=") + kKonversation + "\n");
  NativeChannel channel;
  ASSERT_NO_FATAL_FAILURE(StartKwinWithChannel(native_program, channel));
  if (IsSkipped()) return;
  struct Ended {
    pid_t pid;
    ~Ended() { lq::testing::EndChild(pid); }
  } x_konversation{StartKonversation(*kwin_, channel.server->Port(), true, "lqx11")};
  if (HasFatalFailure()) return;
  // The session's accessibility bus runs from the start, as a desktop session has it: neither
  // send waits for its launch.
  ASSERT_EQ(lq::e2e::CommandStatus("dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus "
                                   "org.a11y.Bus.GetAddress >/dev/null 2>&1"),
            0);

  // One send of the texts to the one chat `program` finds; the time it took per text sent.
  const auto timed_send = [&](lq::e2e::GroupSendProgram& program, const std::string& nick) -> double {
    if (!program.Start(kwin_->Display()) || !program.SetUpAutomaticSend(kAdvert, 1)) {
      ADD_FAILURE() << program.Log();
      return 0;
    }
    const std::vector<std::string> texts = program.PassTexts();
    std::vector<std::string> lines;
    for (const std::string& text : texts)
      for (const std::string& line : lq::e2e::MessageLines(text)) lines.push_back(line);
    const auto started = std::chrono::steady_clock::now();
    program.StartSend();
    const std::string status = program.SendStatus();
    const double took =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(status.rfind("群发完成：1 个会话收到全部 2 段内容", 0), 0u) << status << "\n" << program.Log();
    const auto from_nick = [&] {
      std::vector<std::string> said;
      for (const lq::testing::ChannelMessage& m : channel.listener->Messages())
        if (m.channel == "#alpha" && m.sender == nick) said.push_back(m.text);
      return said;
    };
    EXPECT_TRUE(Eventually(60s, [&] { return from_nick().size() >= lines.size(); }));
    EXPECT_EQ(from_nick(), lines);
    return took / static_cast<double>(std::max<std::size_t>(SentTexts(texts).size(), 1));
  };
  const double native = timed_send(native_program, "lqnative");
  lq::e2e::GroupSendProgram x_program("programs=konversation\n");
  ASSERT_TRUE(x_program.Ok());
  const double x11 = timed_send(x_program, "lqx11");
  std::printf(
      "[ KWin, per chat and text ] native Konversation %.0f ms, Konversation under Xwayland %.0f ms\n",
      native, x11);
}

// The user's own window keeps the front whenever Konversation comes to it (a KWin script of the
// test's makes it active again at once, as a user clicking back would): no key and no paste
// goes into that window, Konversation's channel gets nothing, the line names the chat skipped
// and why, and the chat under Xwayland still gets every text.
TEST_F(GroupSendKwinNative, NothingGoesElsewhereWhileKwinKeepsAnotherWindowInFront) {
  lq::e2e::GroupSendProgram program(std::string("programs=LqChat, ") + kKonversation + "\n");
  NativeChannel channel;
  ASSERT_NO_FATAL_FAILURE(StartKwinWithChannel(program, channel));
  if (IsSkipped()) return;
  lq::e2e::QtChat x_chat(kwin_->Display(), folder_, "群一");
  lq::e2e::QtChat user_window(kwin_->Display(), folder_, "用户的窗口", {}, {"--class", "LqUser"});
  ASSERT_TRUE(Eventually(
      120s, [&] { return !x_chat.Lines("ready").empty() && !user_window.Lines("ready").empty(); }));
  ASSERT_TRUE(kwin_->RunScript("lq_user_keeps_front",
                               "workspace.clientActivated.connect(function (w) {\n"
                               "  if (!w || w.desktopFileName !== \"org.kde.konversation\") return;\n"
                               "  var all = workspace.clientList();\n"
                               "  for (var i = 0; i < all.length; ++i)\n"
                               "    if (all[i].caption === \"用户的窗口\") workspace.activeClient = all[i];\n"
                               "});\n"));

  ASSERT_TRUE(program.Start(kwin_->Display())) << program.Log();
  ASSERT_TRUE(program.SetUpAutomaticSend(kAdvert, 2)) << program.Log();
  EXPECT_EQ(program.Report().Text("标签_会话状态"), "找到 2 个聊天窗口") << Listing(kwin_->Windows());
  const std::vector<std::string> texts = program.PassTexts();
  program.StartSend();
  const std::string status = program.SendStatus();
  std::printf("[ KWin, the user's window kept in front ] status: %s\n", status.c_str());
  EXPECT_EQ(status,
            "群发完成：1 个会话收到全部 2 段内容（3 段内容为空，未发送）；1 个会话有跳过，共跳过 2 "
            "次（窗口未能激活 2 次）" +
                lq::e2e::SentUnproven({"群一"}))
      << program.Log();
  // 群发设置's details name the chat skipped, and why.
  EXPECT_TRUE(Eventually(60s, [&] {
    return program.Report().Text("编辑框_上次群发") ==
           "上次" + status + "\n跳过 “" + channel.title + "”：窗口未能激活";
  })) << program.Report().Text("编辑框_上次群发");
  EXPECT_EQ(x_chat.Lines("sent"), SentTexts(texts));
  // Nothing reached the user's window, neither a paste nor a key.
  EXPECT_TRUE(user_window.Lines("fetched").empty());
  EXPECT_TRUE(user_window.Lines("sent").empty());
  EXPECT_TRUE(channel.listener->TextsIn("#alpha").empty());
}

// A copy unpacked from no package, with no entry of its own anywhere KWin looks: KWin grants it
// no keys, and 群发设置 says what it lacks and offers the button that writes its entry. The click
// writes the packaged entry, naming this copy, into the user's folder of entries (which does not
// exist yet), and says the program must start anew; once restarted the program reaches the
// native Konversation and the channel gets every line exactly once.
TEST_F(GroupSendKwinNative, APortableCopyWritesItsOwnEntryAndOnceRestartedReachesTheNativeChat) {
  lq::e2e::GroupSendProgram program(std::string("programs=") + kKonversation + "\n");
  ASSERT_TRUE(program.Ok());
  const fs::path data_home = folder_ / "user-data";
  const fs::path entry = data_home / "applications" / "io.github.lqplan.lqplan.desktop";
  lq::e2e::KwinSession& kwin =
      lq::e2e::StartKwinSession(kwin_, folder_ / "share", {"XDG_DATA_HOME=" + data_home.string()});
  if (!kwin.Ok() && kwin.Ended()) GTEST_SKIP() << "KWin cannot start on this machine:\n" << kwin.Log();
  ASSERT_TRUE(kwin.Ok()) << "KWin did not start:\n" << kwin.Log();
  NativeChannel channel;
  ASSERT_NO_FATAL_FAILURE(StartChannel(channel));
  // Natively on Wayland, where no Xwayland window can stand in.
  const std::vector<std::pair<std::string, std::string>> environment = {
      {"QT_QPA_PLATFORM", "wayland"},
      {"XDG_DATA_HOME", data_home.string()},
      {"LQ_E2E_PLACES", "按钮_写入桌面文件"}};

  ASSERT_TRUE(program.Start("", environment)) << program.Log() << kwin.Log();
  ASSERT_TRUE(program.OpenGroupSendWindow(0)) << program.Log();
  EXPECT_EQ(program.Report().Text("标签_会话状态"), kNoFakeInputLine) << program.Log();
  ASSERT_TRUE(
      program
          .WaitFor(60s,
                   [](const lq::e2e::ProbeReport& r) { return r.places.count("按钮_写入桌面文件") != 0; })
          .places.count("按钮_写入桌面文件") != 0)
      << "the button to write the entry does not show";
  ASSERT_FALSE(fs::exists(data_home));

  program.Command("click-exact 按钮_写入桌面文件");
  const std::string written =
      "已写入桌面文件 " + entry.string() + "：KWin 在本程序启动时读取它，请关闭本程序后重新打开";
  EXPECT_EQ(
      program.WaitFor(60s, [&](const lq::e2e::ProbeReport& r) { return r.Text("标签_会话状态") == written; })
          .Text("标签_会话状态"),
      written);
  const std::string text = lq::e2e::ReadFile(entry);
  EXPECT_NE(text.find("\nExec=" + (program.Program() / "lqplan").string() + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n"), std::string::npos) << text;
  EXPECT_EQ(fs::status(entry).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);

  // The user closes the program and opens it again.
  ASSERT_EQ(program.CloseAnsweringYes().second.exit_code, 0) << program.Log();
  fs::remove(program.Program() / "report");
  ASSERT_TRUE(program.Start("", environment)) << program.Log() << kwin.Log();
  ASSERT_TRUE(program.SetUpAutomaticSend(kAdvert, 1))
      << program.Log() << program.Report().Text("标签_会话状态");
  EXPECT_EQ(program.Report().Text("标签_会话状态"), "找到 1 个聊天窗口");
  EXPECT_EQ(program.Report().places.count("按钮_写入桌面文件"), 0u);
  const std::vector<std::string> texts = program.PassTexts();
  std::vector<std::string> lines;
  for (const std::string& t : texts)
    for (const std::string& line : lq::e2e::MessageLines(t)) lines.push_back(line);
  ASSERT_FALSE(lines.empty());
  const auto [status, took] = program.TimedSend();
  std::printf("[ KWin, portable copy with its own entry ] %lld ms; status: %s\n", took, status.c_str());
  EXPECT_EQ(status.rfind("群发完成：1 个会话收到全部 2 段内容", 0), 0u) << status << "\n" << program.Log();
  EXPECT_TRUE(Eventually(60s, [&] { return channel.listener->TextsIn("#alpha").size() >= lines.size(); }));
  EXPECT_EQ(channel.listener->TextsIn("#alpha"), lines);
}

// An entry without the interface key: KWin grants no fake input. The program natively on
// Wayland, where no Xwayland window can be reached either, finds no chat, 群发设置 says what is
// missing and what the user can do, and a send sends nothing.
TEST_F(GroupSendKwinNative, WithoutTheDesktopEntrysKeyNothingIsSentAndTheLineSaysWhy) {
  lq::e2e::GroupSendProgram program(std::string("programs=") + kKonversation + "\n");
  ASSERT_NO_FATAL_FAILURE(StartKwinWithEntry(program, false));
  if (IsSkipped()) return;

  ASSERT_TRUE(program.Start("", {{"QT_QPA_PLATFORM", "wayland"}})) << program.Log() << kwin_->Log();
  ASSERT_TRUE(program.SetUpAutomaticSend(kAdvert, 0)) << program.Log();
  const std::string line = program.Report().Text("标签_会话状态");
  std::printf("[ KWin without the entry's key ] 群发设置: %s\n", line.c_str());
  EXPECT_EQ(line, kNoFakeInputLine) << program.Log() << kwin_->Log();
  program.StartSend();
  const lq::e2e::ProbeReport report =
      program.WaitFor(120s, [](const lq::e2e::ProbeReport& r) { return !r.status_tip.empty(); });
  EXPECT_EQ(report.status_tip, "群发：群发名单中没有会话，未发送") << program.Log();
}

}  // namespace
