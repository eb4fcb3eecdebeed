#pragma once
// The Wayland clipboard read the compositor's own way for a program without a window of its
// own: the data-control protocol (zwlr_data_control_manager_v1, offered by KWin and the wlroots
// compositors), over a Wayland connection of its own. The compositor announces what is copied
// as soon as the device is made; KWin 5 says nothing at all when nothing is, which a round trip
// right after tells apart (a reader that waits for the announcement, as wl-paste does, waits
// until something gets copied).
#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace lq::platform {

// What the Wayland clipboard holds: text as text, anything else in the first form its owner
// offers (a MIME type).
struct WaylandClip {
  std::string type;
  std::string content;
};

// What a look at the Wayland clipboard found.
struct WaylandClipboardLook {
  bool read = false;                // the compositor answered (and the content came in whole)
  std::optional<WaylandClip> clip;  // what it holds; nullopt when nothing is copied
};

// The form a copied content is read in: text as text, anything else the first form offered.
std::string ChosenClipType(const std::vector<std::string>& types);
// Reads `fd` to its end; false when it did not end by `deadline` or `stop` was requested.
bool ReadClipToEnd(int fd, std::string& content, std::chrono::steady_clock::time_point deadline,
                   const std::stop_token& stop);

// Reads the Wayland clipboard of $WAYLAND_DISPLAY. Not read when there is no such display, it
// offers no data-control, or the owner did not hand the content over within `timeout` (or
// `stop` was requested).
WaylandClipboardLook ReadWaylandClipboard(std::chrono::milliseconds timeout, std::stop_token stop);

}  // namespace lq::platform
