#pragma once
// One open window per command: a second request brings the open window to the front
// instead of making another one.
#include <QPointer>
#include <QWidget>
#include <functional>

namespace lq::ui {

// Shows `window` in front of the others, restoring it first when it is minimised.
void BringToFront(QWidget* window);

class WindowSlot {
 public:
  using Factory = std::function<QWidget*()>;

  // When the slot's window is still open: brings it to the front and returns it (`make` is
  // not called, so its created handler does not run again). A window that has been closed
  // but is not deleted yet counts as gone. Otherwise makes the window with
  // `make`, shows it and returns it; nullptr when `make` gives none. The window is deleted
  // when it is closed.
  QWidget* ShowOrRaise(const Factory& make);
  QWidget* Window() const { return window_.data(); }
  bool IsOpen() const { return !window_.isNull(); }

 private:
  QPointer<QWidget> window_;
};

}  // namespace lq::ui
