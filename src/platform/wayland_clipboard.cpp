#include "platform/wayland_clipboard.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wlr-data-control-unstable-v1-client-protocol.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace lq::platform {

namespace {

// One offer the compositor announced, with the forms (MIME types) it comes in.
struct Offer {
  zwlr_data_control_offer_v1* proxy = nullptr;
  std::vector<std::string> types;
};

struct Session {
  wl_seat* seat = nullptr;
  zwlr_data_control_manager_v1* manager = nullptr;
  std::vector<std::unique_ptr<Offer>> offers;
  bool announced = false;      // a selection event came
  Offer* selection = nullptr;  // what it named; nullptr when nothing is copied
};

void OfferType(void* data, zwlr_data_control_offer_v1*, const char* type) {
  static_cast<Offer*>(data)->types.emplace_back(type);
}
const zwlr_data_control_offer_v1_listener kOffer = {OfferType};

void DataOffer(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* proxy) {
  auto* session = static_cast<Session*>(data);
  auto offer = std::make_unique<Offer>();
  offer->proxy = proxy;
  zwlr_data_control_offer_v1_add_listener(proxy, &kOffer, offer.get());
  session->offers.push_back(std::move(offer));
}
void Selection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* proxy) {
  auto* session = static_cast<Session*>(data);
  session->announced = true;
  session->selection = nullptr;
  for (const auto& offer : session->offers)
    if (offer->proxy == proxy) session->selection = offer.get();
}
void Finished(void*, zwlr_data_control_device_v1*) {}
void PrimarySelection(void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1*) {}
const zwlr_data_control_device_v1_listener kDevice = {DataOffer, Selection, Finished, PrimarySelection};

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* session = static_cast<Session*>(data);
  if (session->seat == nullptr && std::strcmp(interface, wl_seat_interface.name) == 0)
    session->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  else if (session->manager == nullptr &&
           std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0)
    session->manager = static_cast<zwlr_data_control_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
}
void GlobalRemoved(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry = {Global, GlobalRemoved};

void SyncDone(void* data, wl_callback* callback, uint32_t) {
  *static_cast<bool*>(data) = true;
  wl_callback_destroy(callback);
}
const wl_callback_listener kSync = {SyncDone};

// Waits until the compositor has answered everything asked before (a round trip), handling
// its events on the way; false when it did not by `deadline`, `stop` was requested or the
// connection broke.
bool RoundTrip(wl_display* display, std::chrono::steady_clock::time_point deadline,
               const std::stop_token& stop) {
  bool done = false;
  wl_callback* callback = wl_display_sync(display);
  wl_callback_add_listener(callback, &kSync, &done);
  while (!done) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || stop.stop_requested() || wl_display_flush(display) < 0) {
      wl_callback_destroy(callback);
      return false;
    }
    while (wl_display_prepare_read(display) != 0)
      if (wl_display_dispatch_pending(display) < 0) return false;
    if (done) {
      wl_display_cancel_read(display);
      break;
    }
    pollfd p{wl_display_get_fd(display), POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 50))) > 0) {
      if (wl_display_read_events(display) < 0) return false;
    } else {
      wl_display_cancel_read(display);
    }
    if (wl_display_dispatch_pending(display) < 0) return false;
  }
  return true;
}

}  // namespace

// Text as text; anything else in the first form its owner offers.
std::string ChosenClipType(const std::vector<std::string>& types) {
  for (const char* text : {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain"})
    if (std::find(types.begin(), types.end(), text) != types.end()) return text;
  return types.front();
}

// Reads `fd` to its end; false when it did not end by `deadline` or `stop` was requested.
bool ReadClipToEnd(int fd, std::string& content, std::chrono::steady_clock::time_point deadline,
                   const std::stop_token& stop) {
  char buffer[4096];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || stop.stop_requested()) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 50))) <= 0) continue;
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) return false;
    content.append(buffer, static_cast<std::size_t>(got));
  }
}

WaylandClipboardLook ReadWaylandClipboard(std::chrono::milliseconds timeout, std::stop_token stop) {
  WaylandClipboardLook look;
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return look;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  Session session;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistry, &session);
  zwlr_data_control_device_v1* device = nullptr;
  if (RoundTrip(display, deadline, stop) && session.seat != nullptr && session.manager != nullptr) {
    device = zwlr_data_control_manager_v1_get_data_device(session.manager, session.seat);
    zwlr_data_control_device_v1_add_listener(device, &kDevice, &session);
    // The compositor answers the device with what is copied before it answers the round trip;
    // no answer by then means nothing is.
    if (RoundTrip(display, deadline, stop)) {
      if (!session.announced || session.selection == nullptr) {
        look.read = true;
      } else if (!session.selection->types.empty()) {
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) == 0) {
          WaylandClip clip{ChosenClipType(session.selection->types), {}};
          zwlr_data_control_offer_v1_receive(session.selection->proxy, clip.type.c_str(), pipe[1]);
          wl_display_flush(display);
          ::close(pipe[1]);
          // The owner writes the content and closes its end; this end reads it all.
          if (ReadClipToEnd(pipe[0], clip.content, deadline, stop)) {
            look.read = true;
            look.clip = std::move(clip);
          }
          ::close(pipe[0]);
        }
      }
    }
  }
  for (const auto& offer : session.offers) zwlr_data_control_offer_v1_destroy(offer->proxy);
  if (device != nullptr) zwlr_data_control_device_v1_destroy(device);
  if (session.manager != nullptr) zwlr_data_control_manager_v1_destroy(session.manager);
  if (session.seat != nullptr) wl_seat_destroy(session.seat);
  wl_registry_destroy(registry);
  wl_display_flush(display);
  wl_display_disconnect(display);
  return look;
}

}  // namespace lq::platform
