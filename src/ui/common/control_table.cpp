/*
 * Builds a window's widgets from a table of rows in one pass, looking each row's parent up among
 * the widgets already made, so a parent's row must come earlier in the table. A first pass finds
 * the topmost rectangle among each group's rect-placed rows. The second pass creates each widget
 * by kind, names it, and then either adds it to the parent's grid or sets its geometry, moving the
 * rows of a captioned group down below the caption. The kinds map keeps each named row's kind, so
 * that a new grid can tell whether its parent is a group or an area.
 */
#include "ui/common/control_table.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <algorithm>
#include <map>

#include "ui/common/memo_box.h"

namespace lq::ui {

void ClickLabel::mousePressEvent(QMouseEvent* event) {
  // Only the left button emits, and every press still goes on to QLabel's own handling.
  if (event->button() == Qt::LeftButton) emit pressed();
  QLabel::mousePressEvent(event);
}

ControlMap BuildControls(QWidget* window, const std::vector<ControlRow>& rows) {
  // The highest control of each group box: a group with a caption moves its controls down
  // together, far enough to leave the caption clear.
  std::map<QString, int> group_top;
  for (const auto& row : rows) {
    // Rows of the window itself, grid-placed, hidden and unplaced rows do not count toward a
    // group's top.
    if (row.parent.isEmpty() || row.hidden || row.cell || row.rect.isNull()) continue;
    auto [it, added] = group_top.try_emplace(row.parent, row.rect.top());
    // For example, rows of one group at tops 30 and 18 leave 18.
    if (!added) it->second = std::min(it->second, row.rect.top());
  }
  ControlMap made;
  std::map<QString, ControlKind> kinds;
  for (const auto& row : rows) {
    QWidget* parent = row.parent.isEmpty() ? window : made.Find(row.parent);
    QWidget* w = nullptr;
    switch (row.kind) {
      case ControlKind::Group:
        w = new QGroupBox(row.caption, parent);
        break;
      case ControlKind::Area:
        w = new QWidget(parent);
        break;
      case ControlKind::Tabs:
        w = new QTabWidget(parent);
        break;
      case ControlKind::Page: {
        auto* tabs = qobject_cast<QTabWidget*>(parent);
        // addTab reparents the page into the tab control, so the page is created without a parent.
        w = new QWidget;
        tabs->addTab(w, row.caption);
        break;
      }
      case ControlKind::Line:
      case ControlKind::LineCentered:
      case ControlKind::LineDigits:
      case ControlKind::LineReadOnly: {
        auto* line = new QLineEdit(parent);
        // LineDigits is centred as well as limited to digits.
        if (row.kind == ControlKind::LineCentered || row.kind == ControlKind::LineDigits)
          line->setAlignment(Qt::AlignCenter);
        line->setReadOnly(row.kind == ControlKind::LineReadOnly);
        if (row.kind == ControlKind::LineDigits)
          line->setValidator(
              new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), line));
        w = line;
        break;
      }
      case ControlKind::Memo:
      case ControlKind::MemoReadOnly: {
        auto* memo = new MemoBox(parent);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setReadOnly(row.kind == ControlKind::MemoReadOnly);
        w = memo;
        break;
      }
      case ControlKind::Check:
        w = new QCheckBox(row.caption, parent);
        break;
      case ControlKind::Button:
        w = new QPushButton(row.caption, parent);
        break;
      case ControlKind::Label:
        w = new QLabel(row.caption, parent);
        break;
      case ControlKind::ClickLabel: {
        auto* label = new ClickLabel(row.caption, parent);
        label->setAttribute(Qt::WA_TranslucentBackground);
        w = label;
        break;
      }
      case ControlKind::Own:
        w = row.make(parent);
        break;
    }
    if (!row.name.isEmpty()) w->setObjectName(row.name);
    if (row.cell) {
      auto* grid = qobject_cast<QGridLayout*>(parent->layout());
      // The first grid-placed row of a parent creates the grid, and later rows reuse it.
      if (grid == nullptr) {
        grid = new QGridLayout(parent);
        // Only named rows are in kinds, so a page's or tab control's grid keeps the default
        // margins.
        const auto parent_kind = kinds.find(row.parent);
        if (parent_kind != kinds.end() &&
            (parent_kind->second == ControlKind::Group || parent_kind->second == ControlKind::Area)) {
          grid->setContentsMargins(4, 4, 4, 4);
          grid->setSpacing(2);
        }
      }
      grid->addWidget(w, row.cell->row, row.cell->col, 1, row.cell->col_span);
    } else if (row.kind != ControlKind::Page && !row.rect.isNull()) {
      QRect rect = row.rect;
      auto* group = qobject_cast<QGroupBox*>(parent);
      if (group != nullptr && !group->title().isEmpty())
        rect.translate(0, std::max(0, group->contentsRect().top() - group_top[row.parent]));
      w->setGeometry(rect);
    }
    if (row.hidden) w->hide();
    made.Add(w);
    // The kind is recorded after the row is built, so only later rows see it.
    if (!row.name.isEmpty()) kinds[row.name] = row.kind;
  }
  return made;
}

}  // namespace lq::ui
