/*
 * Builds one plan kind's page: three drop-down combo boxes, three buttons, a check box and a
 * read-only plan box, each named by ControlName from a prefix and the kind. The controls are laid
 * out as one row above the plan box, and the plan box takes the spare height. BuildKindPage
 * returns the widget pointers in a KindControls that points back at the kind's table row. Every
 * widget is a child of the page. The period and code boxes start at the kind's own indexes, and
 * accuracy starts at its last item.
 */
#include "ui/main_window/kind_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/state/state_data.h"

namespace lq::ui {

namespace {

// The object name of one of the kind's controls: ControlName's std::string, read as UTF-8 as
// fromStdString does.
QString Name(std::string_view prefix, const PlanKindInfo& kind) {
  return QString::fromStdString(ControlName(prefix, kind));
}

// Items are added before the index is set, so `selected` counts into `items`. The width is only a
// minimum, so a longer item text can still widen the box.
QComboBox* MakeCombo(const QString& name, const QStringList& items, int selected, int width, QWidget* page) {
  auto* combo = new QComboBox(page);  // a drop-down list: no typed text
  combo->setObjectName(name);
  combo->setEditable(false);
  combo->addItems(items);
  combo->setCurrentIndex(selected);
  combo->setMinimumWidth(width);
  return combo;
}

// Counting(3) gives "1", "2", "3"; a count of zero or less gives an empty list.
QStringList Counting(int count) {
  QStringList items;
  for (int i = 1; i <= count; ++i) items << QString::number(i);
  return items;
}

}  // namespace

KindControls BuildKindPage(const PlanKindInfo& kind, QWidget* page) {
  KindControls c;
  c.kind = &kind;

  // Each item is converted with its explicit size, so the views need not end in a null.
  QStringList accuracy_items;
  for (std::string_view item : kAccuracyItems)
    accuracy_items << QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size()));

  c.periods =
      MakeCombo(Name("组合框_期数_", kind), Counting(kPeriodItemCount), kind.start_period_index, 35, page);
  c.codes = MakeCombo(Name("组合框_码数_", kind), Counting(kCodeItemCount), kind.start_code_index, 35, page);
  // Accuracy ignores the kind's row and starts at the last item of kAccuracyItems.
  c.accuracy =
      MakeCombo(Name("正确率_", kind), accuracy_items, static_cast<int>(kAccuracyItems.size()) - 1, 42, page);

  c.refresh = new QPushButton(QStringLiteral("刷新"), page);
  c.refresh->setObjectName(Name("按钮_刷新计划_", kind));
  c.search = new QPushButton(QStringLiteral("搜索"), page);
  c.search->setObjectName(Name("按钮_搜索公式_", kind));
  c.save = new QPushButton(QStringLiteral("保存设置"), page);
  c.save->setObjectName(Name("按钮_保存设置_", kind));
  c.favourite = new QCheckBox(QStringLiteral("添加群发"), page);
  c.favourite->setObjectName(Name("选择框_搜藏夹_", kind));
  // Starts unticked; the kind's stored tick is shown by the window's refresh from the state.
  c.favourite->setChecked(false);

  c.plan_box = new QPlainTextEdit(page);
  c.plan_box->setObjectName(Name("编辑框_", kind));
  c.plan_box->setReadOnly(true);  // written by the plan computation only
  c.plan_box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  c.plan_box->setLineWrapMode(QPlainTextEdit::NoWrap);
  c.plan_box->setMinimumSize(300, 200);

  // The row has no parent here; it is owned once it is added to the column below.
  auto* row = new QHBoxLayout;
  row->setContentsMargins(6, 2, 2, 0);
  row->setSpacing(3);
  row->addWidget(new QLabel(QStringLiteral("期数:"), page));
  row->addWidget(c.periods);
  row->addWidget(new QLabel(QStringLiteral("码数:"), page));
  row->addWidget(c.codes);
  row->addWidget(new QLabel(QStringLiteral("正确:"), page));
  row->addWidget(c.accuracy);
  row->addWidget(c.refresh);
  row->addWidget(c.search);
  row->addWidget(c.save);
  row->addSpacing(6);
  row->addWidget(c.favourite);
  // The stretch keeps the controls packed to the left when the page is wider than they are.
  row->addStretch(1);

  // Passing `page` installs this layout as the page's own, so the page must not already have one.
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(2, 0, 2, 2);
  column->setSpacing(2);
  column->addLayout(row);
  column->addWidget(c.plan_box, 1);
  return c;
}

}  // namespace lq::ui
