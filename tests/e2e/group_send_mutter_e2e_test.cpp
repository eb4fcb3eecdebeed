// The real program's group send on GNOME's window manager: mutter started headless with its
// Xwayland (inside a D-Bus session of its own), an IRC server (ngircd) on 127.0.0.1, HexChat
// (GTK 2, always under Xwayland) joined to two channels, each in a window of its own, and a
// listening client writing down what each channel gets. The program runs once as an X11
// client and once natively on Wayland (Qt's wayland platform): every line reaches both
// channels exactly, and the window in front before the send is in front again after it.
// Skipped, saying why, when mutter, Xwayland or dbus-run-session is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/compositor_session.h"
#include "e2e/files.h"
#include "e2e/group_send_session.h"
#include "e2e/qt_chat_window.h"
#include "fixtures/irc_chat/irc_chat.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using lq::e2e::OnPath;
using lq::testing::ChannelMessage;

using lq::e2e::kAdvert;
constexpr const char* kUserText = "用户自己复制的文字";
constexpr const char* kWaylandName = "lq-mutter";

// mutter as GNOME runs it, headless, with one virtual monitor, in a runtime folder of its own
// and a D-Bus session of its own. Where the machine lets it, in a mount namespace of its own
// with a /tmp/.X11-unix of its own: Xwayland's socket files stay there, and the test's X
// clients reach Xwayland by its abstract socket (which is why the network namespace is the
// test's: a namespace of mutter's own would hide that socket). mutter starts Xwayland at once
// (its "public X11 display"), readable only with the cookie in .mutter-Xwaylandauth.*.
class MutterSession {
 public:
  MutterSession() : run_("/tmp/lq_mutter_e2e_XXXXXX") {
    if (!run_.Start({{"mutter", "--wayland", "--headless", "--virtual-monitor", "1280x800",
                      "--wayland-display", kWaylandName},
                     {},
                     true}))
      return;
    const std::string said = "Using public X11 display ";
    if (!run_.WaitFor(120s, [&] {
          const std::string log = Log();
          const std::size_t at = log.find(said);
          if (at == std::string::npos) return false;
          display_ =
              log.substr(at + said.size(), log.find_first_of(", \n", at + said.size()) - at - said.size());
          for (const fs::directory_entry& entry : fs::directory_iterator(run_.Folder()))
            if (entry.path().filename().string().rfind(".mutter-Xwaylandauth.", 0) == 0)
              cookie_ = entry.path();
          return !cookie_.empty();
        }))
      return;
    // The test's X clients (HexChat, the program, the test's own connections) use the cookie.
    ::setenv("XAUTHORITY", cookie_.c_str(), 1);
    ok_ = run_.WaitFor(120s, [&] {
      lq::testing::XDesktop x(display_);
      return x.Ok() && x.WindowManagerRunning();
    });
  }
  ~MutterSession() { ::unsetenv("XAUTHORITY"); }
  MutterSession(const MutterSession&) = delete;
  MutterSession& operator=(const MutterSession&) = delete;
  bool Ok() const { return ok_; }
  bool OwnMounts() const { return run_.OwnMounts(); }
  const std::string& Display() const { return display_; }
  // The Wayland socket, as WAYLAND_DISPLAY names it (a path needs no runtime folder).
  std::string WaylandSocket() const { return (run_.Folder() / kWaylandName).string(); }
  const fs::path& RuntimeFolder() const { return run_.Folder(); }
  std::string Log() const { return run_.Log(); }

 private:
  lq::e2e::CompositorRun run_;
  fs::path cookie_;
  std::string display_;
  bool ok_ = false;
};

// mutter, the IRC server, the listener and HexChat with its two channel windows, once for
// the suite; each test starts the program anew.
struct MutterChat {
  fs::path folder;
  std::unique_ptr<MutterSession> mutter;
  std::unique_ptr<lq::testing::IrcServer> server;
  std::unique_ptr<lq::testing::IrcListener> listener;
  std::unique_ptr<lq::testing::HexChat> hexchat;
  std::string failure;

