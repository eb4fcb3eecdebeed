#pragma once
// The handles of native Wayland windows beside X window ids in one list: sway's container id
// with the top bit set. An X id never has it (X ids are 29 bits wide), and sway numbers its
// containers from 1 upwards, so the two kinds never collide.
#include <cstdint>
#include <optional>

#include "core/platform/chat_desktop.h"

namespace lq::platform::wlroots {

inline constexpr WindowHandle kNativeBit = 0x80000000u;

inline bool IsNativeHandle(WindowHandle handle) { return (handle & kNativeBit) != 0; }

// The handle of sway's container `con_id`; nullopt for an id that does not fit.
inline std::optional<WindowHandle> NativeHandle(std::int64_t con_id) {
  if (con_id <= 0 || con_id >= static_cast<std::int64_t>(kNativeBit)) return std::nullopt;
  return kNativeBit | static_cast<WindowHandle>(con_id);
}

inline std::int64_t ConId(WindowHandle handle) { return static_cast<std::int64_t>(handle & ~kNativeBit); }

}  // namespace lq::platform::wlroots
