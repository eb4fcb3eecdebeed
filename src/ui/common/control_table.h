#pragma once
// Tool windows built from a table of controls: kind, Chinese name, parent, place and caption.
#include <QLabel>
#include <QRect>
#include <QString>
#include <vector>

#include "ui/common/control_map.h"

class QWidget;

namespace lq::ui {

// A transparent label that reports a left-button press (it takes the clicks for the disabled
// button it lies over).
class ClickLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
 signals:
  void pressed();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

enum class ControlKind {
  Group,         // group box
  Tabs,          // tab control
  Page,          // page of the tab control named as parent; caption = page title
  Line,          // one-line edit box
  LineCentered,  // one-line edit box, centred
  LineDigits,    // one-line edit box, centred, typing limited to digits
  Memo,          // several lines with a vertical scroll bar
  Check,         // check box
  Button,        // push button
  Label,         // label
  ClickLabel,    // transparent label that takes clicks
};

struct ControlRow {
  ControlKind kind;
  QString name;
  QString parent;  // empty: the window itself
  QRect rect;
  QString caption;
  bool hidden = false;
};

// Creates the rows' widgets in table order; every widget gets its name as objectName.
ControlMap BuildControls(QWidget* window, const std::vector<ControlRow>& rows);

}  // namespace lq::ui
