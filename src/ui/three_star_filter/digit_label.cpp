/*
 * A label whose text colour is its chosen state: a left click swaps it between the chosen and
 * unchosen colours, and ChosenChanged fires only when a new colour moves it into or out of the
 * chosen colour.
 */
#include "ui/three_star_filter/digit_label.h"

#include <QMouseEvent>

namespace lq::ui {

DigitLabel::DigitLabel(const QString& digit, QWidget* parent) : QLabel(digit, parent) {
  setFixedSize(24, 24);
  setAlignment(Qt::AlignCenter);
  setCursor(Qt::PointingHandCursor);
  SetTextColour(UnchosenColour());
}

QColor DigitLabel::TextColour() const { return palette().color(QPalette::WindowText); }

// A chosen label set to UnchosenColour emits ChosenChanged(false); setting that colour again emits
// nothing.
void DigitLabel::SetTextColour(const QColor& colour) {
  const bool was = IsChosen();
  QPalette p = palette();
  p.setColor(QPalette::WindowText, colour);
  setPalette(p);
  if (was != IsChosen()) emit ChosenChanged(IsChosen());
}

void DigitLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    SetTextColour(IsChosen() ? UnchosenColour() : ChosenColour());
  }
  QLabel::mousePressEvent(event);
}

}  // namespace lq::ui
