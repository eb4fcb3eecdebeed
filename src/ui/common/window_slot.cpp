#include "ui/common/window_slot.h"

namespace lq::ui {

void BringToFront(QWidget* window) {
  if (window == nullptr) return;
  if (window->isMinimized()) window->showNormal();
  window->show();
  window->raise();
  window->activateWindow();
}

QWidget* WindowSlot::ShowOrRaise(const Factory& make) {
  // A window already closed but not yet deleted (its deletion still pending, or put off until
  // a run on the stack has unwound) is never shown again: it goes its way and a new one is made.
  if (window_ && window_->isHidden()) window_ = nullptr;
  if (window_) {
    BringToFront(window_);
    return window_;
  }
  if (!make) return nullptr;
  QWidget* window = make();
  if (window == nullptr) return nullptr;
  window->setAttribute(Qt::WA_DeleteOnClose);
  window_ = window;
  BringToFront(window);
  return window;
}

}  // namespace lq::ui
