/*
 * Sends an xdg-activation request for a Qt window's Wayland surface. Qt's native interface yields
 * the display and the surface, a private event queue with a registry listener finds and binds the
 * activation global in one roundtrip, and then the request is sent and every temporary object is
 * torn down.
 */
#include "app/wayland_activation.h"

#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>
#include <xdg-activation-v1-client-protocol.h>

#include <QGuiApplication>
#include <QWindow>
#include <cstring>

namespace lq::app {

namespace {

// Binds only the first xdg_activation_v1 global announced, at version 1; later ones are ignored
// once the pointer is set.
void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t /*version*/) {
  auto** activation = static_cast<xdg_activation_v1**>(data);
  if (*activation == nullptr && std::strcmp(interface, xdg_activation_v1_interface.name) == 0)
    *activation =
        static_cast<xdg_activation_v1*>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
}

void GlobalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistry = {Global, GlobalRemoved};

}  // namespace

bool ActivateWaylandWindow(QWindow* window, const std::string& token) {
  if (window == nullptr || token.empty() || QGuiApplication::platformName() != QLatin1String("wayland"))
    return false;
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  if (native == nullptr) return false;
  auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
  auto* surface = static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window));
  if (display == nullptr || surface == nullptr) return false;
  // The compositor's globals are read on a queue of our own: Qt's queue and its events stay
  // untouched.
  wl_event_queue* queue = wl_display_create_queue(display);
  // The wrapper sends the registry it creates to the private queue without moving the display
  // proxy itself off Qt's queue.
  auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
  wl_registry* registry = wl_display_get_registry(wrapper);
  xdg_activation_v1* activation = nullptr;
  wl_registry_add_listener(registry, &kRegistry, &activation);
  // One roundtrip on the private queue delivers the current globals, so activation is non-null
  // afterwards only when the compositor offers it.
  wl_display_roundtrip_queue(display, queue);
  const bool asked = activation != nullptr;
  if (asked) {
    xdg_activation_v1_activate(activation, token.c_str(), surface);
    xdg_activation_v1_destroy(activation);
  }
  wl_registry_destroy(registry);
  wl_proxy_wrapper_destroy(wrapper);
  // Flushing sends the activate request to the compositor now, not at Qt's next dispatch.
  wl_display_flush(display);
  wl_event_queue_destroy(queue);
  return asked;
}

}  // namespace lq::app
