#pragma once
// KWin as the program's native send meets it: the program's desktop entry in a folder of the
// test's own, which KWin reads as it starts (its Exec line names the test's copy of the program:
// KWin grants the interfaces an entry names to the program it runs), and the test's own clients
// and every program it starts made clients of KWin's session.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/files.h"
#include "e2e/kwin_session.h"

namespace lq::e2e {

// The program's desktop entry as the package installs it, in `data`/applications, naming
// `program`; `with_fake_input`: with the key that grants it KWin's fake input.
inline void WriteProgramEntry(const std::filesystem::path& data, const std::filesystem::path& program,
                              bool with_fake_input) {
  std::filesystem::create_directories(data / "applications");
  WriteFile(data / "applications" / "io.github.lqplan.lqplan.desktop",
            "[Desktop Entry]\nType=Application\nName=lqplan\nExec=" + program.string() +
                "\nTerminal=false\n" +
                (with_fake_input ? "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n" : ""));
}

// KWin started into `kwin`, with `data` before the system's folders of desktop entries (and
// `environment`, NAME=value, besides); once it runs, the test's own clients and what it starts
// from here on are clients of its session.
inline KwinSession& StartKwinSession(std::optional<KwinSession>& kwin, const std::filesystem::path& data,
                                     std::vector<std::string> environment = {}) {
  environment.push_back("XDG_DATA_DIRS=" + data.string() + ":/usr/share");
  kwin.emplace(std::move(environment));
  if (kwin->Ok()) {
    ::setenv("WAYLAND_DISPLAY", kwin->Wayland().c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", kwin->RuntimeFolder().c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", kwin->Bus().c_str(), 1);
    ::setenv("XDG_SESSION_TYPE", "wayland", 1);
    if (!kwin->XAuthority().empty()) ::setenv("XAUTHORITY", kwin->XAuthority().c_str(), 1);
  }
  return *kwin;
}

// Leaves the session StartKwinSession made the test's.
inline void LeaveKwinSession() {
  for (const char* name : {"XDG_SESSION_TYPE", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
    ::unsetenv(name);
}

}  // namespace lq::e2e
