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

  // Shows `draws` (keeps the selected row when it still exists).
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
};

}  // namespace lq::ui
