// The group send under the X11 window managers users run, each as Debian installs it (its own
// defaults, nothing configured), on a private Xvfb with a D-Bus session bus of its own: kwin_x11
// (KDE), ukwm (UKUI), marco (MATE), xfwm4 (Xfce), mutter --x11 (GNOME on Xorg) and openbox.
// HexChat shows three channels, each in a window of its own, on a private ngircd; the real
// program is driven by xdotool's clicks: its toolbar button 群发设置 opens the window, 测试群发
// starts the send. Under each manager:
//   plain           nothing else happens;
//   user at work    0.1 s after the click on 测试群发 the user clicks into an xterm running
//                   `cat > file` and types a line, clicks and types another each time the
//                   send has moved on (a channel got a line), and one more without a click
//                   once the send is over;
//   other desktop   one channel's window is on another desktop (workspace) than the user's;
//   paste prompt    beside the channels Konversation (Qt 5) in a fourth channel, with the
//                   session's accessibility on: it asks in a window of its own before it
//                   pastes a text of several lines (its Large Paste Warning).
// Every channel gets every line of the five texts exactly once, no letter of the user's reaches
// a chat, the user's window gets their lines and nothing of the send, and the status line says
// what happened (a chat a manager would not bring from another desktop is named as skipped and
// gets nothing; Konversation's warning gets no key, stays open holding the first text, and the
// line names it by its title, its texts counted as not delivered). A manager whose package is
// missing is skipped, saying so.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/compositor_session.h"
#include "e2e/files.h"
#include "e2e/group_send_session.h"
#include "e2e/keys_delivered.h"
#include "e2e/konversation_chat.h"
#include "fixtures/irc_chat/irc_chat.h"

// Xlib last: its macros (None, Bool) would rename GoogleTest's own.
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using lq::testing::XWindowId;

struct Manager {
  const char* name;
  std::vector<std::string> argv;
  const char* package;
};

const Manager kManagers[] = {
    {"kwin_x11", {"kwin_x11"}, "kwin-x11"},
    {"ukwm", {"ukwm"}, "ukwm"},
    {"marco", {"marco"}, "marco"},
    {"xfwm4", {"xfwm4"}, "xfwm4"},
    {"mutter", {"mutter", "--x11"}, "mutter"},
    {"openbox", {"openbox", "--sm-disable"}, "openbox"},
};

enum class Scene { kPlain, kUserAtWork, kChatOnAnotherDesktop, kPastePrompt };

const char* NameOf(Scene scene) {
  switch (scene) {
    case Scene::kPlain:
      return "Plain";
    case Scene::kUserAtWork:
      return "UserAtWork";
    case Scene::kChatOnAnotherDesktop:
      return "ChatOnAnotherDesktop";
    case Scene::kPastePrompt:
      return "PastePrompt";
  }
  return "";
}

const std::vector<std::string> kChannels = {"#alpha", "#beta", "#gamma"};

// Whether the server's input focus is `window` or a window inside it.
bool HoldsFocus(const std::string& name, XWindowId window) {
  Display* display = XOpenDisplay(name.c_str());
  if (display == nullptr) return false;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  bool held = false;
  const Window root = DefaultRootWindow(display);
  for (int depth = 0; focus != 0 && focus != PointerRoot && focus != root && depth < 64 && !held; ++depth) {
    held = focus == window;
    Window root_of = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, focus, &root_of, &parent, &children, &count) == 0) break;
    if (children) XFree(children);
    focus = parent;
  }
  XCloseDisplay(display);
  return held;
}

// Asks the window manager to keep `window` above the others (_NET_WM_STATE_ABOVE), as a user's
// "always on top" does, so that the user's clicks at it reach it.
void KeepAbove(const std::string& name, XWindowId window) {
  Display* display = XOpenDisplay(name.c_str());
  if (display == nullptr) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 1;  // add
  event.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_ABOVE", False));
  event.xclient.data.l[3] = 2;  // a pager's request, as the user's
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  XCloseDisplay(display);
}

