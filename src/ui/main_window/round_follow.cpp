#include "ui/main_window/round_follow.h"

#include <QPlainTextEdit>
#include <QScrollBar>

namespace lq::ui {

namespace {

// `text` as the box gives it back: a line break of "\r\n" or "\r" is a "\n" there.
QString AsTheBoxHoldsIt(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

}  // namespace

RoundFollower::RoundFollower(QPlainTextEdit* box) : QObject(box), box_(box) {
  connect(box_, &QPlainTextEdit::textChanged, this, [this] { changed_ = true; });
  QScrollBar* bar = box_->verticalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this, &RoundFollower::OnScrolled);
  // A box that is shown or resized later still ends on its last line.
  connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
    if (scrolled_up_ || placing_) return;
    placing_ = true;
    bar->setValue(maximum);
    placing_ = false;
  });
}

void RoundFollower::ShowText(const std::string& text) {
  // Every refresh of the plan texts shows every box's text again, mostly the same one: that is
  // told without reading the box back.
  if (!changed_ && text == shown_) return;
  Show(QString::fromStdString(text));
  shown_ = text;
  changed_ = false;
}

void RoundFollower::Show(const QString& text) {
  if (box_->toPlainText() == AsTheBoxHoldsIt(text)) return;
  QScrollBar* bar = box_->verticalScrollBar();
  const int first_line = bar->value();
  placing_ = true;
  box_->setPlainText(text);
  bar->setValue(scrolled_up_ ? first_line : bar->maximum());
  placing_ = false;
}

void RoundFollower::NewDraw() {
  scrolled_up_ = false;
  QScrollBar* bar = box_->verticalScrollBar();
  placing_ = true;
  bar->setValue(bar->maximum());
  placing_ = false;
}

void RoundFollower::OnScrolled(int value) {
  if (placing_) return;
  // Scrolling back down to the end follows the open round again.
  scrolled_up_ = value < box_->verticalScrollBar()->maximum();
}

}  // namespace lq::ui
