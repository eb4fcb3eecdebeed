#pragma once
// Konversation (Qt 5) as a chat on a desktop of the test's own: joined to one channel of the
// suite's ngircd, with the session's accessibility on as a screen reader's session has it, and
// listed on the accessibility bus before the test goes on.
#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/command_output.h"
#include "e2e/eventually.h"
#include "e2e/files.h"
#include "fixtures/irc_chat/irc_chat.h"

namespace lq::e2e {

// The value of the first `string "…"` in dbus-send's answer at or after `from`; `from` is moved
// past it. Empty when there is none.
inline std::string NextQuoted(const std::string& answer, std::size_t& from) {
  const std::size_t open = answer.find("string \"", from);
  if (open == std::string::npos) return from = answer.size(), "";
  const std::size_t start = open + 8;
  const std::size_t close = answer.find('"', start);
  if (close == std::string::npos) return from = answer.size(), "";
  from = close + 1;
  return answer.substr(start, close - start);
}

// Turns the session's accessibility on as a screen reader does when it starts (org.a11y.Status:
// IsEnabled, ScreenReaderEnabled), has the session's launcher start the accessibility bus, and
// waits until the bus's address is on the root window of `display` (AT_SPI_BUS).
// The root window first: a Qt 5 program that finds no address there when it starts asks the
// launcher for it, and when its first event-loop turn comes before the answer it registers with
// a bus it is not yet connected to, fails, and never tries again: it stays off the bus for its
// whole run (its log says "Error in contacting registry: … Not connected to D-Bus server"). The
// launcher starts the bus only when someone first asks for its address, so a program started
// right after the switches were turned on meets that race every time.
// The bus's address; empty when the session has no launcher or the address never came.
inline std::string AccessibilityBusOn(const std::string& display) {
  const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (session == nullptr) return "";
  const std::string send = "DBUS_SESSION_BUS_ADDRESS='" + std::string(session) +
                           "' dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus ";
  for (const char* which : {"IsEnabled", "ScreenReaderEnabled"}) {
    const std::string on = send +
                           "org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:" + which +
                           " variant:boolean:true >/dev/null 2>&1";
    if (CommandStatus(on) != 0) return "";
  }
  std::size_t at = 0;
  const std::string address = NextQuoted(CommandOutput(send + "org.a11y.Bus.GetAddress 2>/dev/null"), at);
  if (address.empty()) return "";
  const bool on_root = Eventually(std::chrono::seconds(60), [&] {
    return CommandOutput("xprop -display " + display + " -root AT_SPI_BUS 2>/dev/null").find(address) !=
           std::string::npos;
  });
  return on_root ? address : "";
}

// The processes of the programs the accessibility bus at `address` lists (its registry's
// children, each a connection of the bus).
inline std::vector<long> ProgramsOnAccessibilityBus(const std::string& address) {
  const std::string bus = "dbus-send --bus='" + address + "' --print-reply ";
  const std::string children = CommandOutput(bus +
                                             "--dest=org.a11y.atspi.Registry /org/a11y/atspi/accessible/root "
                                             "org.a11y.atspi.Accessible.GetChildren 2>/dev/null");
  std::vector<long> processes;
  std::size_t at = 0;
  for (std::string name = NextQuoted(children, at); !name.empty(); name = NextQuoted(children, at)) {
    const std::string pid = CommandOutput(bus +
                                          "--dest=org.freedesktop.DBus / "
                                          "org.freedesktop.DBus.GetConnectionUnixProcessID string:'" +
                                          name + "' 2>/dev/null");
    const std::size_t number = pid.find("uint32 ");
    if (number != std::string::npos) processes.push_back(std::atol(pid.c_str() + number + 7));
  }
  return processes;
}

// Waits until the accessibility bus at `address` lists the program of `process`; false when it
// has not within two minutes.
inline bool ListedOnAccessibilityBus(const std::string& address, pid_t process) {
  return Eventually(std::chrono::seconds(120), [&] {
    for (long listed : ProgramsOnAccessibilityBus(address))
      if (listed == process) return true;
    return false;
  });
}

// Konversation with a home of its own in `folder`, joined as "lqk" to `channel` of the server on
// `port`, its channel's tab in front ("<channel> — Konversation") and the program listed on the
// accessibility bus at `bus`. Ok() or `failure` says whether all of it came.
class KonversationChat {
 public:
  KonversationChat(const std::filesystem::path& folder, const std::string& display, int port,
                   const std::string& channel, const std::string& bus)
      : folder_(folder), title_(channel + " — Konversation") {
    const std::filesystem::path home = folder / "home";
    std::filesystem::create_directories(home);
    const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    pid_ = lq::testing::StartChild({"konversation", "--server", "127.0.0.1", "--port", std::to_string(port),
                                    "--nick", "lqk", "--channel", channel},
                                   Log(),
                                   {{"DISPLAY", display},
                                    {"DBUS_SESSION_BUS_ADDRESS", session ? session : ""},
                                    {"HOME", home.string()},
                                    {"XDG_CONFIG_HOME", (home / ".config").string()},
                                    {"XDG_DATA_HOME", (home / ".local/share").string()}});
    // Its main window shows the server's tab first; Alt+2 brings the channel's, as a user does.
    lq::testing::XDesktop x(display);
    x.WaitFor(std::chrono::seconds(180), [&] {
      for (lq::testing::XWindowId w : x.ClientList()) {
        const std::string title = x.Title(w);
        if (title == title_) {
          window_ = w;
          return true;
        }
        if (title == "127.0.0.1 — Konversation") {
          x.Activate(w);
          lq::testing::RunOnDisplay(display, {"xdotool", "key", "--clearmodifiers", "alt+2"});
        }
      }
      return false;
    });
    if (window_ == 0) {
      failure = "Konversation did not show " + channel;
      return;
    }
    if (!ListedOnAccessibilityBus(bus, pid_)) failure = "Konversation is not on the accessibility bus";
  }
  ~KonversationChat() { lq::testing::EndChild(pid_); }
  KonversationChat(const KonversationChat&) = delete;
  KonversationChat& operator=(const KonversationChat&) = delete;

  bool Ok() const { return failure.empty(); }
  lq::testing::XWindowId Window() const { return window_; }
  const std::string& Title() const { return title_; }
  std::filesystem::path Log() const { return folder_ / "konversation.log"; }

  std::string failure;

 private:
  std::filesystem::path folder_;
  std::string title_;
  pid_t pid_ = -1;
  lq::testing::XWindowId window_ = 0;
};

}  // namespace lq::e2e
