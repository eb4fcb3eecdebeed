#pragma once
// The layout of the three-star filtering window as a table: its areas, tab pages and group
// boxes, each with its controls (kind, name, caption, place in the group's grid).
#include <QString>
#include <QStringList>
#include <vector>

#include "ui/common/control_map.h"

class QWidget;

namespace lq::ui::three_star_layout {

enum class Kind {
  CheckBox,
  DigitLabel,
  Button,
  Caption,     // a label whose text never changes
  CountLabel,  // a label the program writes
  LineEdit,
  PairBox,    // one line, read-only
  DrawnBox,   // one line, three characters, centred
  TextBox,    // several lines
  ResultBox,  // several lines, read-only
  PairCombo,
  WorkingBox,  // hidden
};

struct Item {
  Kind kind;
  QString name;  // objectName; empty for captions
  QString text;
  int row;
  int col;
  int col_span = 1;
};

constexpr int kLeftArea = -1;
constexpr int kRightArea = -2;

struct Group {
  QString name;  // objectName of the group box; empty for a plain area
  QString title;
  int page;  // tab page, or kLeftArea / kRightArea
  int page_row;
  int page_col;
  std::vector<Item> items;
};

QStringList PageTitles();
const std::vector<Group>& ThreeStarLayout();

// Builds every control of the table into the window and names it; the named controls by name.
ControlMap BuildThreeStarLayout(QWidget* window);

}  // namespace lq::ui::three_star_layout
