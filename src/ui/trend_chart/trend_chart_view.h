#pragma once
// The chart itself ("走势图表"): the header on top and the 预测 and statistics rows at the foot
// stay in place; the rows of draws between them scroll. Only the rows in sight are painted.
// Keys: PageUp/PageDown a page, Home the oldest row shown, End the newest, Up/Down a row.
#include <QAbstractScrollArea>

#include "ui/trend_chart/trend_chart_painter.h"

namespace lq::ui {

class TrendChartView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  // `data` outlives the view.
  explicit TrendChartView(const TrendChartData& data, QWidget* parent = nullptr);

  // The data changed: the scroll range follows; `to_end` scrolls to the newest row.
  void DataChanged(bool to_end);
  // The first row in sight, as an index among the rows shown (0 = the oldest shown).
  int TopIndex() const;
  // How many rows of draws fit between the header and the foot.
  int RowsInSight() const;
  // How many rows the last paint drew (the rows in sight that exist).
  int RowsPainted() const { return rows_painted_; }
  // The width the chart needs for all its columns at the present size.
  int ChartWidth() const;
  QSize sizeHint() const override;
  // The columns and rows at the present width and switches.
  TrendLayout Layout() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  void UpdateScrollRange();
  // Where the 预测 and statistics rows begin: below the rows in sight, within the viewport.
  int FootTop(const TrendLayout& l) const;

  const TrendChartData& data_;
  int rows_painted_ = 0;
};

}  // namespace lq::ui
