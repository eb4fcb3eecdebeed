#include "ui/main_window/draw_list_view.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>

namespace lq::ui {

int DrawListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shown_.RowCount();
}

int DrawListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant DrawListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return QString::fromStdString(shown_.CellText(index.row(), index.column()));
}

QVariant DrawListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section == 0) return QStringLiteral("期号");
  if (section == 1) return QStringLiteral("号码");
  return {};
}

bool DrawListModel::ShowDraws(const DrawList& draws) {
  const std::optional<int> on_top = draws.RowsOnTopSince(shown_);
  if (on_top && *on_top >= 0) {
    if (*on_top > 0) {
      beginInsertRows({}, 0, *on_top - 1);
      shown_ = draws;
      endInsertRows();
    } else {
      shown_ = draws;
    }
    return true;
  }
  beginResetModel();
  shown_ = draws;
  endResetModel();
  return false;
}

DrawListView::DrawListView(QWidget* parent) : QTreeView(parent), model_(new DrawListModel(this)) {
  setObjectName(QStringLiteral("超级列表框"));
  setModel(model_);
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
  // Every row is as high as the first: the view never asks the rows for their heights.
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setExpandsOnDoubleClick(false);
}

void DrawListView::ShowDraws(const DrawList& draws) {
  const int selected = SelectedRow();
  if (model_->ShowDraws(draws)) return;
  // Rewritten: the selected row stays selected while the list still reaches it.
  if (selected >= 0 && selected < model_->rowCount())
    selectionModel()->setCurrentIndex(model_->index(selected, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int DrawListView::RowCount() const { return model_->rowCount(); }

int DrawListView::SelectedRow() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.front().row();
}

Draw DrawListView::ShownDraw(int row) const {
  if (row < 0 || row >= model_->rowCount()) return {};
  return {model_->Shown().Period(row), model_->Shown().Number(row)};
}

void DrawListView::mousePressEvent(QMouseEvent* event) {
  // A click outside every row leaves no row selected.
  if (!indexAt(event->position().toPoint()).isValid()) clearSelection();
  QTreeView::mousePressEvent(event);
}

void DrawListView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!indexAt(event->position().toPoint()).isValid()) clearSelection();
  QTreeView::mouseDoubleClickEvent(event);
  emit DoubleClicked();
}

}  // namespace lq::ui
