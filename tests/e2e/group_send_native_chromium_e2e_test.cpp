// The real program's group send into a web chat shown by Chromium natively on Wayland
// (--ozone-platform=wayland), as Chromium- and Electron-based messengers run there: two rooms
// as native app windows and a third shown by Chromium under Xwayland, in one compositor
// session, on sway and on KWin (both headless), the program under Xwayland. The rooms are
// listed by the names they have under X (their WM_CLASS instance), which list each room alone.
// Every room gets every text exactly once, none empty and none of the user's clipboard, the
// program's window is in front again and the user's Wayland clipboard theirs again. A user at
// work in a native window of their own during the send gets no key of the send and gives none
// to a room. Skipped, saying why, when a compositor, Chromium or a helper is missing.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/compositor_session.h"
#include "e2e/group_send_session.h"
#include "e2e/kwin_program_session.h"
#include "e2e/kwin_session.h"
#include "e2e/sway_session.h"
#include "fixtures/web_chat/web_chat.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using lq::e2e::Eventually;
using lq::e2e::OnPath;
using lq::testing::WebChat;
using Environment = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kUserText = "用户在原生程序中复制的文字";
// Rooms 1 and 2 are native windows, room 3 is under Xwayland, room 4 is the user's own.
constexpr int kNativeRooms[] = {1, 2};
constexpr int kXRoom = 3;
constexpr int kUserRoom = 4;
// The names the rooms have under X: Chromium's app name of each room's address.
constexpr const char* kPrograms = "programs=127.0.0.1__room_1, 127.0.0.1__room_2, 127.0.0.1__room_3\n";

// Chromium's app_id of a native app window of room `room`.
std::string AppId(int room) { return "chrome-127.0.0.1__room_" + std::to_string(room) + "-Default"; }

// Whether `status` is `whole` followed by the note on the chats sent unproven, `titles` in any
// order (the compositor's listing order varies).
bool SentUnprovenInAnyOrder(const std::string& status, const std::string& whole,
                            std::vector<std::string> titles) {
  std::sort(titles.begin(), titles.end());
  do {
    if (status == whole + lq::e2e::SentUnproven(titles)) return true;
  } while (std::next_permutation(titles.begin(), titles.end()));
  return false;
}

// What a compositor session offers the checks of a send.
struct Session {
  std::string label;
  std::string display;                   // Xwayland's
  Environment native;                    // what a native client of the compositor is started with
  std::function<std::string()> front;    // the window in front, as the compositor says
  std::function<std::string()> windows;  // the compositor's windows, for a failure's message
  std::function<std::string()> clipboard;
  std::function<bool(const std::string&)> set_clipboard;
};

