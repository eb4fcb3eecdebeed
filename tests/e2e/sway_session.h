#pragma once
// sway started headless for a test, with Xwayland, as an ordinary user (nobody when the test
// runs as root: sway refuses root), inside a D-Bus session of its own. Its first client says
// where Xwayland, the IPC socket and the Wayland socket are, and lets the test's user on that
// X server.
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "e2e/command_output.h"
#include "e2e/compositor_session.h"

namespace lq::e2e {

// The window with sway's focus in SwaySession::Windows()'s lines ("app_id title" or "x:id
// title"); "" when none has it.
inline std::string SwayFocused(const std::string& windows) {
  std::istringstream in(windows);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("1 ", 0) == 0) return line.substr(2);
  return "";
}

class SwaySession {
 public:
  SwaySession() : run_("/tmp/lq_sway_e2e_XXXXXX", true) {
    if (run_.Folder().empty()) return;
    const std::string me = ::getpwuid(::geteuid()) != nullptr ? ::getpwuid(::geteuid())->pw_name : "root";
    const std::filesystem::path config = run_.Write(
        "config",
        "xwayland enable\n"
        "exec sh -c 'xhost +si:localuser:" +
            me + " >/dev/null 2>&1; " + run_.SayCommand("$DISPLAY $SWAYSOCK $WAYLAND_DISPLAY") + "'\n");
    ok_ = !config.empty() &&
          run_.Start(
              {{"sway", "-c", config.string()}, {"WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1"}}) &&
          run_.WaitUntilSaid(std::chrono::seconds(120), 3);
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
  // The runtime folder sway runs with, and its Wayland socket's name in it.
  std::string RuntimeFolder() const { return run_.Folder().string(); }
  std::string WaylandName() const { return run_.Said(2); }
  // The Wayland socket as WAYLAND_DISPLAY names it (a path needs no runtime folder).
  std::string WaylandSocket() const { return (run_.Folder() / run_.Said(2)).string(); }
  // Runs a command of sway's (swaymsg); whether sway took it.
  bool Run(const std::string& command) const {
    return CommandStatus(("swaymsg -q -s " + Socket() + " -- \"" + command + "\"")) == 0;
  }
  // sway's own word on its windows, one a line, as swaymsg's get_tree gives it:
  // "<focused 0|1> <app_id or x:window id> <title>".
  std::string Windows() const {
    return CommandOutput("swaymsg -r -s " + Socket() +
                         " -t get_tree | python3 -c '"
                         "import json,sys\n"
                         "def walk(n):\n"
                         "  if n.get(\"pid\"):\n"
                         "    who = n.get(\"app_id\") or \"x:%d\" % (n.get(\"window\") or 0)\n"
                         "    print(int(n.get(\"focused\", False)), who, n.get(\"name\") or \"\")\n"
                         "  for c in n.get(\"nodes\", []) + n.get(\"floating_nodes\", []): walk(c)\n"
                         "walk(json.load(sys.stdin))'");
  }

 private:
  CompositorRun run_;
  bool ok_ = false;
};

}  // namespace lq::e2e
