#pragma once
// One open window per command: a second request brings the open window to the front
// instead of making another one.
#include <QPointer>
#include <QWidget>
#include <functional>

namespace lq::ui {

// Shows `window` in front of the others, restoring it first when it is minimised.
void BringToFront(QWidget* window);

// Keeps a top-level window that is about to open, its frame included, within the available area
// of its screen (its owner's screen, else the one at its place): before it shows, its size is
// cut to the area (never below its minimum) and a window placed at a point is moved in; once the
// window manager has framed it, the real frame is checked once more. Windows without a place of
// their own are left to the window manager, which places them within the area.
void FitOnScreen(QWidget* window);

class WindowSlot {
 public:
  using Factory = std::function<QWidget*()>;

  // When the slot's window is still open: brings it to the front and returns it (`make` is
  // not called, so its created handler does not run again). A window that has been closed
  // but is not deleted yet counts as gone. Otherwise makes the window with
  // `make`, fits it on the screen, shows it and returns it; nullptr when `make` gives none.
  // The window is deleted when it is closed.
  QWidget* ShowOrRaise(const Factory& make);
  QWidget* Window() const { return window_.data(); }
  bool IsOpen() const { return !window_.isNull(); }

 private:
  QPointer<QWidget> window_;
};

}  // namespace lq::ui
