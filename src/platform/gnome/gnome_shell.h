#pragma once
// The program's extension inside GNOME Shell, over the session bus: on GNOME's Wayland session
// no protocol lets another program list, activate or type into native windows, so the
// extension (installed with the program under share/gnome-shell/extensions) does it from inside
// the compositor. It answers at org.gnome.Shell, object /io/github/lqplan/ChatDesktop.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/chat_desktop.h"

namespace lq::platform::gnome {

// A window as the shell lists it.
struct ShellWindow {
  std::uint64_t id = 0;    // mutter's id of it, unique for the shell's run
  std::uint32_t x_id = 0;  // the X window of an Xwayland window; 0 for a native one
  std::string title;
  std::string app;     // a native window's app id, an X window's class
  bool normal = true;  // an ordinary window, not a dialog, menu or the like
  bool operator==(const ShellWindow&) const = default;
  bool Native() const { return x_id == 0; }
};

struct ShellWindows {
  std::vector<ShellWindow> windows;  // in mutter's order
  std::uint64_t focus = 0;           // the window with the focus; 0 when none has it
  bool operator==(const ShellWindows&) const = default;
};

// The extension's list of windows read; nullopt when `json` is none. A window without an id is
// left out: it cannot be named again.
std::optional<ShellWindows> ParseShellWindows(std::string_view json);

// The chord as the extension names it.
std::string ChordName(KeyChord chord);

// The extension's answer to a chord read; NotFocused for an answer it never gives.
KeyResult ChordResult(std::string_view answer);

// Whether GNOME Shell serves the session bus of this session (org.gnome.Shell).
bool ShellRunning();

// Whether the shell shows its overview (the shell's own OverviewActive); nullopt when it did not
// say. While it shows, the shell holds the keyboard and pointer, and mutter makes no window
// active at any program's request.
std::optional<bool> OverviewShows();

// The calls on the extension; each waits at most a few seconds for its answer.
class ShellExtension {
 public:
  // Whether the extension answers.
  static bool Answers();
  static std::optional<ShellWindows> Windows();
  static bool Activate(std::uint64_t id);
  // How long the user has left keyboard and pointer alone (the extension's own keys not
  // counted); nullopt when the extension did not say.
  static std::optional<std::chrono::milliseconds> UserIdle();
  // Presses `chord` into the window `id` if, in the same turn of the compositor, that window has
  // the focus, no modifier is held, no modal dialog of the shell holds the keyboard and the user
  // has been quiet for `quiet`.
  static KeyResult PressChord(std::uint64_t id, KeyChord chord, std::chrono::milliseconds quiet);
};

}  // namespace lq::platform::gnome
