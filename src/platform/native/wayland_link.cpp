#include "platform/native/wayland_link.h"

#include <fake-input-client-protocol.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>
#include <virtual-keyboard-unstable-v1-client-protocol.h>
#include <wayland-client.h>
#include <wlr-data-control-unstable-v1-client-protocol.h>
#include <xkbcommon/xkbcommon.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <vector>

#include "platform/native/wayland_link_objects.h"

namespace lq::platform::native {

// The protocol objects are in wayland_link_objects.h, shared with the input watch.

namespace {

using Objects = WaylandLink::Objects;

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  auto* o = static_cast<Objects*>(data);
  if (o->seat == nullptr && std::strcmp(interface, wl_seat_interface.name) == 0)
    o->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  else if (o->data_control == nullptr &&
           std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0)
    o->data_control = static_cast<zwlr_data_control_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
  else if (o->keyboards == nullptr &&
           std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
    o->keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
  else if (o->fake_input == nullptr && version >= 4 &&
           std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0)
    o->fake_input = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
  else if (o->ext_idle == nullptr && std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0)
    o->ext_idle = static_cast<ext_idle_notifier_v1*>(
        wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
  else if (o->kde_idle == nullptr && std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0)
    o->kde_idle =
        static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
}
void GlobalRemoved(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry = {Global, GlobalRemoved};

void OfferType(void* data, zwlr_data_control_offer_v1* offer, const char* type) {
  static_cast<Objects*>(data)->offers[offer].emplace_back(type);
}
const zwlr_data_control_offer_v1_listener kOffer = {OfferType};

void DataOffer(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
  static_cast<Objects*>(data)->offers[offer];
  zwlr_data_control_offer_v1_add_listener(offer, &kOffer, data);
}
// Lets go of every offer but `keep`.
void DropOffers(Objects* o, zwlr_data_control_offer_v1* keep) {
  for (auto it = o->offers.begin(); it != o->offers.end();) {
    if (it->first == keep) {
      ++it;
      continue;
    }
    zwlr_data_control_offer_v1_destroy(it->first);
    it = o->offers.erase(it);
  }
}
void Selection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
  auto* o = static_cast<Objects*>(data);
  o->copied = offer;
  DropOffers(o, offer);
  {
    std::lock_guard lock(o->mutex);
    ++o->selections;
  }
  o->changed.notify_all();
}
// The primary selection is not read here.
void PrimaryOffer(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1*) {
  auto* o = static_cast<Objects*>(data);
  DropOffers(o, o->copied);
}
void Finished(void* data, zwlr_data_control_device_v1*) {
  auto* o = static_cast<Objects*>(data);
  std::lock_guard lock(o->mutex);
  o->broken = true;
}
void PrimarySelection(void* data, zwlr_data_control_device_v1* device, zwlr_data_control_offer_v1* offer) {
  PrimaryOffer(data, device, offer);
}
const zwlr_data_control_device_v1_listener kDevice = {DataOffer, Selection, Finished, PrimarySelection};

// Writes the content to the reader's pipe; gives up on a reader that takes nothing for a
// while, so one program that asks and never reads holds up no other.
void WriteAll(int fd, const std::string& content) {
  constexpr int kReaderWaitMs = 2000;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const char* bytes = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, bytes, left);
    if (written > 0) {
      bytes += written;
      left -= static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno != EAGAIN && errno != EINTR) return;  // the reader went away
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, kReaderWaitMs) <= 0) return;
  }
}

void Send(void* data, zwlr_data_control_source_v1* source, const char*, int32_t fd) {
  auto* o = static_cast<Objects*>(data);
  std::string content;
  {
    std::lock_guard lock(o->mutex);
    if (source == o->source) {
      content = o->clip.content;
      ++o->sends;
    }
  }
  o->changed.notify_all();
  WriteAll(fd, content);
  ::close(fd);
}
void Cancelled(void* data, zwlr_data_control_source_v1* source) {
  auto* o = static_cast<Objects*>(data);
  {
    std::lock_guard lock(o->mutex);
    if (source == o->source) o->source = nullptr;
  }
  zwlr_data_control_source_v1_destroy(source);
  o->changed.notify_all();
}
const zwlr_data_control_source_v1_listener kSource = {Send, Cancelled};