class GroupSendNativeChromium : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"chromium", "Xwayland", "dbus-run-session", "wl-copy", "wl-paste", "python3"})
      if (!OnPath(program)) GTEST_SKIP() << "no " << program << " (scripts/setup.sh installs it)";
  }
  void TearDown() override {
    chat_.reset();
    std::error_code error;
    if (!folder_.empty()) fs::remove_all(folder_, error);
  }
  void MakeFolder() {
    char pattern[] = "/tmp/lq_native_chromium_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }

  // The chat server, rooms 1 and 2 natively on the compositor, room 3 under its Xwayland (or,
  // where `user_room`, the user's room natively instead); the native rooms listed as native
  // windows by Chromium's app ids.
  void OpenRooms(const Session& session, bool user_room = false) {
    chat_.emplace(folder_);
    ASSERT_TRUE(chat_->Ok()) << chat_->Failure();
    std::vector<int> native(std::begin(kNativeRooms), std::end(kNativeRooms));
    if (user_room) native.push_back(kUserRoom);
    for (int room : native)
      ASSERT_TRUE(chat_->OpenRoom(room, "", {"--ozone-platform=wayland"}, session.native))
          << chat_->Failure();
    if (!user_room) {
      ASSERT_TRUE(
          chat_->OpenRoom(kXRoom, session.display, {"--ozone-platform=x11"}, {{"WAYLAND_DISPLAY", ""}}))
          << chat_->Failure();
    }
    for (int room : native)
      ASSERT_TRUE(Eventually(60s, [&] {
        return session.windows().find(AppId(room) + " " + WebChat::Title(room)) != std::string::npos;
      })) << session.windows();
  }

  // The send begun from the program's window in front with the user's text on the Wayland
  // clipboard; when it began.
  std::chrono::steady_clock::time_point BeginSend(const Session& session,
                                                  lq::e2e::GroupSendProgram& program) {
    EXPECT_TRUE(session.set_clipboard(kUserText));
    EXPECT_TRUE(Eventually(60s, [&] { return session.clipboard() == kUserText; }));
    // 群发设置, opened just now, is in front once the compositor gets to it: the user clicks
    // 测试群发 in it.
    EXPECT_TRUE(Eventually(60s, [&] { return session.front().find("群发设置") != std::string::npos; }))
        << session.windows();
    front_ = session.front();
    const auto started = std::chrono::steady_clock::now();
    program.StartSend();
    return started;
  }

  // Every listed room got every text exactly once, none empty and none holding the user's
  // clipboard text; the program's window is in front again and the clipboard the user's.
  void ExpectEveryTextOnce(const Session& session, const std::vector<std::string>& expected) {
    const auto all_in = [&] {
      for (int room : {1, 2, kXRoom})
        if (chat_->Posts(room).size() < expected.size()) return false;
      return true;
    };
    // the last post travels to the server a moment after its Return
    Eventually(60s, all_in);
    for (int room : {1, 2, kXRoom}) {
      SCOPED_TRACE("room " + std::to_string(room));
      const std::vector<std::string> posts = chat_->Posts(room);
      for (const std::string& post : posts) {
        EXPECT_FALSE(post.empty()) << "an empty post";
        EXPECT_EQ(post.find(kUserText), std::string::npos) << "the user's clipboard text was posted";
      }
      EXPECT_EQ(posts, expected);
    }
    EXPECT_TRUE(Eventually(60s, [&] { return session.front() == front_; })) << session.windows();
    EXPECT_TRUE(Eventually(60s, [&] { return session.clipboard() == kUserText; })) << session.clipboard();
  }

  // The time each text took to reach each room: from the post before it (in any room) to its
  // own, as a mean per room, native and under X.
  void PrintTimes(const Session& session, std::chrono::milliseconds took) {
    std::map<int, std::pair<double, int>> turns;
    const std::vector<std::pair<int, double>> times = chat_->PostTimes();
    for (std::size_t i = 1; i < times.size(); ++i) {
      auto& [sum, count] = turns[times[i].first];
      sum += times[i].second - times[i - 1].second;
      ++count;
    }
    std::printf("[ %s ] send %lld ms; per text:", session.label.c_str(),
                static_cast<long long>(took.count()));
    for (const auto& [room, turn] : turns)
      std::printf(" room %d (%s) %.0f ms", room, room == kXRoom ? "X11" : "native",
                  turn.second > 0 ? 1000.0 * turn.first / turn.second : 0.0);
    std::printf("\n");
  }

  // The whole send on `session`: the rooms opened, the program ready with three chats listed,
  // the send, and its checks.
  void SendToEveryRoom(const Session& session, lq::e2e::GroupSendProgram& program) {
    ASSERT_NO_FATAL_FAILURE(OpenRooms(session));
    ASSERT_EQ(program.ReadyToSend(session.display, 3), "") << session.windows();
    const std::vector<std::string> expected = lq::e2e::Pasted(program.PassTexts());
    ASSERT_EQ(expected.size(), 5u);
    const auto started = BeginSend(session, program);
    const std::string status = program.SendStatus();
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    std::printf("[ %s ] status: %s\n", session.label.c_str(), status.c_str());
    // (this session has no accessibility bus: the rooms' inputs cannot be read)
    EXPECT_TRUE(SentUnprovenInAnyOrder(status, "群发完成：3 个会话收到全部 5 段内容",
                                       {WebChat::Title(1), WebChat::Title(2), WebChat::Title(kXRoom)}))
        << status << "\n"
        << program.Log();
    ExpectEveryTextOnce(session, expected);
    PrintTimes(session, took);
  }

  fs::path folder_;
  std::optional<WebChat> chat_;
  std::string front_;
};

