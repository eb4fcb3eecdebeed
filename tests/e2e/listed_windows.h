#pragma once
// A compositor's windows as a test reads them through the compositor's own word (KWin's
// scripting, GNOME Shell's extension): one found by its program and title, the one in front,
// and the whole list for a failure's message.
#include <optional>
#include <string>
#include <vector>

namespace lq::e2e {

struct ListedWindow {
  bool active = false;  // in front, with the focus
  bool x11 = false;     // an Xwayland window
  std::string id;       // the compositor's id of it, where the test needs one
  std::string app;      // a native window's app id (desktop file name), else its class
  std::string title;
};

// The window of `app` whose title holds `part`; nullopt when there is none.
inline std::optional<ListedWindow> WindowOf(const std::vector<ListedWindow>& windows, const std::string& app,
                                            const std::string& part) {
  for (const ListedWindow& window : windows)
    if (window.app == app && window.title.find(part) != std::string::npos) return window;
  return std::nullopt;
}

// The window in front ("x " or "native ", then its title); "" when none is.
inline std::string Front(const std::vector<ListedWindow>& windows) {
  for (const ListedWindow& window : windows)
    if (window.active) return (window.x11 ? "x " : "native ") + window.title;
  return "";
}

inline std::string Listing(const std::vector<ListedWindow>& windows) {
  std::string text;
  for (const ListedWindow& w : windows)
    text += std::string(w.active ? "* " : "  ") + (w.x11 ? "x " : "native ") + w.app + " " + w.title + "\n";
  return text;
}

}  // namespace lq::e2e
