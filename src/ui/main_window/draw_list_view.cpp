#include "ui/main_window/draw_list_view.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>

namespace lq::ui {

DrawListView::DrawListView(QWidget* parent) : QTreeWidget(parent) {
  setObjectName(QStringLiteral("超级列表框"));
  setColumnCount(2);
  setHeaderLabels({QStringLiteral("期号"), QStringLiteral("号码")});
  header()->setStretchLastSection(false);
  setColumnWidth(0, 65);
  setColumnWidth(1, 48);
  // The columns keep their narrow widths: the font shrinks until a nine-digit period fits.
  QFont list_font = font();
  while (QFontMetrics(list_font).horizontalAdvance(QStringLiteral("888888888")) > 58 &&
         list_font.pointSizeF() > 6.0)
    list_font.setPointSizeF(list_font.pointSizeF() - 0.5);
  setFont(list_font);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setExpandsOnDoubleClick(false);
}

namespace {

QTreeWidgetItem* NewRow(const DrawList& draws, int row) {
  return new QTreeWidgetItem(QStringList{QString::fromStdString(draws.CellText(row, 0)),
                                         QString::fromStdString(draws.CellText(row, 1))});
}

}  // namespace

void DrawListView::ShowDraws(const DrawList& draws) {
  const std::optional<int> on_top = draws.RowsOnTopSince(shown_);
  if (on_top && *on_top >= 0 && topLevelItemCount() == shown_.RowCount()) {
    if (*on_top > 0) {
      QList<QTreeWidgetItem*> rows;
      rows.reserve(*on_top);
      for (int row = 0; row < *on_top; ++row) rows.append(NewRow(draws, row));
      insertTopLevelItems(0, rows);
    }
  } else {
    RewriteRows(draws);
  }
  shown_ = draws;
}

void DrawListView::RewriteRows(const DrawList& draws) {
  const int selected = SelectedRow();
  setUpdatesEnabled(false);
  const int rows = draws.RowCount();
  if (rows == 0) clear();
  while (topLevelItemCount() > rows) delete takeTopLevelItem(topLevelItemCount() - 1);
  const int kept = topLevelItemCount();
  for (int row = 0; row < kept; ++row) {
    QTreeWidgetItem* item = topLevelItem(row);
    const QString period = QString::fromStdString(draws.CellText(row, 0));
    const QString number = QString::fromStdString(draws.CellText(row, 1));
    if (item->text(0) != period) item->setText(0, period);
    if (item->text(1) != number) item->setText(1, number);
  }
  QList<QTreeWidgetItem*> added;
  added.reserve(rows - kept);
  for (int row = kept; row < rows; ++row) added.append(NewRow(draws, row));
  addTopLevelItems(added);
  if (selected >= rows) clearSelection();
  setUpdatesEnabled(true);
}

int DrawListView::SelectedRow() const {
  const QList<QTreeWidgetItem*> items = selectedItems();
  if (items.isEmpty()) return -1;
  return indexOfTopLevelItem(items.front());
}

Draw DrawListView::ShownDraw(int row) const {
  const QTreeWidgetItem* item = row >= 0 ? topLevelItem(row) : nullptr;
  if (item == nullptr) return {};
  return {item->text(0).toStdString(), item->text(1).toStdString()};
}

void DrawListView::mousePressEvent(QMouseEvent* event) {
  // A click outside every row leaves no row selected.
  if (!indexAt(event->position().toPoint()).isValid()) clearSelection();
  QTreeWidget::mousePressEvent(event);
}

void DrawListView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!indexAt(event->position().toPoint()).isValid()) clearSelection();
  QTreeWidget::mouseDoubleClickEvent(event);
  emit DoubleClicked();
}

}  // namespace lq::ui
