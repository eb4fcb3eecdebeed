#pragma once
// The protocol objects of a WaylandLink, shared by its files: the link itself (globals, keys,
// clipboard) and its watch on the seat's input.
#include <ext-idle-notify-v1-client-protocol.h>
#include <fake-input-client-protocol.h>
#include <idle-client-protocol.h>
#include <virtual-keyboard-unstable-v1-client-protocol.h>
#include <wayland-client.h>
#include <wlr-data-control-unstable-v1-client-protocol.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/native/wayland_link.h"

namespace lq::platform::native {

// How long a round trip to the compositor may take.
inline constexpr auto kRoundTrip = std::chrono::milliseconds(2000);

struct WaylandLink::Objects {
  wl_registry* registry = nullptr;
  wl_seat* seat = nullptr;
  zwlr_data_control_manager_v1* data_control = nullptr;
  zwlr_data_control_device_v1* device = nullptr;
  zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
  zwp_virtual_keyboard_v1* keyboard = nullptr;
  org_kde_kwin_fake_input* fake_input = nullptr;
  ext_idle_notifier_v1* ext_idle = nullptr;
  org_kde_kwin_idle* kde_idle = nullptr;
  // The watch on the seat's input while a send runs: the one of ext_idle, else of kde_idle.
  ext_idle_notification_v1* ext_watch = nullptr;
  org_kde_kwin_idle_timeout* kde_watch = nullptr;
  std::uint32_t control_mask = 0;
  // Offers announced to the device and the forms each comes in; `copied` is the one the
  // clipboard holds (nullptr: nothing is copied), kept to be read; the others are let go.
  std::map<zwlr_data_control_offer_v1*, std::vector<std::string>> offers;
  zwlr_data_control_offer_v1* copied = nullptr;

  std::mutex mutex;  // guards what follows
  std::condition_variable_any changed;
  zwlr_data_control_source_v1* source = nullptr;  // the last offer, while the clipboard holds it
  WaylandClip clip;                               // its content
  std::uint64_t sends = 0;
  std::uint64_t selections = 0;  // what the clipboard holds changed (by any program)
  bool watching = false;         // ext_watch or kde_watch is there
  bool own_key = false;          // one of the link's keys is under way: the input now is its own
  bool counting = false;
  std::chrono::steady_clock::time_point foreign_last;  // the latest input not the link's own
  std::uint64_t foreign_counted = 0;                   // such input while counting was on
  bool broken = false;
};

}  // namespace lq::platform::native