// One round trip's answer. A wait given up leaves it to the answer, which frees it when it comes.
struct SyncWait {
  Objects* objects;
  bool done = false;
  bool abandoned = false;
};
void SyncDone(void* data, wl_callback* callback, uint32_t) {
  auto* wait = static_cast<SyncWait*>(data);
  wl_callback_destroy(callback);
  bool abandoned = false;
  {
    std::lock_guard lock(wait->objects->mutex);
    wait->done = true;
    abandoned = wait->abandoned;
  }
  if (abandoned)
    delete wait;
  else
    wait->objects->changed.notify_all();
}
const wl_callback_listener kSync = {SyncDone};

// The forms a text is offered in: those of Wayland programs and those Xwayland's X programs ask for.
const char* const kTextTypes[] = {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING", "STRING", "TEXT"};

std::uint32_t NowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

}  // namespace

std::unique_ptr<WaylandLink> WaylandLink::Connect() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return nullptr;
  std::unique_ptr<WaylandLink> link(new WaylandLink);
  link->display_ = display;
  link->objects_ = std::make_unique<Objects>();
  Objects& o = *link->objects_;
  o.registry = wl_display_get_registry(display);
  wl_registry_add_listener(o.registry, &kRegistry, &o);
  if (wl_display_roundtrip(display) < 0) return nullptr;
  link->globals_ = {o.seat != nullptr, o.data_control != nullptr, o.keyboards != nullptr,
                    o.fake_input != nullptr};
  // KWin takes fake input only from a client that said who it is and why.
  if (o.fake_input != nullptr)
    org_kde_kwin_fake_input_authenticate(o.fake_input, "lqplan", "群发：把文字粘贴到聊天窗口");
  if (o.seat != nullptr && o.data_control != nullptr) {
    o.device = zwlr_data_control_manager_v1_get_data_device(o.data_control, o.seat);
    zwlr_data_control_device_v1_add_listener(o.device, &kDevice, &o);
  }
  if (wl_display_roundtrip(display) < 0) return nullptr;
  link->wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (link->wake_ < 0) return nullptr;
  link->thread_ = std::jthread([raw = link.get()](std::stop_token stop) { raw->Run(stop); });
  return link;
}

WaylandLink::~WaylandLink() {
  if (thread_.joinable()) {
    thread_.request_stop();
    const std::uint64_t one = 1;
    if (::write(wake_, &one, sizeof one) < 0) {
      // The thread ends at its next event then.
    }
    thread_.join();
  }
  if (wake_ >= 0) ::close(wake_);
  if (objects_) {
    Objects& o = *objects_;
    if (o.keyboard != nullptr) zwp_virtual_keyboard_v1_destroy(o.keyboard);
    if (o.fake_input != nullptr) org_kde_kwin_fake_input_destroy(o.fake_input);
    if (o.ext_watch != nullptr) ext_idle_notification_v1_destroy(o.ext_watch);
    if (o.kde_watch != nullptr) org_kde_kwin_idle_timeout_release(o.kde_watch);
    if (o.ext_idle != nullptr) ext_idle_notifier_v1_destroy(o.ext_idle);
    if (o.kde_idle != nullptr) org_kde_kwin_idle_destroy(o.kde_idle);
    if (o.source != nullptr) zwlr_data_control_source_v1_destroy(o.source);
    for (const auto& [offer, types] : o.offers) zwlr_data_control_offer_v1_destroy(offer);
    if (o.device != nullptr) zwlr_data_control_device_v1_destroy(o.device);
  }
  // Disconnecting lets the compositor drop everything else of this connection.
  if (display_ != nullptr) wl_display_disconnect(display_);
}