class GroupSendNativeChromiumOnSway : public GroupSendNativeChromium {
 protected:
  void SetUp() override {
    GroupSendNativeChromium::SetUp();
    if (IsSkipped()) return;
    for (const char* program : {"sway", "swaymsg", "xhost"})
      if (!OnPath(program)) GTEST_SKIP() << "no " << program << " (scripts/setup.sh installs it)";
    if (::geteuid() == 0 && (!OnPath("runuser") || ::getpwnam("nobody") == nullptr))
      GTEST_SKIP() << "sway does not run as root, and there is no runuser or user nobody here";
    ASSERT_NO_FATAL_FAILURE(MakeFolder());
    sway_.emplace();
    ASSERT_TRUE(sway_->Ok()) << "sway did not start:\n" << sway_->Log();
    // What the test starts is in sway's session, whatever desktop the test runs from.
    own_.emplace(Environment{{"XDG_RUNTIME_DIR", folder_.string()}});
  }
  void TearDown() override {
    GroupSendNativeChromium::TearDown();
    own_.reset();
    sway_.reset();
  }
  Session Sway() const {
    const lq::e2e::SwaySession* sway = &*sway_;
    return {"sway",
            sway->Display(),
            {{"WAYLAND_DISPLAY", sway->WaylandSocket()}, {"XDG_RUNTIME_DIR", folder_.string()}},
            [sway] { return lq::e2e::SwayFocused(sway->Windows()); },
            [sway] { return sway->Windows(); },
            [sway] { return sway->WaylandClipboard(); },
            [sway](const std::string& text) {
              return lq::e2e::CommandStatus(sway->WaylandClient("wl-copy '" + text + "'")) == 0;
            }};
  }
  // The program under Xwayland, told where sway's IPC and Wayland socket are.
  void EnterSwaySession() {
    own_->Set("SWAYSOCK", sway_->Socket());
    own_->Set("XDG_SESSION_TYPE", "wayland");
    own_->Set("WAYLAND_DISPLAY", sway_->WaylandSocket());
  }

  std::optional<lq::e2e::SwaySession> sway_;
  std::optional<lq::e2e::OwnSessionEnvironment> own_;
};

TEST_F(GroupSendNativeChromiumOnSway, EveryRoomNativeOrUnderXwaylandGetsEveryTextOnce) {
  const Session sway = Sway();
  lq::e2e::GroupSendProgram program(kPrograms);
  EnterSwaySession();
  SendToEveryRoom(sway, program);
}

// Whether `typed` is `line` with some of its letters left out, none added, none moved.
bool LettersOf(const std::string& typed, const std::string& line) {
  std::size_t at = 0;
  for (char c : typed) {
    at = line.find(c, at);
    if (at == std::string::npos) return false;
    ++at;
  }
  return true;
}

// The user at work in a native window of their own (room 4 of the chat, not listed), which is
// in front: they type a short line there, and while they type a long one the send begins (the
// automatic send, started by the program itself: 测试群发 clicked through the program's own
// events, so no window of the program comes to the front). The send waits until they pause, and
// only then goes to rooms 1 and 2: each room gets every text exactly once, after the user's long
// line, and the user's room only their lines (sway may drop the first keys of wtype's new
// keyboard: a line may lose letters, never gain any). Their window is in front at the end.
// (Room 3 is left out: wtype's keyboard, the seat's last, has no Control key for Xwayland.)
TEST_F(GroupSendNativeChromiumOnSway, AUserAtWorkInANativeWindowIsWaitedForAndGetsNoKeyOfTheSend) {
  if (!OnPath("wtype")) GTEST_SKIP() << "no wtype (scripts/setup.sh installs it)";
  const Session sway = Sway();
  lq::e2e::GroupSendProgram program("programs=127.0.0.1__room_1, 127.0.0.1__room_2\n");
  EnterSwaySession();
  ASSERT_NO_FATAL_FAILURE(OpenRooms(sway, true));
  ASSERT_EQ(program.ReadyToSend(sway.display, 2), "") << sway.windows();
  const std::vector<std::string> expected = lq::e2e::Pasted(program.PassTexts());
  ASSERT_TRUE(sway.set_clipboard(kUserText));
  const std::string user_window = AppId(kUserRoom) + " " + WebChat::Title(kUserRoom);
  ASSERT_TRUE(sway_->Run("[app_id=" + AppId(kUserRoom) + "] focus"));
  ASSERT_TRUE(Eventually(60s, [&] { return sway.front() == user_window; })) << sway.windows();
  const std::string first = "ready";
  const std::string second =
      "my own notes typed here key after key while the send waits for me to pause before it goes on";
  std::thread typist([&] {
    lq::e2e::CommandStatus(sway_->WaylandClient("wtype -s 300 -d 40 '" + first + "' -k Return -d 120 '" +
                                                second + "' -k Return"));
  });
  // Once their first line is in, they are at work on the second as the send begins.
  const bool at_work = Eventually(120s, [&] { return !chat_->Posts(kUserRoom).empty(); });
  const auto started = std::chrono::steady_clock::now();
  if (at_work) program.StartSend();
  typist.join();
  ASSERT_TRUE(at_work) << "the user's first line never reached their room\n" << sway.windows();
  const std::string status = program.SendStatus();
  const auto took =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  std::printf("[ sway, a user at work ] status: %s\n", status.c_str());
  EXPECT_TRUE(SentUnprovenInAnyOrder(status, "群发完成：2 个会话收到全部 5 段内容",
                                     {WebChat::Title(1), WebChat::Title(2)}))
      << status << "\n"
      << program.Log();
  Eventually(60s, [&] { return chat_->Posts(1).size() + chat_->Posts(2).size() >= 2 * expected.size(); });
  for (int room : kNativeRooms) {
    SCOPED_TRACE("room " + std::to_string(room));
    EXPECT_EQ(chat_->Posts(room), expected);
  }
  const std::vector<std::string> theirs = chat_->Posts(kUserRoom);
  ASSERT_EQ(theirs.size(), 2u);
  EXPECT_TRUE(LettersOf(theirs[0], first)) << theirs[0];
  EXPECT_TRUE(LettersOf(theirs[1], second)) << theirs[1];
  // The send went to the rooms only after the user's pause: their long line came first.
  const std::vector<std::pair<int, double>> order = chat_->PostTimes();
  ASSERT_FALSE(order.empty());
  int user_lines = 0;
  for (const auto& [room, at] : order) {
    if (room == kUserRoom)
      ++user_lines;
    else
      EXPECT_EQ(user_lines, 2) << "room " << room << " got a text while the user was typing";
  }
  EXPECT_TRUE(Eventually(60s, [&] { return sway.front() == user_window; })) << sway.windows();
  PrintTimes(sway, took);
}

