#pragma once
// A digit the user chooses by clicking it: its text colour is its state, grey while chosen and
// red while not.
#include <QColor>
#include <QLabel>

namespace lq::ui {

class DigitLabel : public QLabel {
  Q_OBJECT

 public:
  static QColor ChosenColour() { return QColor(0x80, 0x80, 0x80); }
  static QColor UnchosenColour() { return QColor(0xFF, 0x00, 0x00); }

  DigitLabel(const QString& digit, QWidget* parent);

  QColor TextColour() const;
  bool IsChosen() const { return TextColour() == ChosenColour(); }
  void SetTextColour(const QColor& colour);

 signals:
  void ChosenChanged(bool chosen);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace lq::ui