  MutterChat() {
    char pattern[] = "/tmp/lq_mutter_chat_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
      failure = "no folder";
      return;
    }
    folder = pattern;
    mutter = std::make_unique<MutterSession>();
    if (!mutter->Ok()) {
      failure = "mutter did not start:\n" + mutter->Log();
      return;
    }
    server = std::make_unique<lq::testing::IrcServer>(folder, "lqtest");
    if (!server->Ok()) {
      failure = "ngircd did not start";
      return;
    }
    listener = std::make_unique<lq::testing::IrcListener>(folder, server->Port(),
                                                          std::vector<std::string>{"#alpha", "#beta"});
    if (!listener->Ok()) {
      failure = "the listener did not join";
      return;
    }
    hexchat = std::make_unique<lq::testing::HexChat>(folder, mutter->Display(), *server,
                                                     std::vector<std::string>{"#alpha", "#beta"});
    if (!hexchat->Ok()) failure = "HexChat: " + hexchat->Failure();
  }
  ~MutterChat() {
    hexchat.reset();
    listener.reset();
    server.reset();
    mutter.reset();
    std::error_code error;
    if (!folder.empty()) fs::remove_all(folder, error);
  }
};

// Whether Qt's Wayland platform (qt6-wayland) is installed.
bool QtWaylandInstalled() {
  return lq::e2e::CommandStatus(
             "ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1") == 0;
}

class GroupSendOnMutter : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* program : {"mutter", "Xwayland", "dbus-run-session", "hexchat", "ngircd"})
      if (!OnPath(program)) {
        missing_ = program;
        return;
      }
    chat_ = new MutterChat();
  }
  static void TearDownTestSuite() {
    delete chat_;
    chat_ = nullptr;
  }
  void SetUp() override {
    if (!missing_.empty())
      GTEST_SKIP() << "no " << missing_ << " (scripts/setup.sh installs mutter, xwayland and the chat)";
    ASSERT_TRUE(chat_->failure.empty()) << chat_->failure;
    if (!chat_->mutter->OwnMounts())
      std::fprintf(stderr, "no mount namespace here: Xwayland's socket is in the shared /tmp/.X11-unix\n");
  }

  // The lines each channel gets of the five texts, in pass order.
  static std::vector<std::string> ExpectedLines(const std::vector<std::string>& texts) {
    std::vector<std::string> expected;
    for (const std::string& text : texts) {
      const std::vector<std::string> lines = lq::e2e::MessageLines(text);
      expected.insert(expected.end(), lines.begin(), lines.end());
    }
    return expected;
  }
  // What `channel` got after the first `before` messages.
  static std::vector<std::string> Received(const std::string& channel, std::size_t before) {
    std::vector<std::string> texts;
    const std::vector<ChannelMessage> all = chat_->listener->Messages();
    for (std::size_t i = before; i < all.size(); ++i)
      if (all[i].channel == channel) texts.push_back(all[i].text);
    return texts;
  }
  // Sends (测试群发) and waits until both channels have every line; the time a chat took.
  static std::chrono::milliseconds SendAndWait(lq::e2e::GroupSendProgram& program,
                                               const std::vector<std::string>& expected, std::size_t before) {
    const auto start = std::chrono::steady_clock::now();
    program.StartSend();
    EXPECT_TRUE(lq::e2e::Eventually(300s, [&] {
      return Received("#alpha", before).size() >= expected.size() &&
             Received("#beta", before).size() >= expected.size();
    })) << program.Log();
    const auto took = std::chrono::steady_clock::now() - start;
    return std::chrono::duration_cast<std::chrono::milliseconds>(took) / 2;
  }

  static std::string missing_;
  static MutterChat* chat_;
};
std::string GroupSendOnMutter::missing_;
MutterChat* GroupSendOnMutter::chat_ = nullptr;

