// The link's watch on the seat's input while a send runs: the compositor's idle notification
// (ext-idle-notify, else org_kde_kwin_idle) with the shortest pause, the input of the link's own
// keys left out by the round trip after each.
#include "platform/native/wayland_link_objects.h"

namespace lq::platform::native {

namespace {

using Objects = WaylandLink::Objects;

// The watch's pause: input after this much quiet is reported (`resumed`), nearly every key and
// move so; not 0, which leaves wlroots' timer unarmed: nothing after the first input.
constexpr std::uint32_t kInputQuietMs = 2;
// Input came after a pause: someone else's unless one of the link's keys is under way.
void InputCame(void* data) {
  auto* o = static_cast<Objects*>(data);
  std::lock_guard lock(o->mutex);
  if (o->own_key) return;
  o->foreign_last = std::chrono::steady_clock::now();
  if (o->counting) ++o->foreign_counted;
}
void ExtQuiet(void*, ext_idle_notification_v1*) {}
void ExtInput(void* data, ext_idle_notification_v1*) { InputCame(data); }
const ext_idle_notification_v1_listener kExtWatch = {ExtQuiet, ExtInput};
void KdeQuiet(void*, org_kde_kwin_idle_timeout*) {}
void KdeInput(void* data, org_kde_kwin_idle_timeout*) { InputCame(data); }
const org_kde_kwin_idle_timeout_listener kKdeWatch = {KdeQuiet, KdeInput};
// Input counted only from a CountInput on. What came before a watch is unknown: the user counts
// as at work from its start until their pause, as after a click of theirs.
void SetWatching(Objects& o, bool on) {
  std::lock_guard lock(o.mutex);
  o.watching = on;
  o.counting = false;
  if (on) o.foreign_last = std::chrono::steady_clock::now();
}

}  // namespace

// Opened before a key's request, closed once its round trip is answered or given up (a later
// input then counts as someone else's: it holds the send back, never lets it on).
void WaylandLink::OwnKey(bool under_way) {
  std::lock_guard lock(objects_->mutex);
  objects_->own_key = under_way;
}

bool WaylandLink::WatchInput() {
  Objects& o = *objects_;
  if (o.seat == nullptr || (o.ext_idle == nullptr && o.kde_idle == nullptr)) return false;
  {
    std::lock_guard lock(dispatch_);
    if (o.ext_watch == nullptr && o.kde_watch == nullptr) {
      if (o.ext_idle != nullptr) {
        o.ext_watch = ext_idle_notifier_v1_get_idle_notification(o.ext_idle, kInputQuietMs, o.seat);
        ext_idle_notification_v1_add_listener(o.ext_watch, &kExtWatch, &o);
      } else {
        o.kde_watch = org_kde_kwin_idle_get_idle_timeout(o.kde_idle, o.seat, kInputQuietMs);
        org_kde_kwin_idle_timeout_add_listener(o.kde_watch, &kKdeWatch, &o);
      }
    }
  }
  SetWatching(o, true);
  return Input().watched;
}

void WaylandLink::StopWatchingInput() {
  Objects& o = *objects_;
  SetWatching(o, false);
  std::lock_guard lock(dispatch_);
  if (o.ext_watch != nullptr) ext_idle_notification_v1_destroy(o.ext_watch);
  if (o.kde_watch != nullptr) org_kde_kwin_idle_timeout_release(o.kde_watch);
  o.ext_watch = nullptr, o.kde_watch = nullptr;
}

void WaylandLink::CountInput(bool on) {
  std::lock_guard lock(objects_->mutex);
  objects_->counting = on;
}

ForeignInput WaylandLink::Input() {
  Objects& o = *objects_;
  bool watching = false;
  {
    std::lock_guard lock(o.mutex);
    watching = o.watching;
  }
  if (watching) Sync(kRoundTrip);  // every input reported before now taken in
  std::lock_guard lock(o.mutex);
  return {watching && !o.broken, o.foreign_last, o.foreign_counted};
}

}  // namespace lq::platform::native