void WaylandLink::Run(std::stop_token stop) {
  // A reader that closes its end before the content is written makes the write fail here,
  // not end the program.
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
  const int fd = wl_display_get_fd(display_);
  while (!stop.stop_requested()) {
    {
      std::lock_guard lock(dispatch_);
      while (wl_display_prepare_read(display_) != 0)
        if (wl_display_dispatch_pending(display_) < 0) break;
    }
    wl_display_flush(display_);
    pollfd waits[2] = {{fd, POLLIN, 0}, {wake_, POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0 || (waits[1].revents & POLLIN) != 0) {
      wl_display_cancel_read(display_);
      if (stop.stop_requested()) break;
      continue;
    }
    bool failed = false;
    if ((waits[0].revents & POLLIN) != 0)
      failed = wl_display_read_events(display_) < 0;
    else
      wl_display_cancel_read(display_);
    {
      std::lock_guard lock(dispatch_);
      failed = failed || wl_display_dispatch_pending(display_) < 0;
    }
    if (failed || (waits[0].revents & (POLLERR | POLLHUP)) != 0) {
      {
        std::lock_guard lock(objects_->mutex);
        objects_->broken = true;
      }
      objects_->changed.notify_all();
      break;
    }
  }
}

bool WaylandLink::Sync(std::chrono::milliseconds timeout) {
  Objects& o = *objects_;
  auto* wait = new SyncWait{&o};
  {
    std::lock_guard lock(dispatch_);
    wl_callback* callback = wl_display_sync(display_);
    wl_callback_add_listener(callback, &kSync, wait);
  }
  wl_display_flush(display_);
  std::unique_lock lock(o.mutex);
  if (o.changed.wait_for(lock, timeout, [&] { return wait->done || o.broken; }) && wait->done) {
    lock.unlock();
    delete wait;
    return true;
  }
  wait->abandoned = true;  // the answer still to come frees it (a broken connection never answers)
  return false;
}

bool WaylandLink::MakeKeyboard() {
  Objects& o = *objects_;
  if (o.keyboard != nullptr) return true;
  if (o.keyboards == nullptr || o.seat == nullptr) return false;
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (context == nullptr) return false;
  const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
  xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  char* text = keymap != nullptr ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
  bool made = false;
  if (text != nullptr) {
    const xkb_mod_index_t control = xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_CTRL);
    o.control_mask = control == XKB_MOD_INVALID ? 0 : (1u << control);
    const std::size_t size = std::strlen(text) + 1;
    const int fd = ::memfd_create("lq-keymap", MFD_CLOEXEC);
    if (fd >= 0 && ::write(fd, text, size) == static_cast<ssize_t>(size)) {
      o.keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(o.keyboards, o.seat);
      zwp_virtual_keyboard_v1_keymap(o.keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                     static_cast<std::uint32_t>(size));
      // No modifier held: the compositor makes it the seat's keyboard on this, and hands its
      // keymap to the window in front, before any key.
      zwp_virtual_keyboard_v1_modifiers(o.keyboard, 0, 0, 0, 0);
      made = Sync(kRoundTrip);
    }
    if (fd >= 0) ::close(fd);
    std::free(text);
  }
  if (keymap != nullptr) xkb_keymap_unref(keymap);
  xkb_context_unref(context);
  return made;
}

