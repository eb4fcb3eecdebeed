#pragma once
// What a Wayland compositor offers of its own to reach the X windows of its Xwayland: sway's
// IPC (its socket named by $SWAYSOCK) focuses a window on request, where an EWMH activation
// request only marks it urgent (sway's default `focus_on_window_activation urgent`).
#include <cstddef>
#include <string>

namespace lq::platform {

// Whole writes and reads on a local socket (sway's IPC): a write never raises SIGPIPE, and a read
// waits at most kSocketAnswerWaitMs for each piece; false when the peer went or did not answer.
inline constexpr int kSocketAnswerWaitMs = 1000;
bool WriteAll(int fd, const char* bytes, std::size_t size);
bool ReadAll(int fd, char* bytes, std::size_t size);

// The sway IPC socket of this session ($SWAYSOCK); "" when the session is no sway one.

std::string SwaySocket();

// Runs one sway command over its IPC socket; whether sway says it succeeded.
bool RunSwayCommand(const std::string& socket, const std::string& command);

// Asks sway to focus the Xwayland window `x_window` (its criteria `[id=...]`).
bool SwayFocusXWindow(const std::string& socket, unsigned long x_window);

}  // namespace lq::platform