// A cardinal property of `window` (of the root when 0), as xprop shows it; -1 when it has none.
long Cardinal(const std::string& display, XWindowId window, const std::string& property) {
  const std::string shown = lq::e2e::CommandOutput("DISPLAY=" + display + " xprop " +
                                                   (window == 0 ? "-root" : "-id " + std::to_string(window)) +
                                                   " " + property + " 2>/dev/null");
  const std::size_t equals = shown.find(" = ");
  if (equals == std::string::npos) return -1;
  try {
    return std::stol(shown.substr(equals + 3));
  } catch (const std::exception&) {
    return -1;
  }
}

int Xdotool(const std::string& display, const std::vector<std::string>& argv) {
  std::vector<std::string> command = {"xdotool"};
  command.insert(command.end(), argv.begin(), argv.end());
  return lq::testing::RunOnDisplay(display, command);
}

// One manager's desktop: HexChat in three channel windows, and the user's own window, an xterm
// whose shell writes every line typed into it to a file.
struct ManagerDesktop {
  std::unique_ptr<lq::testing::RealChat> chat;
  fs::path typed;  // what reached the user's window
  pid_t editor = -1;
  XWindowId editor_window = 0;
  std::string failure;
  fs::path runtime_;

  explicit ManagerDesktop(const Manager& manager) {
    // What a display manager's X11 login gives the session: its type and a runtime folder
    // (ukwm ends at once without the first; window managers keep their sockets in the second).
    char runtime[] = "/tmp/lq_wm_runtime_XXXXXX";
    if (::mkdtemp(runtime) == nullptr) {
      failure = "no runtime folder";
      return;
    }
    runtime_ = runtime;
    const std::vector<std::pair<std::string, std::string>> session = {{"XDG_SESSION_TYPE", "x11"},
                                                                      {"XDG_RUNTIME_DIR", runtime}};
    chat = std::make_unique<lq::testing::RealChat>(
        "/tmp/lq_wm_e2e_XXXXXX", lq::testing::WindowManager{manager.argv, true, session}, kChannels);
    if (!chat->Ok()) {
      failure = chat->failure;
      return;
    }
    typed = chat->folder / "typed.txt";
    lq::e2e::WriteFile(typed, "");
    editor = lq::testing::StartChild({"xterm", "-class", "LqUserEditor", "-T", "用户的编辑器", "-geometry",
                                      "60x8+900+980", "-e", "sh", "-c", "exec cat > " + typed.string()},
                                     chat->folder / "xterm.log", {{"DISPLAY", chat->Display()}});
    lq::testing::XDesktop desktop(chat->Display());
    desktop.WaitFor(90s, [&] {
      const auto windows = desktop.WindowsOfClass("LqUserEditor");
      editor_window = windows.empty() ? 0 : windows.front();
      return editor_window != 0;
    });
    if (editor_window == 0) failure = "the user's xterm did not come";
  }
  ~ManagerDesktop() {
    lq::testing::EndChild(editor);
    chat.reset();
    std::error_code ignored;
    if (!runtime_.empty()) fs::remove_all(runtime_, ignored);
  }
  bool Ok() const { return failure.empty(); }
  const std::string& Display() const { return chat->Display(); }
  // The lines the user's window got so far.
  std::vector<std::string> Typed() const {
    std::vector<std::string> lines;
    std::string text = lq::e2e::ReadFile(typed), line;
    for (char c : text) {
      if (c == '\n') {
        lines.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    return lines;
  }
};

using Param = std::tuple<const Manager*, Scene>;

class GroupSendUnderWindowManager : public ::testing::TestWithParam<Param> {};

// A click of xdotool's at the middle of the program's control `name`, once the program shows it.
// Whether the program still runs, else how it ended, and its log: what a click that found no
// window to land on says of it.
std::string ProgramState(lq::e2e::GroupSendProgram& program) {
  const std::optional<lq::e2e::ProgramEnd> end = program.WaitForEnd(0ms);
  const std::string state = !end ? "the program runs"
                                 : "the program ended: exit code " + std::to_string(end->exit_code) +
                                       ", signal " + std::to_string(end->signal);
  return state + "\n" + program.Log();
}

bool ClickOn(lq::e2e::GroupSendProgram& program, const std::string& display, const std::string& name) {
  // The place as the program reports it now: a window the manager has just mapped or moved may
  // not take the pointer yet, and the click is made again from the place reported then.
  return lq::e2e::Eventually(120s, [&] {
    const lq::e2e::ProbeReport report =
        program.WaitFor(120s, [&](const lq::e2e::ProbeReport& r) { return r.places.count(name) != 0; });
    const auto at = report.places.find(name);
    if (at == report.places.end()) return false;
    const lq::e2e::ProbeReport::Place& place = at->second;
    // The pointer comes to the control from outside it, as a hand on the mouse brings it.
    const std::string window = std::to_string(place.window);
    Xdotool(display, {"mousemove", "--window", window, std::to_string(place.x + place.width + 20),
                      std::to_string(place.y + place.height + 20)});
    return Xdotool(display, {"mousemove", "--window", window, std::to_string(place.x + place.width / 2),
                             std::to_string(place.y + place.height / 2), "click", "1"}) == 0;
  });
}

TEST_P(GroupSendUnderWindowManager, EveryChannelGetsTheFiveTextsOnceAndTheUserKeepsTheirOwn) {
  const Manager& manager = *std::get<0>(GetParam());
  const Scene scene = std::get<1>(GetParam());
  if (!lq::e2e::OnPath(manager.argv.front().c_str()))
    GTEST_SKIP() << "no " << manager.argv.front() << " (scripts/setup.sh installs the package "
                 << manager.package << ")";
  for (const char* program : {"hexchat", "ngircd", "python3", "xterm", "xdotool", "dbus-daemon"})
    ASSERT_TRUE(lq::e2e::OnPath(program)) << "no " << program << " (scripts/setup.sh installs it)";
  if (scene == Scene::kPastePrompt)
    for (const char* program : {"konversation", "dbus-send", "xprop"})
      if (!lq::e2e::OnPath(program)) GTEST_SKIP() << "no " << program << " (scripts/setup.sh installs it)";
  // A desktop of its own for each send: what one send leaves in a chat's input never reaches
  // the next.
  auto desktop = std::make_unique<ManagerDesktop>(manager);
  ASSERT_TRUE(desktop->Ok()) << manager.name << ": " << desktop->failure;
  const std::string& display = desktop->Display();
  const lq::testing::RealChat& chat = *desktop->chat;
  const std::vector<XWindowId> channel_windows = chat.hexchat->ChannelWindows();
  const std::size_t before = chat.listener->Messages().size();
  const std::size_t typed_before = desktop->Typed().size();

  // The prompting chat: Konversation in #delta, watched by a listener of its own.
  std::unique_ptr<lq::testing::IrcListener> delta_listener;
  std::unique_ptr<lq::e2e::KonversationChat> konversation;
  if (scene == Scene::kPastePrompt) {
    const std::string bus = lq::e2e::AccessibilityBusOn(display);
    ASSERT_FALSE(bus.empty()) << manager.name << ": the session's accessibility bus did not start";
    const fs::path folder = chat.folder / "konversation";
    fs::create_directories(folder);
    delta_listener = std::make_unique<lq::testing::IrcListener>(
        folder, chat.server->Port(), std::vector<std::string>{"#delta"}, "lqlisten2");
    ASSERT_TRUE(delta_listener->Ok()) << "the listener did not join #delta";
    konversation =
        std::make_unique<lq::e2e::KonversationChat>(folder, display, chat.server->Port(), "#delta", bus);
    ASSERT_TRUE(konversation->Ok()) << manager.name << ": " << konversation->failure << "\n"
                                    << lq::e2e::ReadFile(konversation->Log());
  }
  const int chats = konversation ? 4 : 3;
  // The key presses the server delivers to Konversation's windows from here on.
  std::unique_ptr<lq::e2e::KeysDelivered> konversation_keys;
  if (konversation) {
    konversation_keys = std::make_unique<lq::e2e::KeysDelivered>(display, konversation->Window());
    ASSERT_TRUE(konversation_keys->Ok()) << manager.name << ": the X server records no keys (RECORD)";
  }

  if (scene == Scene::kChatOnAnotherDesktop) {
    // A second desktop where the manager starts with one, asked for as a pager does.
    if (Cardinal(display, 0, "_NET_NUMBER_OF_DESKTOPS") < 2) Xdotool(display, {"set_num_desktops", "2"});
    ASSERT_TRUE(
        lq::e2e::Eventually(60s, [&] { return Cardinal(display, 0, "_NET_NUMBER_OF_DESKTOPS") >= 2; }))
        << manager.name << " keeps one desktop";
    const long current = Cardinal(display, 0, "_NET_CURRENT_DESKTOP");
    const long other = current == 0 ? 1 : 0;
    Xdotool(display,
            {"set_desktop_for_window", std::to_string(channel_windows.back()), std::to_string(other)});
    ASSERT_TRUE(lq::e2e::Eventually(
        60s, [&] { return Cardinal(display, channel_windows.back(), "_NET_WM_DESKTOP") == other; }))
        << manager.name << " did not move #gamma's window to desktop " << other;
  }

  lq::e2e::GroupSendProgram program(konversation ? "programs=Hexchat, konversation\n" : "");
  ASSERT_TRUE(program.Ok());
  ASSERT_TRUE(program.Start(display, {{"LQ_E2E_PLACES", "群发设置,按钮_测试发送"}})) << program.Log();
  ASSERT_TRUE(program.FillFavourites()) << program.Log();
  // The advert and 自动群发 saved; 群发设置 then closed, to be opened by a click.
  ASSERT_TRUE(program.SetUpAutomaticSend(lq::e2e::kAdvert, chats)) << program.Log();
  // The five texts as 群发设置 shows them (the advert is read from it).
  const std::vector<std::string> texts = program.PassTexts();
  // Konversation asks before it pastes a text of more than one line: the first is such a text.
  if (konversation) {
    ASSERT_GT(lq::e2e::MessageLines(texts.front()).size(), 1u);
  }
  std::vector<std::string> expected;
  for (const std::string& text : texts) {
    const std::vector<std::string> lines = lq::e2e::MessageLines(text);
    EXPECT_FALSE(lines.empty()) << "a text has no line";
    expected.insert(expected.end(), lines.begin(), lines.end());
  }
  program.Command("close-window GroupSendWindow");
  ASSERT_FALSE(program.WaitFor(60s, [](const lq::e2e::ProbeReport& r) { return !r.Shows("GroupSendWindow"); })
                   .Shows("GroupSendWindow"));

  ASSERT_TRUE(ClickOn(program, display, "群发设置")) << ProgramState(program);
  ASSERT_EQ(program
                .WaitFor(120s,
                         [&](const lq::e2e::ProbeReport& r) {
                           return r.chats == chats && r.places.count("按钮_测试发送");
                         })
                .chats,
            chats)
      << program.Log();
  if (scene == Scene::kUserAtWork) KeepAbove(display, desktop->editor_window);

  const auto received = [&](const std::string& channel) {
    std::vector<std::string> lines;
    const std::vector<lq::testing::ChannelMessage> all = chat.listener->Messages();
    for (std::size_t i = before; i < all.size(); ++i)
      if (all[i].channel == channel) lines.push_back(all[i].text);
    return lines;
  };
  const auto all_received = [&] {
    std::size_t count = 0;
    for (const std::string& channel : kChannels) count += received(channel).size();
    return count;
  };
  const auto done = [&] { return program.Report().status_tip.rfind("群发完成", 0) == 0; };

  const auto clicked = Clock::now();
  ASSERT_TRUE(ClickOn(program, display, "按钮_测试发送")) << ProgramState(program);
  std::vector<std::string> lines_typed;
  int lost_clicks = 0;
  if (scene == Scene::kUserAtWork) {
    // The user's line: a click into their window, then, once the caret is there, words with
    // spaces (a Space that reached a button would press it) and Return.
    const auto type_a_line = [&] {
      Xdotool(display,
              {"mousemove", "--window", std::to_string(desktop->editor_window), "40", "40", "click", "1"});
      if (!lq::e2e::Eventually(60s, [&] { return HoldsFocus(display, desktop->editor_window); })) {
        ++lost_clicks;
        return;
      }
      const std::string line = "user note " + std::to_string(lines_typed.size() + 1) + " xyz";
      Xdotool(display, {"type", "--delay", "20", line});
      Xdotool(display, {"key", "Return"});
      lines_typed.push_back(line);
    };
    type_a_line();  // the user turns to other work at once
    while (lines_typed.size() + lost_clicks < 6) {
      const std::size_t sent = all_received();
      lq::e2e::Eventually(300s, [&] { return done() || all_received() > sent; });
      if (done()) break;
      type_a_line();
    }
  }

  const std::string status = program.SendStatus();
  const auto ended = Clock::now();
  if (scene == Scene::kUserAtWork && !lines_typed.empty()) {
    // Once the send is over the user, whose window it was, types on there without a click: the
    // send has given it back (a window of the program's in front would take the line, and its
    // Space would press the button that has the focus there).
    const std::string line = "user note after the send";
    Xdotool(display, {"type", "--delay", "20", line});
    Xdotool(display, {"key", "Return"});
    lines_typed.push_back(line);
  }
  lq::e2e::Eventually(120s, [&] {
    for (const std::string& channel : kChannels)
      if (received(channel).size() < expected.size()) return false;
    return desktop->Typed().size() - typed_before >= lines_typed.size();
  });
  std::vector<std::string> user_window = desktop->Typed();
  user_window.erase(user_window.begin(), user_window.begin() + static_cast<long>(typed_before));

  std::string counts;
  int user_letters_in_chats = 0;
  for (const std::string& channel : kChannels) {
    const std::vector<std::string> got = received(channel);
    counts += " " + channel + "=" + std::to_string(got.size());
    for (const std::string& line : got) user_letters_in_chats += line.find("user note") != std::string::npos;
  }
  std::printf(
      "[ %s %s ] %zu lines expected a channel, got%s; user's lines in chats %d; user typed %zu, "
      "their window got %zu, clicks without the focus %d; click to status %lld ms; status: %s\n",
      manager.name, NameOf(scene), expected.size(), counts.c_str(), user_letters_in_chats, lines_typed.size(),
      user_window.size(), lost_clicks,
      static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(ended - clicked).count()),
      status.c_str());
  EXPECT_EQ(user_window, lines_typed) << manager.name << ": the user's window";
  EXPECT_EQ(lost_clicks, 0) << manager.name << ": a click did not give the user's window the focus";
  // HexChat (GTK 2) shows its input on no accessibility bus here: the line names the chats sent
  // on the proof of their clipboard fetch alone.
  std::vector<std::string> titles;
  for (const std::string& channel : kChannels) titles.push_back(chat.hexchat->TitleOf(channel));
  const std::string unproven = lq::e2e::SentUnproven(titles);
  if (konversation) {
    // Konversation asked before pasting the first text: its warning is open still and the
    // server delivered it no key, #delta got nothing, and the line names the prompt by the title
    // the user sees on it (not by the button that holds its focus); the
    // channels got everything all the same.
    lq::testing::XDesktop x(display);
    std::vector<XWindowId> warnings;
    for (XWindowId w : x.ClientList())
      if (x.Title(w).find("Large Paste Warning") != std::string::npos && x.WmClass(w).first == "konversation")
        warnings.push_back(w);
    const std::vector<std::string> delta = delta_listener->TextsIn("#delta");
    const std::vector<unsigned long> keys = konversation_keys->Windows();
    const long into_warning =
        warnings.empty() ? 0
                         : std::count(keys.begin(), keys.end(), static_cast<unsigned long>(warnings.front()));
    std::printf(
        "[ %s %s ] #delta=%zu; Konversation's warnings open %zu; key presses to Konversation %zu, "
        "to its warning %ld\n",
        manager.name, NameOf(scene), delta.size(), warnings.size(), keys.size(), into_warning);
    EXPECT_EQ(warnings.size(), 1u) << manager.name << ": the warning was answered, or never came";
    EXPECT_EQ(into_warning, 0) << manager.name << ": keys went into the warning";
    // The paste itself did reach Konversation's main window (the Control and the V of Ctrl+V).
    EXPECT_GE(std::count(keys.begin(), keys.end(), static_cast<unsigned long>(konversation->Window())), 2)
        << manager.name;
    EXPECT_EQ(delta, std::vector<std::string>{}) << manager.name;
    for (const std::string& channel : kChannels)
      EXPECT_EQ(received(channel), expected) << manager.name << " " << channel << "\n" << program.Log();
    // Each of Konversation's five texts counted as not delivered.
    const std::string says = "群发完成：3 个会话收到全部 5 段内容；1 个会话有跳过，共跳过 5 次";
    EXPECT_EQ(status.rfind(says, 0), 0u) << manager.name << ": " << status;
    EXPECT_NE(status.find("；“" + konversation->Title() +
                          "”：聊天程序弹出了确认窗口，第一段内容还在其中，未发送（Large Paste Warning"),
              std::string::npos)
        << manager.name << ": " << status;
    // Konversation's input was read (it is on the bus): only HexChat's chats are named unproven,
    // and its text is in the prompt, not said to be left in its input.
    EXPECT_TRUE(status.size() >= unproven.size() &&
                status.compare(status.size() - unproven.size(), unproven.size(), unproven) == 0)
        << manager.name << ": " << status;
    EXPECT_EQ(status.find("的输入框里还留有未发送的内容"), std::string::npos)
        << manager.name << ": " << status;
    return;
  }
  if (scene != Scene::kChatOnAnotherDesktop) {
    for (const std::string& channel : kChannels)
      EXPECT_EQ(received(channel), expected) << manager.name << " " << channel << "\n" << program.Log();
    EXPECT_EQ(status, "群发完成：3 个会话收到全部 5 段内容" + unproven) << manager.name;
    return;
  }
  // A manager may refuse to bring a window from another desktop (it marks it instead): that
  // chat then gets nothing, and the line says how many got all and that one was skipped. The
  // chats on the user's desktop get everything either way.
  int complete = 0;
  for (const std::string& channel : kChannels) {
    const std::vector<std::string> got = received(channel);
    complete += got == expected;
    if (channel != kChannels.back()) {
      EXPECT_EQ(got, expected) << manager.name << " " << channel;
    }
    if (got != expected) {
      EXPECT_EQ(got, std::vector<std::string>{}) << manager.name << " " << channel;
    }
  }
  const std::string says = "群发完成：" + std::to_string(complete) + " 个会话收到全部 5 段内容";
  if (complete == 3) {
    EXPECT_EQ(status, says + unproven) << manager.name;
  } else {
    EXPECT_EQ(status.substr(0, says.size() + 3), says + "；") << manager.name << ": " << status;
    EXPECT_NE(status.find("跳过"), std::string::npos) << manager.name << ": " << status;
  }
}

std::string ParamName(const ::testing::TestParamInfo<Param>& info) {
  std::string name = std::string(std::get<0>(info.param)->name) + "_" + NameOf(std::get<1>(info.param));
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

std::vector<const Manager*> AllManagers() {
  std::vector<const Manager*> all;
  for (const Manager& manager : kManagers) all.push_back(&manager);
  return all;
}

INSTANTIATE_TEST_SUITE_P(Managers, GroupSendUnderWindowManager,
                         ::testing::Combine(::testing::ValuesIn(AllManagers()),
                                            ::testing::Values(Scene::kPlain, Scene::kUserAtWork,
                                                              Scene::kChatOnAnotherDesktop,
                                                              Scene::kPastePrompt)),
                         ParamName);

}  // namespace
