#pragma once
// The handles of native Wayland windows beside X window ids in one list: the compositor's own
// number of the window (sway's container id; the number KWin's back-end gives each window as
// it first lists it) with the top bit set. An X id never has it (X ids are 29 bits wide), and
// both number their windows from 1 upwards, so the two kinds never collide.
#include <cstdint>
#include <optional>

#include "core/platform/chat_desktop.h"

namespace lq::platform::native {

inline constexpr WindowHandle kNativeBit = 0x80000000u;

inline bool IsNativeHandle(WindowHandle handle) { return (handle & kNativeBit) != 0; }

// The handle of the compositor's window `number`; nullopt for a number that does not fit.
inline std::optional<WindowHandle> NativeHandle(std::int64_t number) {
  if (number <= 0 || number >= static_cast<std::int64_t>(kNativeBit)) return std::nullopt;
  return kNativeBit | static_cast<WindowHandle>(number);
}

// The compositor's number of the window of a native handle.
inline std::int64_t NativeNumber(WindowHandle handle) {
  return static_cast<std::int64_t>(handle & ~kNativeBit);
}

}  // namespace lq::platform::native
