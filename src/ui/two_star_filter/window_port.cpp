/*
 * Implements the pieces that carry a two-star run across threads. TwoStarControlMirror is a
 * mutex-guarded map of option texts and flags, written by the window's handlers and read by the
 * run. TwoStarRunWrites holds two mutex-guarded queues with one merged entry per control; the run
 * fills them and the window drains them. TwoStarWindowPort sits between the two: it answers reads
 * from what the run itself wrote, or else from the mirror. It routes each write either to the
 * waiting queue, asking the window to show it when that queue was empty, or to the held queue
 * released after the run.
 */
#include "ui/two_star_filter/window_port.h"

#include <algorithm>
#include <utility>

namespace lq::ui {

std::string TwoStarControlMirror::Text(std::string_view control) const {
  std::lock_guard lock(mutex_);
  const auto it = texts_.find(control);
  // An unknown control reads as empty text here and as false in Flag.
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

// Merges a write into the control's existing entry and keeps the entry's place. A replace
// overwrites the text and makes the entry a replace; an append adds to the text. With {box,
// replace, "1 2"} waiting, appending " 3" gives {box, replace, "1 2 3"}. With {box, append, "a"}
// waiting, replacing with "b" gives {box, replace, "b"}. A control with no entry is added at the
// end.
void TwoStarRunWrites::Join(std::vector<TwoStarRunWrite>& writes, std::string_view control, bool replace,
                            const std::string& text) {
  for (auto& w : writes) {
    if (w.control != control) continue;
    if (replace) {
      w.replace = true;
      w.text = text;
    } else {
      w.text += text;  // a replacement stays one, with the text after it
    }
    return;
  }
  writes.push_back({std::string(control), replace, text});
}

bool TwoStarRunWrites::Add(std::string_view control, bool replace, const std::string& text) {
  std::lock_guard lock(mutex_);
  // Reporting whether the queue was empty lets only the first write of a burst post a show call;
  // the window keeps draining until it finds the queue empty.
  const bool first = waiting_.empty();
  Join(waiting_, control, replace, text);
  return first;
}

void TwoStarRunWrites::Hold(std::string_view control, bool replace, const std::string& text) {
  std::lock_guard lock(mutex_);
  Join(held_, control, replace, text);
}

bool TwoStarRunWrites::ReleaseHeld() {
  std::lock_guard lock(mutex_);
  const bool first = waiting_.empty();
  for (auto& w : held_) Join(waiting_, w.control, w.replace, w.text);
  held_.clear();
  // True only when the queue was empty and the held writes now fill it. If writes were already
  // waiting, a show call is already pending.
  return first && !waiting_.empty();
}

std::optional<TwoStarRunWrite> TwoStarRunWrites::TakeOne() {
  std::lock_guard lock(mutex_);
  if (waiting_.empty()) return std::nullopt;
  // The oldest entry comes out first. Erasing at the front costs linear time, but the queue holds
  // at most one entry per control.
  TwoStarRunWrite first = std::move(waiting_.front());
  waiting_.erase(waiting_.begin());
  return first;
}

bool TwoStarRunWrites::Empty() {
  std::lock_guard lock(mutex_);
  return waiting_.empty();
}

TwoStarWindowPort::TwoStarWindowPort(const TwoStarControlMirror& mirror, HandBack to_window,
                                     std::function<void()> show, std::shared_ptr<TwoStarRunWrites> writes,
                                     std::vector<std::string> shown_at_once, std::stop_token stop,
                                     MessagePointHook hook)
    : mirror_(mirror),
      to_window_(std::move(to_window)),
      show_(std::move(show)),
      writes_(std::move(writes)),
      shown_at_once_(std::move(shown_at_once)),
      stop_(std::move(stop)),
      hook_(std::move(hook)) {}

std::string TwoStarWindowPort::Text(std::string_view control) {
  const auto it = written_.find(control);
  // The run's own writes win over the mirror, so it reads back exactly what it wrote even before
  // the window has shown it.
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
    // On the first append to a control, the stored text starts from the mirror's copy, which is
    // empty for a control the mirror does not track.
    written_.emplace(std::string(control), mirror_.Text(control) + text);
  }
  Write(control, false, text);
}

void TwoStarWindowPort::Write(std::string_view control, bool replace, const std::string& text) {
  // Writes to controls outside shown_at_once_ wait until ShowHeldWrites.
  if (std::find(shown_at_once_.begin(), shown_at_once_.end(), control) == shown_at_once_.end()) {
    writes_->Hold(control, replace, text);
    return;
  }
  if (writes_->Add(control, replace, text)) AskToShow();  // else the window is asked already
}

void TwoStarWindowPort::ShowHeldWrites() {
  if (writes_->ReleaseHeld()) AskToShow();
}

void TwoStarWindowPort::AskToShow() {
  // Queued onto the window's thread; dropped with the window.
  to_window_(show_);
}

void TwoStarWindowPort::MessagePoint() {
  // Without a hook, a message point does nothing. With one, the hook gets the run's stop token, so
  // it can hold the run there and still let it be stopped.
  if (hook_) hook_(stop_);
}

}  // namespace lq::ui