// The program as an X11 client under Xwayland, as it runs without qt6-wayland: mutter lists
// the channel windows, obeys the activation requests, every line arrives, and the program's
// window that was active (群发设置) and the user's clipboard text are back afterwards.
TEST_F(GroupSendOnMutter, AnX11ClientReachesBothChannelsAndGetsItsWindowBack) {
  const std::string& display = chat_->mutter->Display();
  lq::testing::XDesktop desktop(display);
  const std::size_t before = chat_->listener->Messages().size();
  lq::e2e::GroupSendProgram program("");
  ASSERT_TRUE(program.Ok());
  lq::testing::ClipboardOwner user_clipboard(display, kUserText);
  ASSERT_TRUE(user_clipboard.Owns());
  ASSERT_TRUE(program.Start(
      display, {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", chat_->mutter->WaylandSocket()}}))
      << program.Log();
  ASSERT_TRUE(program.FillFavourites()) << program.Log();
  ASSERT_TRUE(program.SetUpAutomaticSend(kAdvert, 2)) << program.Log();
  const std::vector<std::string> expected = ExpectedLines(program.PassTexts());
  ASSERT_TRUE(desktop.WaitFor(60s, [&] { return desktop.ActiveWindow() != 0; }));
  const lq::testing::XWindowId active = desktop.ActiveWindow();

  const std::chrono::milliseconds per_chat = SendAndWait(program, expected, before);
  EXPECT_EQ(Received("#alpha", before), expected);
  EXPECT_EQ(Received("#beta", before), expected);
  const std::string status = program.SendStatus();
  EXPECT_EQ(status,
            "群发完成：2 个会话收到全部 5 段内容" +
                lq::e2e::SentUnproven({chat_->hexchat->TitleOf("#alpha"), chat_->hexchat->TitleOf("#beta")}));
  EXPECT_TRUE(desktop.WaitFor(60s, [&] { return desktop.ActiveWindow() == active; }))
      << "active: " << desktop.Title(desktop.ActiveWindow());
  EXPECT_EQ(lq::testing::ReadClipboard(display, 10s), std::optional<std::string>(kUserText));
  std::printf("[ mutter, X11 client ] %zu lines a channel, %lld ms a chat; status: %s\n", expected.size(),
              static_cast<long long>(per_chat.count()), status.c_str());
}

// The program natively on Wayland (Qt picks Wayland by itself once qt6-wayland is installed):
// with its own window in front X reports no active window. The chats on Xwayland get every
// line, and afterwards the program's window that had the keyboard (群发设置) has it again, not
// the last chat.
TEST_F(GroupSendOnMutter, ANativeWaylandProgramGetsItsWindowBackAfterSendingToXwaylandChats) {
  if (!QtWaylandInstalled()) GTEST_SKIP() << "no Qt Wayland platform (scripts/setup.sh installs qt6-wayland)";
  const std::string& display = chat_->mutter->Display();
  lq::testing::XDesktop desktop(display);
  const std::size_t before = chat_->listener->Messages().size();
  lq::e2e::GroupSendProgram program("");
  ASSERT_TRUE(program.Ok());
  ASSERT_TRUE(program.Start(display, {{"QT_QPA_PLATFORM", "wayland"},
                                      {"XDG_SESSION_TYPE", "wayland"},
                                      {"XDG_RUNTIME_DIR", chat_->mutter->RuntimeFolder().string()},
                                      {"WAYLAND_DISPLAY", chat_->mutter->WaylandSocket()}}))
      << program.Log();
  ASSERT_TRUE(program.FillFavourites()) << program.Log();
  ASSERT_TRUE(program.SetUpAutomaticSend(kAdvert, 2)) << program.Log();
  const std::vector<std::string> expected = ExpectedLines(program.PassTexts());
  // 群发设置 has the keyboard; X knows no active window then.
  ASSERT_EQ(program.WaitFor(60s, [](const lq::e2e::ProbeReport& r) { return r.active == "GroupSendWindow"; })
                .active,
            "GroupSendWindow")
      << program.Log();
  EXPECT_EQ(desktop.ActiveWindow(), 0u);

  const std::chrono::milliseconds per_chat = SendAndWait(program, expected, before);
  EXPECT_EQ(Received("#alpha", before), expected);
  EXPECT_EQ(Received("#beta", before), expected);
  const std::string status = program.SendStatus();
  EXPECT_EQ(status,
            "群发完成：2 个会话收到全部 5 段内容" +
                lq::e2e::SentUnproven({chat_->hexchat->TitleOf("#alpha"), chat_->hexchat->TitleOf("#beta")}));
  // 群发设置 has the keyboard again, and no chat is left active.
  EXPECT_EQ(program.WaitFor(60s, [](const lq::e2e::ProbeReport& r) { return r.active == "GroupSendWindow"; })
                .active,
            "GroupSendWindow")
      << program.Log();
  EXPECT_TRUE(desktop.WaitFor(60s, [&] { return desktop.ActiveWindow() == 0; }))
      << "active: " << desktop.Title(desktop.ActiveWindow());
  std::printf("[ mutter, native Wayland program ] %zu lines a channel, %lld ms a chat; status: %s\n",
              expected.size(), static_cast<long long>(per_chat.count()), status.c_str());
}

// The program natively on Wayland while the user works in another native Wayland program: X
// knows no active window, and none of the program's windows has the keyboard. The chats get
// every line, and the program does not take the front for itself afterwards.
TEST_F(GroupSendOnMutter, ANativeWaylandProgramLeavesAnotherNativeProgramsWindowAlone) {
  if (!QtWaylandInstalled()) GTEST_SKIP() << "no Qt Wayland platform (scripts/setup.sh installs qt6-wayland)";
  const std::string& display = chat_->mutter->Display();
  lq::testing::XDesktop desktop(display);
  const std::size_t before = chat_->listener->Messages().size();
  const std::vector<std::pair<std::string, std::string>> native = {
      {"QT_QPA_PLATFORM", "wayland"},
      {"XDG_SESSION_TYPE", "wayland"},
      {"XDG_RUNTIME_DIR", chat_->mutter->RuntimeFolder().string()},
      {"WAYLAND_DISPLAY", chat_->mutter->WaylandSocket()}};
  lq::e2e::GroupSendProgram program("");
  ASSERT_TRUE(program.Ok());
  ASSERT_TRUE(program.Start(display, native)) << program.Log();
  ASSERT_TRUE(program.FillFavourites()) << program.Log();
  ASSERT_TRUE(program.SetUpAutomaticSend(kAdvert, 2)) << program.Log();
  const std::vector<std::string> expected = ExpectedLines(program.PassTexts());
  // The user's program opens and has the keyboard: a window of a native Wayland program.
  lq::e2e::QtChat user_program(display, chat_->folder, "用户的原生程序", native);
  ASSERT_TRUE(lq::e2e::Eventually(120s, [&] { return !user_program.Lines("ready").empty(); }));
  ASSERT_EQ(program.WaitFor(60s, [](const lq::e2e::ProbeReport& r) { return r.active.empty(); }).active, "")
      << program.Log();
  EXPECT_EQ(desktop.ActiveWindow(), 0u);

  SendAndWait(program, expected, before);
  EXPECT_EQ(Received("#alpha", before), expected);
  EXPECT_EQ(Received("#beta", before), expected);
  EXPECT_EQ(program.SendStatus(),
            "群发完成：2 个会话收到全部 5 段内容" +
                lq::e2e::SentUnproven({chat_->hexchat->TitleOf("#alpha"), chat_->hexchat->TitleOf("#beta")}));
  EXPECT_EQ(program.Report().active, "") << "the program took the keyboard for " << program.Report().active;
}

}  // namespace
