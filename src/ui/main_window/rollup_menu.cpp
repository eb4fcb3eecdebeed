/*
 * Builds one list page per folder of RollUpFolders, in table order, and turns a click into
 * ItemClicked(folder, row), the pair PlanMenuTargetOf takes.
 */
#include "ui/main_window/rollup_menu.h"

#include <QListWidget>

#include "ui/main_window/plan_menu.h"

namespace lq::ui {

namespace {
// The length is passed explicitly because a string_view need not end in a null.
QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

RollUpMenu::RollUpMenu(QWidget* parent) : QToolBox(parent) {
  setObjectName(QStringLiteral("卷帘式菜单1"));
  int folder_index = 0;
  for (const RollUpFolder& folder : RollUpFolders()) {
    auto* list = new QListWidget(this);
    list->setObjectName(QStringLiteral("卷帘式菜单1_") + QString::number(folder_index));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    for (std::string_view item : folder.items) list->addItem(Q(item));
    // folder_index is captured by value, so each list reports its own folder.
    connect(list, &QListWidget::itemClicked, this, [this, list, folder_index](QListWidgetItem* item) {
      emit ItemClicked(folder_index, list->row(item));
    });
    addItem(list, Q(folder.caption));
    ++folder_index;
  }
}

}  // namespace lq::ui
