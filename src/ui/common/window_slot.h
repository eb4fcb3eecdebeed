#pragma once
// One open window per command: a second request brings the open window to the front
// instead of making another one.
#include <QPointer>
#include <QWidget>
#include <functional>

namespace lq::ui {

// Shows `window` in front of the others, restoring it first when it is minimised.
void BringToFront(QWidget* window);

// The one-window rule for a window kept by its own pointer: when `open` still holds a window
// it is brought to the front; otherwise `make()` gives a new one, deleted when it closes.
template <class Window, class Make>
Window* ShowOrRaise(QPointer<Window>& open, Make make) {
  if (!open) {
    open = make();
    open->setAttribute(Qt::WA_DeleteOnClose);
  }
  BringToFront(open);
  return open;
}

class WindowSlot {
 public:
  using Factory = std::function<QWidget*()>;

  // When the slot's window is still open: brings it to the front and returns it (`make` is
  // not called, so its created handler does not run again). Otherwise makes the window with
  // `make`, shows it and returns it; nullptr when `make` gives none. The window is deleted
  // when it is closed.
  QWidget* ShowOrRaise(const Factory& make);
  QWidget* Window() const { return window_.data(); }
  bool IsOpen() const { return !window_.isNull(); }

 private:
  QPointer<QWidget> window_;
};

}  // namespace lq::ui