bool WaylandLink::Key(std::uint32_t code, bool down, bool control_held) {
  Objects& o = *objects_;
  if (o.keyboard == nullptr) return false;
  OwnKey(true);
  zwp_virtual_keyboard_v1_key(o.keyboard, NowMs(), code,
                              down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
  zwp_virtual_keyboard_v1_modifiers(o.keyboard, control_held ? o.control_mask : 0, 0, 0, 0);
  const bool handled = Sync(kRoundTrip);
  OwnKey(false);
  return handled;
}

bool WaylandLink::FakeKey(std::uint32_t code, bool down) {
  Objects& o = *objects_;
  if (o.fake_input == nullptr) return false;
  OwnKey(true);
  org_kde_kwin_fake_input_keyboard_key(o.fake_input, code,
                                       down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
  const bool handled = Sync(kRoundTrip);
  OwnKey(false);
  return handled;
}

bool WaylandLink::Offer(const WaylandClip& clip) {
  Objects& o = *objects_;
  if (o.device == nullptr) return false;
  zwlr_data_control_source_v1* source = nullptr;
  {
    std::lock_guard lock(dispatch_);
    source = zwlr_data_control_manager_v1_create_data_source(o.data_control);
    zwlr_data_control_source_v1_add_listener(source, &kSource, &o);
  }
  if (clip.type.rfind("text/plain", 0) == 0 || clip.type == "UTF8_STRING")
    for (const char* type : kTextTypes) zwlr_data_control_source_v1_offer(source, type);
  else
    zwlr_data_control_source_v1_offer(source, clip.type.c_str());
  {
    std::lock_guard lock(o.mutex);
    o.source = source;
    o.clip = clip;
  }
  zwlr_data_control_device_v1_set_selection(o.device, source);
  return Sync(kRoundTrip) && Owns();
}

bool WaylandLink::Clear() {
  Objects& o = *objects_;
  if (o.device == nullptr) return false;
  zwlr_data_control_device_v1_set_selection(o.device, nullptr);
  return Sync(kRoundTrip);
}

WaylandClipboardLook WaylandLink::Read(std::chrono::milliseconds timeout, std::stop_token stop) {
  Objects& o = *objects_;
  WaylandClipboardLook look;
  if (o.device == nullptr) return look;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // This link's own offer is known here; reading it would count as a program's fetch.
  {
    std::lock_guard lock(o.mutex);
    if (o.source != nullptr && !o.broken) return {true, o.clip};
  }
  // Every change announced before this look has been handled.
  if (!Sync(timeout)) return look;
  int pipe[2] = {-1, -1};
  WaylandClip clip;
  {
    std::lock_guard lock(dispatch_);
    if (o.copied == nullptr) return {true, std::nullopt};
    const std::vector<std::string>& types = o.offers[o.copied];
    if (types.empty() || ::pipe2(pipe, O_CLOEXEC) != 0) return look;
    clip.type = ChosenClipType(types);
    zwlr_data_control_offer_v1_receive(o.copied, clip.type.c_str(), pipe[1]);
  }
  wl_display_flush(display_);
  ::close(pipe[1]);
  if (ReadClipToEnd(pipe[0], clip.content, deadline, stop)) look = {true, std::move(clip)};
  ::close(pipe[0]);
  return look;
}

bool WaylandLink::Owns() {
  std::lock_guard lock(objects_->mutex);
  return objects_->source != nullptr && !objects_->broken;
}

std::uint64_t WaylandLink::Sends() {
  std::lock_guard lock(objects_->mutex);
  return objects_->sends;
}

bool WaylandLink::WaitForSendAfter(std::uint64_t mark, std::chrono::milliseconds timeout,
                                   std::stop_token stop) {
  return WaitPast(&Objects::sends, mark, timeout, std::move(stop));
}

std::uint64_t WaylandLink::Selections() {
  std::lock_guard lock(objects_->mutex);
  return objects_->selections;
}

bool WaylandLink::WaitForSelectionAfter(std::uint64_t mark, std::chrono::milliseconds timeout,
                                        std::stop_token stop) {
  return WaitPast(&Objects::selections, mark, timeout, std::move(stop));
}

bool WaylandLink::WaitPast(std::uint64_t Objects::*count, std::uint64_t mark,
                           std::chrono::milliseconds timeout, std::stop_token stop) {
  Objects& o = *objects_;
  std::unique_lock lock(o.mutex);
  o.changed.wait_until(lock, stop, std::chrono::steady_clock::now() + timeout,
                       [&] { return o.*count > mark || o.broken; });
  return o.*count > mark;
}

}  // namespace lq::platform::native
