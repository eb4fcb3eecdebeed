#pragma once
// The report list view 超级列表框 that shows the draw list: columns 期号 and 号码, row 0
// the newest draw. It only shows the list; the list itself lives in the shared state, and the
// view's model reads the rows it draws straight from a copy that shares them.
#include <QAbstractTableModel>
#include <QTreeView>

#include "core/draws/draw_list.h"

namespace lq::ui {

// The draws as a table of two columns for the view. Only the rows on screen are ever read.
class DrawListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // Shows `draws`. When they are the draws shown last with new rows on top, those rows are
  // inserted in one step (what the view holds for the rows below, their selection included,
  // moves down with them); otherwise the model is reset. True in the first case.
  bool ShowDraws(const DrawList& draws);
  const DrawList& Shown() const { return shown_; }

 private:
  DrawList shown_;  // shares its rows with the state's list
};

class DrawListView : public QTreeView {
  Q_OBJECT
 public:
  explicit DrawListView(QWidget* parent = nullptr);

  // Shows `draws`. New rows on top move the selected draw down with its row; any other change
  // rewrites the rows and keeps the selected row when it still exists.
  void ShowDraws(const DrawList& draws);
  // The rows shown.
  int RowCount() const;
  // The selected row, -1 when none.
  int SelectedRow() const;
  // The draw shown in `row`; empty texts outside the list.
  Draw ShownDraw(int row) const;

 signals:
  void DoubleClicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  DrawListModel* model_;
};

}  // namespace lq::ui
