#pragma once
// KWin's own word on its windows, asked through a script (KWin's JavaScript, run over D-Bus):
// every window it manages with KWin's id of it, whether it is an Xwayland one, and the one in
// front. The script's answer read, and KWin's ids given the numbers native handles are made of.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/native/window_numbers.h"

namespace lq::platform::kwin {

// A window of KWin's.
struct KwinWindow {
  std::string id;          // KWin's id of it (internalId, a UUID in braces), unique for KWin's run
  std::uint32_t x_id = 0;  // the X window of an Xwayland window; 0 for a native one
  std::string title;       // its caption; "" when it has none
  std::string app_id;      // a native window's app id (its desktop file name, else its class)
  bool normal = true;      // an ordinary window: not a dialog, menu, panel, notification, ...
  std::int64_t pid = 0;
  bool operator==(const KwinWindow&) const = default;
  bool Native() const { return x_id == 0; }
};

struct KwinWindows {
  std::vector<KwinWindow> windows;  // in KWin's order (oldest first)
  std::string active;               // the id of the window in front; "" when none is
  bool operator==(const KwinWindows&) const = default;
};

// The script that lists the windows; it answers with what ParseKwinWindows reads.
extern const char kListWindowsScript[];

// The script's answer, or nullopt when `json` is none (not JSON, no list of windows). A window
// without an id is left out: it cannot be named again.
std::optional<KwinWindows> ParseKwinWindows(std::string_view json);

// The script that makes the window of KWin's id `id` active; it answers "given" when it did,
// "gone" when no such window is.
std::string ActivateScript(const std::string& id);

// KWin's ids given the numbers native handles are made of.
using KwinNumbers = native::WindowNumbers;

}  // namespace lq::platform::kwin
