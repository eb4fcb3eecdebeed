#include "ui/two_star_filter/window_port.h"

#include <QMetaObject>

namespace lq::ui {

std::string TwoStarControlMirror::Text(std::string_view control) const {
  std::lock_guard lock(mutex_);
  const auto it = texts_.find(control);
  return it == texts_.end() ? std::string() : it->second;
}

bool TwoStarControlMirror::Flag(std::string_view control) const {
  std::lock_guard lock(mutex_);
  const auto it = flags_.find(control);
  return it != flags_.end() && it->second;
}

void TwoStarControlMirror::SetText(const std::string& control, std::string text) {
  std::lock_guard lock(mutex_);
  texts_[control] = std::move(text);
}

void TwoStarControlMirror::SetFlag(const std::string& control, bool on) {
  std::lock_guard lock(mutex_);
  flags_[control] = on;
}

bool TwoStarRunWrites::Add(std::string_view control, bool replace, const std::string& text) {
  std::lock_guard lock(mutex_);
  const bool first = waiting_.empty();
  for (auto& w : waiting_) {
    if (w.control != control) continue;
    if (replace) {
      w.replace = true;
      w.text = text;
    } else {
      w.text += text;  // a replacement stays one, with the text after it
    }
    return first;
  }
  waiting_.push_back({std::string(control), replace, text});
  return first;
}

std::vector<TwoStarRunWrite> TwoStarRunWrites::Take() {
  std::lock_guard lock(mutex_);
  return std::exchange(waiting_, {});
}

TwoStarWindowPort::TwoStarWindowPort(const TwoStarControlMirror& mirror, QObject* context,
                                     std::function<void()> show, std::shared_ptr<TwoStarRunWrites> writes,
                                     std::stop_token stop, MessagePointHook hook)
    : mirror_(mirror),
      context_(context),
      show_(std::move(show)),
      writes_(std::move(writes)),
      stop_(std::move(stop)),
      hook_(std::move(hook)) {}

std::string TwoStarWindowPort::Text(std::string_view control) {
  const auto it = written_.find(control);
  return it != written_.end() ? it->second : mirror_.Text(control);
}

void TwoStarWindowPort::SetText(std::string_view control, const std::string& text) {
  written_.insert_or_assign(std::string(control), text);
  Write(control, true, text);
}

void TwoStarWindowPort::AppendText(std::string_view control, const std::string& text) {
  const auto it = written_.find(control);
  if (it != written_.end()) {
    it->second += text;
  } else {
    written_.emplace(std::string(control), mirror_.Text(control) + text);
  }
  Write(control, false, text);
}

void TwoStarWindowPort::Write(std::string_view control, bool replace, const std::string& text) {
  if (!writes_->Add(control, replace, text)) return;  // the window is already asked
  // Queued onto the window's thread; dropped with the window.
  if (QObject* context = context_.data()) QMetaObject::invokeMethod(context, show_, Qt::QueuedConnection);
}

void TwoStarWindowPort::MessagePoint() {
  if (hook_) hook_(stop_);
}

}  // namespace lq::ui
