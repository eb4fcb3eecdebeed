#pragma once
// What a Wayland compositor offers of its own to reach the X windows of its Xwayland: sway's
// IPC (its socket named by $SWAYSOCK) focuses a window on request, where an EWMH activation
// request only marks it urgent (sway's default `focus_on_window_activation urgent`).
#include <cstdint>
#include <optional>
#include <string>

namespace lq::platform {

// The sway IPC socket of this session ($SWAYSOCK); "" when the session is no sway one.
std::string SwaySocket();

// sway's IPC messages (the i3 IPC: "i3-ipc", a 32-bit length and type, then the payload; JSON
// answers), one connection per question.
enum class SwayMessage : std::uint32_t {
  RunCommand = 0,
  GetTree = 4,
  GetInputs = 100,
};

// sway's answer to one message on the socket `socket`; nullopt when the socket could not be
// reached or gave no whole answer within a second.
std::optional<std::string> AskSway(const std::string& socket, SwayMessage message,
                                   const std::string& payload = {});

// Runs `command` (sway's own command language); whether sway says every part of it succeeded.
bool RunSwayCommand(const std::string& socket, const std::string& command);

// Asks sway to focus the Xwayland window `x_window` (its criteria `[id=...]`).
bool SwayFocusXWindow(const std::string& socket, unsigned long x_window);

}  // namespace lq::platform
