#include "ui/common/window_slot.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace lq::ui {

namespace {

// The frame the window manager puts around a window, as far as it can be known before the
// window shows: that of another framed window of the program, else a generous guess.
QMargins FrameGuess(const QWidget* window) {
  for (const QWidget* other : QApplication::topLevelWidgets()) {
    if (other == window || !other->isVisible() || other->windowType() == Qt::Popup) continue;
    const QRect frame = other->frameGeometry(), client = other->geometry();
    if (frame != client)
      return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
              frame.bottom() - client.bottom()};
  }
  return {4, 32, 4, 8};
}

// At a fractional scale factor the frame's pixels make part of a pixel of the window's own
// measure, which a window's frame geometry rounds away: the frame counts one pixel wider then.
bool FractionalScale(const QScreen* screen) {
  const qreal ratio = screen->devicePixelRatio();
  return ratio != std::floor(ratio);
}

QScreen* ScreenOf(const QWidget* window) {
  if (const QWidget* owner = window->parentWidget(); owner != nullptr && owner->window()->isVisible())
    if (QScreen* screen = owner->window()->screen()) return screen;
  if (window->testAttribute(Qt::WA_Moved))
    if (QScreen* screen = QGuiApplication::screenAt(window->pos())) return screen;
  return QGuiApplication::primaryScreen();
}

// How far `outer` must move to lie within `area` (its top-left corner first, when it cannot).
QPoint ShiftInto(const QRect& outer, const QRect& area) {
  QPoint shift;
  shift.setX(std::max(area.left() - outer.left(), std::min(0, area.right() - outer.right())));
  shift.setY(std::max(area.top() - outer.top(), std::min(0, area.bottom() - outer.bottom())));
  return shift;
}

QSize LeastSize(const QWidget* window) {
  return window->minimumSize().expandedTo(window->minimumSizeHint()).expandedTo(QSize(1, 1));
}

// Checks once, when the window manager has framed the window and it is first on the screen,
// that the whole frame lies within the area, and moves (or shrinks) the window where not.
class FrameCheck : public QObject {
 public:
  explicit FrameCheck(QWidget* window) : QObject(window), window_(window) {
    window_->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Show && window_->windowHandle() != nullptr) {
      window_->removeEventFilter(this);
      window_->windowHandle()->installEventFilter(this);
    } else if (watched == window_->windowHandle() && event->type() == QEvent::Expose &&
               window_->windowHandle()->isExposed()) {
      window_->windowHandle()->removeEventFilter(this);
      Check();
      deleteLater();
    }
    return false;
  }

 private:
  void Check() {
    QScreen* screen = window_->screen();
    if (screen == nullptr || window_->isMaximized() || window_->isFullScreen()) return;
    const QRect area = screen->availableGeometry();
    QRect frame = window_->frameGeometry();
    if (FractionalScale(screen)) frame = frame.marginsAdded(QMargins(1, 1, 1, 1));
    const QSize over(std::max(0, frame.width() - area.width()), std::max(0, frame.height() - area.height()));
    if (over.width() > 0 || over.height() > 0) {
      const QSize size = (window_->size() - over).expandedTo(LeastSize(window_));
      frame.setSize(frame.size() - (window_->size() - size));
      window_->resize(size);
    }
    const QPoint shift = ShiftInto(frame, area);
    // Moved by its inside, which moves the frame with it whether or not the window's place was
    // given with its frame.
    if (!shift.isNull()) window_->setGeometry(window_->geometry().translated(shift));
  }

  QWidget* window_;
};

}  // namespace

void FitOnScreen(QWidget* window) {
  if (window == nullptr || !window->isWindow() || window->isVisible()) return;
  const QScreen* screen = ScreenOf(window);
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  QMargins frame = FrameGuess(window);
  if (FractionalScale(screen)) frame += QMargins(1, 1, 1, 1);
  const QSize room = area.size().shrunkBy(frame);
  const QSize size = window->size().boundedTo(room).expandedTo(LeastSize(window));
  if (size != window->size()) window->resize(size);
  if (window->testAttribute(Qt::WA_Moved)) {
    // Before the window shows its place is that of its inside, the frame goes around it.
    const QPoint shift = ShiftInto(QRect(window->pos(), size).marginsAdded(frame), area);
    // The inside goes where the frame was reckoned around.
    if (!shift.isNull()) window->setGeometry(QRect(window->pos() + shift, size));
  }
  new FrameCheck(window);
}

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
  FitOnScreen(window);
  BringToFront(window);
  return window;
}

}  // namespace lq::ui