class GroupSendNativeChromiumOnKwin : public GroupSendNativeChromium {
 protected:
  void SetUp() override {
    GroupSendNativeChromium::SetUp();
    if (IsSkipped()) return;
    for (const char* program : {"kwin_wayland", "dbus-send"})
      if (!OnPath(program)) GTEST_SKIP() << "no " << program << " (scripts/setup.sh installs it)";
    lq::e2e::EnterOwnDisplayNamespace();
    ASSERT_NO_FATAL_FAILURE(MakeFolder());
  }
  void TearDown() override {
    GroupSendNativeChromium::TearDown();
    kwin_.reset();
    lq::e2e::LeaveKwinSession();
  }
  // KWin with the program's desktop entry (granting it fake input) in place before KWin reads
  // its entries. Skips the test where KWin cannot start here.
  void StartKwin(const lq::e2e::GroupSendProgram& program) {
    ASSERT_TRUE(program.Ok());
    lq::e2e::WriteProgramEntry(folder_ / "share", program.Program() / "lqplan", true);
    lq::e2e::KwinSession& kwin = lq::e2e::StartKwinSession(kwin_, folder_ / "share");
    if (!kwin.Ok() && kwin.Ended()) GTEST_SKIP() << "KWin cannot start on this machine:\n" << kwin.Log();
    ASSERT_TRUE(kwin.Ok()) << "KWin did not start:\n" << kwin.Log();
  }
  Session Kwin() {
    lq::e2e::KwinSession* kwin = &*kwin_;
    const auto windows = [kwin] {
      std::string text;
      for (const lq::e2e::KwinListed& w : kwin->Windows()) text += w.app + " " + w.title + "\n";
      return text + lq::e2e::Listing(kwin->Windows());
    };
    return {"KWin",
            kwin->Display(),
            {{"DISPLAY", ""}},
            [kwin] { return lq::e2e::Front(kwin->Windows()); },
            windows,
            [kwin] { return kwin->WaylandClipboard(); },
            [kwin](const std::string& text) {
              return lq::e2e::CommandStatus(kwin->WaylandClient("wl-copy '" + text + "'")) == 0;
            }};
  }

  std::optional<lq::e2e::KwinSession> kwin_;
};

TEST_F(GroupSendNativeChromiumOnKwin, EveryRoomNativeOrUnderXwaylandGetsEveryTextOnce) {
  // The program's folder first: its entry is in place before KWin reads its entries.
  lq::e2e::GroupSendProgram program(kPrograms);
  ASSERT_NO_FATAL_FAILURE(StartKwin(program));
  if (IsSkipped()) return;
  SendToEveryRoom(Kwin(), program);
}

}  // namespace
