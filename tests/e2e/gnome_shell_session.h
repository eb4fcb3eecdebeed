#pragma once
// GNOME Shell started headless for a test (`gnome-shell --wayland --headless --virtual-monitor`),
// inside a D-Bus session of its own, with the program's extension from the build folder (its
// share folder first on XDG_DATA_DIRS) enabled before the shell starts, or left off for the user
// to turn on. The shell asks the system
// bus for the login manager at its start: it gets a bus of its own, where none answers, so
// nothing of the machine's logind is touched. The test reads the shell's word on its windows
// through the extension's list (the shell offers no other program a list of them).
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "e2e/command_output.h"
#include "e2e/compositor_session.h"
#include "e2e/listed_windows.h"

namespace lq::e2e {

class GnomeShellSession {
 public:
  // `share`: the build folder's share folder, holding gnome-shell/extensions; `with_extension`:
  // whether the program's extension is on as the shell starts. The shell is ready once it
  // answers on its bus and, `with_extension`, the extension does too.
  GnomeShellSession(const std::filesystem::path& share, bool with_extension)
      : run_("/tmp/lq_gnome_e2e_XXXXXX") {
    if (run_.Folder().empty()) return;
    const std::string enabled =
        with_extension ? "\"['lqplan-legacy@lqplan.github.io', 'lqplan@lqplan.github.io']\"" : "\"@as []\"";
    const std::string start =
        "dbus-daemon --session --fork --print-address=3 3>\"$HOME/system_bus\" || exit 1\n"
        "export DBUS_SYSTEM_BUS_ADDRESS=\"$(cat \"$HOME/system_bus\")\"\n"
        "gsettings set org.gnome.shell enabled-extensions " +
        enabled + " || exit 1\n" + run_.SayCommand("$DBUS_SESSION_BUS_ADDRESS") +
        "\nexec gnome-shell --wayland --headless --virtual-monitor 1280x1024 --wayland-display lqgnome\n";
    const std::filesystem::path script = run_.Write("start.sh", start, 0700);
    if (!run_.Start({{"sh", script.string()}, {"XDG_DATA_DIRS=" + share.string() + ":/usr/share"}, true}) ||
        !run_.WaitUntilSaid(std::chrono::seconds(120), 1))
      return;
    // Xwayland's display as mutter names it, and the cookie it reads.
    const std::string said = "Using public X11 display ";
    ok_ = run_.WaitFor(std::chrono::seconds(180), [&] {
      const std::string log = Log();
      const std::size_t at = log.find(said);
      if (at == std::string::npos) return false;
      display_ = log.substr(at + said.size(), log.find_first_of(", \n", at + said.size()) - at - said.size());
      for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(run_.Folder()))
        if (entry.path().filename().string().rfind(".mutter-Xwaylandauth.", 0) == 0) cookie_ = entry.path();
      return !cookie_.empty() && !ShellVersion().empty() && (!with_extension || Answers());
    });
  }
  bool Ok() const { return ok_; }
  bool Ended() const { return run_.Ended(); }
  const std::string& Display() const { return display_; }
  std::string Bus() const { return run_.Said(0); }
  std::string Cookie() const { return cookie_.string(); }
  std::string Wayland() const { return "lqgnome"; }
  std::string RuntimeFolder() const { return run_.Folder().string(); }
  std::string Log() const { return run_.Log(); }

  // The shell's version as it says on its bus; "" before it does.
  std::string ShellVersion() const {
    return ShellCall("org.freedesktop.DBus.Properties.Get org.gnome.Shell ShellVersion");
  }

  // Whether the shell shows its overview (as it does when a session starts); nullopt when the
  // shell did not say.
  std::optional<bool> OverviewActive() const {
    const std::string said = ShellCall("org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive");
    if (said.find("<true>") != std::string::npos) return true;
    if (said.find("<false>") != std::string::npos) return false;
    return std::nullopt;
  }

  // The user leaves the overview (the Super key, or the Activities button, does the same):
  // whether the shell no longer shows it.
  bool LeaveOverview() const {
    ShellCall("org.freedesktop.DBus.Properties.Set org.gnome.Shell OverviewActive '<false>'");
    return OverviewActive() == false;
  }

  // Whether the extension answers on the shell's bus.
  bool Answers() const { return !Call("Focus").empty(); }

  // Runs `command` (a shell command line) as the user of the shell's session would; what it
  // printed, then its status.
  std::string RunInSession(const std::string& command) const {
    return CommandOutput("export DBUS_SESSION_BUS_ADDRESS='" + Bus() + "'; " + command +
                         " 2>&1; echo \"status $?\"");
  }

  // The shell's windows, in mutter's order; empty when the extension did not answer.
  std::vector<ListedWindow> Windows() const {
    const std::string json = Call("ListWindows");
    std::smatch focus;
    if (!std::regex_search(json, focus, std::regex("\"focus\":\"([0-9]*)\""))) return {};
    static const std::regex window(
        "\\{\"id\":\"([0-9]+)\",\"title\":\"((?:[^\"\\\\]|\\\\.)*)\",\"app\":\"((?:[^\"\\\\]|\\\\.)*)\","
        "\"normal\":(?:true|false),\"x\":([0-9]+)");
    std::vector<ListedWindow> windows;
    for (std::sregex_iterator it(json.begin(), json.end(), window), end; it != end; ++it)
      windows.push_back({(*it)[1] == focus[1].str(), (*it)[4] != "0", (*it)[1], (*it)[3], (*it)[2]});
    return windows;
  }

  // Makes the window of mutter's id `id` the focused one, as the user clicking it would.
  bool Activate(const std::string& id) const {
    return Call("Activate", id).find("true") != std::string::npos;
  }

 private:
  // The answer of `method_and_arguments` on the shell's own object as gdbus prints it; "" when
  // it gave none.
  std::string ShellCall(const std::string& method_and_arguments) const {
    return CommandOutput("DBUS_SESSION_BUS_ADDRESS='" + Bus() +
                         "' gdbus call --session --timeout 20 --dest org.gnome.Shell --object-path "
                         "/org/gnome/Shell --method " +
                         method_and_arguments + " 2>/dev/null");
  }

  // The answer of the extension's `method` as gdbus prints it; "" when it gave none.
  std::string Call(const std::string& method, const std::string& arguments = "") const {
    return CommandOutput("DBUS_SESSION_BUS_ADDRESS='" + Bus() +
                         "' gdbus call --session --timeout 20 --dest org.gnome.Shell --object-path "
                         "/io/github/lqplan/ChatDesktop --method io.github.lqplan.ChatDesktop." +
                         method + " " + arguments + " 2>/dev/null");
  }

  CompositorRun run_;
  std::filesystem::path cookie_;
  std::string display_;
  bool ok_ = false;
};

}  // namespace lq::e2e
