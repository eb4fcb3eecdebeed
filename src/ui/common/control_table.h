#pragma once
// Tool windows built from a table of controls: kind, Chinese name, parent, place (a rectangle
// or a grid cell) and caption.
#include <QLabel>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>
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
  Area,          // plain widget holding controls, without a frame
  Tabs,          // tab control
  Page,          // page of the tab control named as parent; caption = page title
  Line,          // one-line edit box
  LineCentered,  // one-line edit box, centred
  LineDigits,    // one-line edit box, centred, typing limited to digits
  LineReadOnly,  // one-line edit box the user cannot type into
  Memo,          // several lines with a vertical scroll bar
  MemoReadOnly,  // several lines with a vertical scroll bar, not typed into
  Check,         // check box
  Button,        // push button
  Label,         // label
  ClickLabel,    // transparent label that takes clicks
  Own,           // made by the row's own `make` (a control only one window has)
};

// A place in the grid of the parent, which lays its cells out itself.
struct GridCell {
  int row = 0;
  int col = 0;
  int col_span = 1;
};

struct ControlRow {
  ControlKind kind;
  QString name;    // objectName; empty for a caption no one reads
  QString parent;  // empty: the window itself
  QRect rect;      // place inside the parent; a null rect leaves the control unplaced
  QString caption;
  bool hidden = false;
  std::optional<GridCell> cell = std::nullopt;  // placed in the parent's grid instead of at `rect`
  std::function<QWidget*(QWidget* parent)> make = nullptr;  // Own
};

// Creates the rows' widgets in table order; every widget gets its name as objectName. A parent
// whose rows are placed by grid cells gets a grid: a group's or area's with narrow margins, a
// page's with the usual ones.
ControlMap BuildControls(QWidget* window, const std::vector<ControlRow>& rows);

}  // namespace lq::ui
