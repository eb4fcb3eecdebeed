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
