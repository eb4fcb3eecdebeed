#include "ui/common/control_table.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <algorithm>
#include <map>

namespace lq::ui {

void ClickLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit pressed();
  QLabel::mousePressEvent(event);
}

ControlMap BuildControls(QWidget* window, const std::vector<ControlRow>& rows) {
  // The highest control of each group box: a group with a caption moves its controls down
  // together, far enough to leave the caption clear.
  std::map<QString, int> group_top;
  for (const auto& row : rows) {
    if (row.parent.isEmpty() || row.hidden) continue;
    auto [it, added] = group_top.try_emplace(row.parent, row.rect.top());
    if (!added) it->second = std::min(it->second, row.rect.top());
  }
  ControlMap made;
  for (const auto& row : rows) {
    QWidget* parent = row.parent.isEmpty() ? window : made.Find(row.parent);
    QWidget* w = nullptr;
    switch (row.kind) {
      case ControlKind::Group:
        w = new QGroupBox(row.caption, parent);
        break;
      case ControlKind::Tabs:
        w = new QTabWidget(parent);
        break;
      case ControlKind::Page: {
        auto* tabs = qobject_cast<QTabWidget*>(parent);
        w = new QWidget;
        tabs->addTab(w, row.caption);
        break;
      }
      case ControlKind::Line:
      case ControlKind::LineCentered:
      case ControlKind::LineDigits: {
        auto* line = new QLineEdit(parent);
        if (row.kind != ControlKind::Line) line->setAlignment(Qt::AlignCenter);
        if (row.kind == ControlKind::LineDigits)
          line->setValidator(
              new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), line));
        w = line;
        break;
      }
      case ControlKind::Memo: {
        auto* memo = new QPlainTextEdit(parent);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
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
    }
    w->setObjectName(row.name);
    if (row.kind != ControlKind::Page) {
      QRect rect = row.rect;
      auto* group = qobject_cast<QGroupBox*>(parent);
      if (group != nullptr && !group->title().isEmpty())
        rect.translate(0, std::max(0, group->contentsRect().top() - group_top[row.parent]));
      w->setGeometry(rect);
    }
    if (row.hidden) w->hide();
    made.Add(w);
  }
  return made;
}

}  // namespace lq::ui
