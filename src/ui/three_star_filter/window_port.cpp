/*
 * Guards every read and write of the control copy with one mutex, so the run's thread and the
 * window's thread can use it at once. Each display call of the run becomes a closure posted to the
 * window's thread. SetWorkingText updates the mirror before posting, so the run's later reads see
 * the new text even before the window shows it.
 */
#include "ui/three_star_filter/window_port.h"

namespace lq::ui {

bool ThreeStarControlMirror::Flag(threestar::ControlKey key) const {
  std::lock_guard lock(mutex_);
  return state_.Flag(key);
}

std::string ThreeStarControlMirror::Text(threestar::ControlKey key) const {
  std::lock_guard lock(mutex_);
  return state_.Text(key);
}

bool ThreeStarControlMirror::TextHasChar(threestar::ControlKey key, char c) const {
  std::lock_guard lock(mutex_);
  // Searching under the lock avoids the copy that Text returns.
  return state_.Text(key).find(c) != std::string::npos;
}

void ThreeStarControlMirror::SetFlag(threestar::ControlKey key, bool on) {
  std::lock_guard lock(mutex_);
  state_.SetFlag(key, on);
}

void ThreeStarControlMirror::SetText(threestar::ControlKey key, std::string text) {
  std::lock_guard lock(mutex_);
  state_.SetText(key, std::move(text));
}

ThreeStarWindowPort::ThreeStarWindowPort(ThreeStarControlMirror& mirror, HandBack to_window,
                                         ThreeStarRunView view, std::stop_token stop, MessagePointHook hook)
    : mirror_(mirror),
      to_window_(std::move(to_window)),
      view_(std::move(view)),
      stop_(std::move(stop)),
      hook_(std::move(hook)) {}

void ThreeStarWindowPort::Post(std::function<void()> call) {
  // Queued onto the window's thread; dropped with the window.
  to_window_(std::move(call));
}

void ThreeStarWindowPort::SetWorkingText(threestar::ControlKey box, const std::string& text) {
  mirror_.SetText(box, text);
  // The closure copies the view's function and the key, so once posted it no longer refers to this
  // port.
  Post([f = view_.working_box_changed, box] { f(box); });
}

void ThreeStarWindowPort::SetProgress(int position) {
  Post([f = view_.set_progress, position] { f(position); });
}

void ThreeStarWindowPort::HideProgress() { Post(view_.hide_progress); }

void ThreeStarWindowPort::ShowResult(const std::string& text) {
  // The text is converted to QString on the run's thread, before the post.
  Post([f = view_.show_result, t = QString::fromStdString(text)] { f(t); });
}

void ThreeStarWindowPort::ShowCount(const std::string& text) {
  Post([f = view_.show_count, t = QString::fromStdString(text)] { f(t); });
}

void ThreeStarWindowPort::RunEnded() { Post(view_.run_ended); }

void ThreeStarWindowPort::MessagePoint(int stage) {
  // Does nothing without a hook. The hook also gets the run's stop token, so it can see whether a
  // stop was requested.
  if (hook_) hook_(stage, stop_);
}

}  // namespace lq::ui
