#pragma once
// KWin started headless for a test (`kwin_wayland --virtual --xwayland`), inside a D-Bus
// session of its own; its first client says where Xwayland, the Wayland socket and the session
// bus are. The test reads KWin's own word on its windows through KWin's scripting: a script
// loaded over D-Bus prints them into KWin's log.
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/command_output.h"
#include "e2e/compositor_session.h"
#include "e2e/eventually.h"
#include "e2e/listed_windows.h"

namespace lq::e2e {

// One window as KWin lists it.
using KwinListed = ListedWindow;

// KWin on a virtual output with Xwayland. The packaged binary carries a file capability
// (CAP_SYS_RESOURCE) that a container may refuse to exec; a copy of it carries none and runs.
// `environment` (NAME=value) is KWin's besides (XDG_DATA_DIRS: where its desktop entries are).
class KwinSession {
 public:
  explicit KwinSession(std::vector<std::string> environment = {}) : run_("/tmp/lq_kwin_e2e_XXXXXX") {
    const std::filesystem::path folder = run_.Folder();
    if (folder.empty()) return;
    std::error_code error;
    std::filesystem::copy_file("/usr/bin/kwin_wayland", folder / "kwin_wayland", error);
    if (error) return;
    const std::filesystem::path say = run_.Write(
        "say.sh",
        "#!/bin/sh\n" +
            run_.SayCommand("$DISPLAY $WAYLAND_DISPLAY $DBUS_SESSION_BUS_ADDRESS ${XAUTHORITY:-none}") + "\n",
        0700);
    ok_ = run_.Start({{(folder / "kwin_wayland").string(), "--virtual", "--xwayland", "--no-lockscreen",
                       "--socket", "lqkwin", "--width", "1280", "--height", "800", say.string()},
                      std::move(environment)}) &&
          run_.WaitUntilSaid(std::chrono::seconds(120), 4);
  }
  bool Ok() const { return ok_; }
  bool Ended() const { return run_.Ended(); }
  std::string Display() const { return run_.Said(0); }
  std::string Wayland() const { return run_.Said(1); }
  std::string Bus() const { return run_.Said(2); }
  std::string XAuthority() const { return run_.Said(3) == "none" ? std::string() : run_.Said(3); }
  std::string RuntimeFolder() const { return run_.Folder().string(); }
  std::string Log() const { return run_.Log(); }
  std::string WaylandClient(const std::string& command) const {
    return run_.WaylandClient(Wayland(), command);
  }
  std::string WaylandClipboard() const { return run_.WaylandClipboard(Wayland()); }

  // Loads `script` (KWin's JavaScript) as `name` and runs it; it stays loaded for KWin's run.
  // Whether KWin took it.
  bool RunScript(const std::string& name, const std::string& script) {
    const std::filesystem::path file = run_.Write(name + ".js", script);
    std::string id = CommandOutput(
        "dbus-send --session --print-reply --dest=org.kde.KWin /Scripting org.kde.kwin.Scripting.loadScript "
        "string:" +
        file.string() + " string:" + name + " | awk '/int32/ {print $2}'");
    while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back()))) id.pop_back();
    if (id.empty() || id == "-1") return false;
    return CommandStatus(("dbus-send --session --print-reply --dest=org.kde.KWin /" + id +
                          " org.kde.kwin.Script.run >/dev/null 2>&1")) == 0;
  }

  // KWin's windows, in its order; empty when KWin did not run the script. The test's
  // DBUS_SESSION_BUS_ADDRESS must be KWin's.
  std::vector<KwinListed> Windows() {
    const std::string mark = "LQW" + std::to_string(++scripts_);
    const std::filesystem::path script =
        run_.Write(mark + ".js",
                   "var all = workspace.windowList ? workspace.windowList() : workspace.clientList();\n"
                   "var front = workspace.activeWindow !== undefined ? workspace.activeWindow : "
                   "workspace.activeClient;\n"
                   "for (var i = 0; i < all.length; ++i) {\n"
                   "  var w = all[i];\n"
                   "  print(\"" +
                       mark +
                       " \" + (w === front ? 1 : 0) + \" \" + (typeof w.windowId === \"number\" && "
                       "w.windowId > 0 ? 1 : 0)"
                       " + \" \" + (w.desktopFileName || w.resourceClass || \"-\") + \" \" + w.caption);\n"
                       "}\n"
                       "print(\"" +
                       mark + " end\");\n");
    std::string id = CommandOutput(
        "dbus-send --session --print-reply --dest=org.kde.KWin /Scripting org.kde.kwin.Scripting.loadScript "
        "string:" +
        script.string() + " string:" + mark + " | awk '/int32/ {print $2}'");
    while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back()))) id.pop_back();
    if (id.empty()) return {};
    CommandStatus(("dbus-send --session --print-reply --dest=org.kde.KWin /" + id +
                   " org.kde.kwin.Script.run >/dev/null 2>&1"));
    std::vector<KwinListed> windows;
    const bool printed = Eventually(std::chrono::seconds(30), [&] {
      windows.clear();
      std::istringstream log(Log());
      for (std::string line; std::getline(log, line);) {
        const std::size_t at = line.find(mark + " ");
        if (at == std::string::npos) continue;
        std::istringstream words(line.substr(at + mark.size() + 1));
        std::string first;
        words >> first;
        if (first == "end") return true;
        KwinListed window;
        window.active = first == "1";
        std::string x11;
        words >> x11 >> window.app;
        window.x11 = x11 == "1";
        std::getline(words >> std::ws, window.title);
        windows.push_back(window);
      }
      return false;
    });
    CommandStatus(
        ("dbus-send --session --print-reply --dest=org.kde.KWin /Scripting "
         "org.kde.kwin.Scripting.unloadScript string:" +
         mark + " >/dev/null 2>&1"));
    return printed ? windows : std::vector<KwinListed>();
  }

 private:
  CompositorRun run_;
  bool ok_ = false;
  int scripts_ = 0;
};

}  // namespace lq::e2e
