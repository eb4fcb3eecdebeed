#pragma once
// The report list view 超级列表框 that shows the draw list: columns 期号 and 号码, row 0
// the newest draw. It only shows the list; the list itself lives in the shared state.
#include <QTreeWidget>

#include "core/draws/draw_list.h"

namespace lq::ui {

class DrawListView : public QTreeWidget {
  Q_OBJECT
 public:
  explicit DrawListView(QWidget* parent = nullptr);

  // Shows `draws`. When they are the draws shown last with new rows on top, only those rows
  // are added (the selected draw moves down with its row); otherwise every row is rewritten
  // (the selected row is kept when it still exists).
  void ShowDraws(const DrawList& draws);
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
  void RewriteRows(const DrawList& draws);

  DrawList shown_;  // the draws the rows show (shares their rows with the state)
};

}  // namespace lq::ui
