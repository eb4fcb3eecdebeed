#pragma once
// Polari (GTK 4) as a chat on a desktop of the test's own, with a session bus of its own: an IRC
// account of Telepathy's (mission control with a home of its own, telepathy-idle started by the
// bus) on the suite's ngircd, the room among Polari's saved rooms and joined through Polari's
// own action (join-room, as its join dialog asks for it), its window titled after the room, and the program
// listed on the accessibility bus. Its web requests (the public paste service it offers for long pastes) go
// to a proxy the test names: nothing leaves the machine, and an upload shows as a connection.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e/command_output.h"
#include "e2e/eventually.h"
#include "e2e/konversation_chat.h"
#include "fixtures/irc_chat/irc_chat.h"

namespace lq::e2e {

// Mission control as Debian installs it (not on the PATH).
inline constexpr const char* kMissionControl = "/usr/lib/telepathy/mission-control-5";

// A listening socket on 127.0.0.1 that counts the connections made to it and keeps what each
// first sent: where a program's proxy points, every request it makes shows here.
class ConnectionCatcher {
 public:
  ConnectionCatcher() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    port_ = ntohs(address.sin_port);
  }
  ~ConnectionCatcher() {
    for (int client : clients_) ::close(client);
    if (fd_ >= 0) ::close(fd_);
  }
  ConnectionCatcher(const ConnectionCatcher&) = delete;
  ConnectionCatcher& operator=(const ConnectionCatcher&) = delete;
  bool Ok() const { return port_ != 0; }
  int Port() const { return port_; }
  // What the connections made so far first sent (each kept open: its program waits on it).
  std::vector<std::string> Requests() {
    for (int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC); client >= 0;
         client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)) {
      clients_.push_back(client);
      requests_.emplace_back();
    }
    for (std::size_t i = 0; i < clients_.size(); ++i) {
      pollfd ready{clients_[i], POLLIN, 0};
      char buffer[512];
      if (::poll(&ready, 1, 0) > 0) {
        const ssize_t got = ::recv(clients_[i], buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) requests_[i].append(buffer, static_cast<std::size_t>(got));
      }
    }
    return requests_;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::vector<int> clients_;
  std::vector<std::string> requests_;
};

// Polari with a home of its own in `folder`, its account "lqpolari" on the server on `port`, in
// `channel` (its window titled with the room's name, "#" left off), its web requests through
// the proxy on 127.0.0.1:`proxy_port`, listed on the accessibility bus at `bus`. The session
// bus is the one DBUS_SESSION_BUS_ADDRESS names (the desktop's own). Ok() or `failure` says
// whether all of it came.
class PolariChat {
 public:
  PolariChat(const std::filesystem::path& folder, const std::string& display, int port,
             const std::string& channel, int proxy_port, const std::string& bus)
      : folder_(folder), title_(channel.substr(channel.rfind('#') + 1)) {
    const std::filesystem::path home = folder / "home";
    std::filesystem::create_directories(home);
    const std::string proxy = "http://127.0.0.1:" + std::to_string(proxy_port);
    const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    environment_ = {{"DISPLAY", display},
                    {"DBUS_SESSION_BUS_ADDRESS", session ? session : ""},
                    {"HOME", home.string()},
                    {"XDG_CONFIG_HOME", (home / ".config").string()},
                    {"XDG_DATA_HOME", (home / ".local/share").string()},
                    {"XDG_CACHE_HOME", (home / ".cache").string()},
                    {"GSETTINGS_BACKEND", "keyfile"},
                    {"LC_ALL", "C.UTF-8"},
                    {"LANGUAGE", "en"},
                    {"http_proxy", proxy},
                    {"https_proxy", proxy},
                    {"HTTP_PROXY", proxy},
                    {"HTTPS_PROXY", proxy},
                    {"all_proxy", proxy},
                    {"no_proxy", ""}};
    // Mission control of the test's own, its accounts in the home above, before anything asks
    // the bus for one (which would start one with the user's home).
    mission_control_ =
        lq::testing::StartChild({kMissionControl}, folder / "mission-control.log", environment_);
    if (!Eventually(std::chrono::seconds(60), [&] {
          return Run("dbus-send --session --print-reply --dest=org.freedesktop.DBus / "
                     "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Telepathy.AccountManager")
                     .find("boolean true") != std::string::npos;
        })) {
      failure = "mission control did not come on the session bus";
      return;
    }
    account_ = Trimmed(
        Run("mc-tool add idle/irc lqpolari string:account=lqpolari string:server=127.0.0.1 uint:port=" +
            std::to_string(port) + " string:fullname=lqpolari string:username=lqpolari"));
    if (account_.rfind("idle/irc/", 0) != 0) {
      failure = "mc-tool made no account: " + account_;
      return;
    }
    Run("mc-tool enable " + account_);
    // The room among Polari's saved ones, as after a user's first run: Polari then shows its main
    // window (with none saved it opens its first-run setup instead).
    Run("gsettings set org.gnome.Polari saved-channel-list \"[{'account': "
        "<'/org/freedesktop/Telepathy/Account/" +
        account_ + "'>, 'channel': <'" + channel + "'>}]\"");
    pid_ = lq::testing::StartChild({"polari"}, Log(), environment_);
    lq::testing::XDesktop x(display);
    const auto find_window = [&](const std::string& title) {
      for (lq::testing::XWindowId w : x.ClientList())
        if (x.WmClass(w).first == "polari" && x.Title(w) == title) return w;
      return lq::testing::XWindowId{0};
    };
    if (!x.WaitFor(std::chrono::seconds(180), [&] { return find_window("Polari") != 0; })) {
      failure = "Polari did not show its window";
      return;
    }
    Run("mc-tool request " + account_ + " online");
    // Asked again until the room is there: Polari takes the request once the account is online.
    const std::string join =
        "gdbus call --session --dest org.gnome.Polari --object-path /org/gnome/Polari "
        "--method org.gtk.Actions.Activate join-room \"[<('/org/freedesktop/Telepathy/Account/" +
        account_ + "', '" + channel + "', true)>]\" \"{}\"";
    x.WaitFor(std::chrono::seconds(180), [&] {
      window_ = find_window(title_);
      if (window_ == 0) Run(join);
      return window_ != 0;
    });
    if (window_ == 0) {
      failure = "Polari did not open " + channel;
      return;
    }
    if (!ListedOnAccessibilityBus(bus, pid_)) failure = "Polari is not on the accessibility bus";
  }
  ~PolariChat() {
    lq::testing::EndChild(pid_);
    lq::testing::EndChild(mission_control_);
  }
  PolariChat(const PolariChat&) = delete;
  PolariChat& operator=(const PolariChat&) = delete;

  bool Ok() const { return failure.empty(); }
  lq::testing::XWindowId Window() const { return window_; }
  const std::string& Title() const { return title_; }
  std::filesystem::path Log() const { return folder_ / "polari.log"; }

  std::string failure;

 private:
  static std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
  }
  // A command with Polari's environment; its output.
  std::string Run(const std::string& command) const {
    std::string line;
    for (const auto& [name, value] : environment_) line += name + "='" + value + "' ";
    return CommandOutput(line + command + " 2>&1");
  }

  std::filesystem::path folder_;
  std::string title_;
  std::vector<std::pair<std::string, std::string>> environment_;
  std::string account_;
  pid_t mission_control_ = -1;
  pid_t pid_ = -1;
  lq::testing::XWindowId window_ = 0;
};

}  // namespace lq::e2e
