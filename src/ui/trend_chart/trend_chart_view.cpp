/*
 * A scrolling view of the trend chart that repaints from the shared TrendChartData on every paint
 * instead of scrolling pixels. The vertical scroll bar's value counts rows, not pixels: it is the
 * index, among chart rows first..last, of the first row in sight. Its range is kept by
 * UpdateScrollRange, which DataChanged and resizeEvent call. The layout is rebuilt from the
 * viewport's width and font on each call, so a switch or a resize takes effect on the next paint.
 * Tooltips name the foot rows and mark rows that follow a gap in the periods.
 */
#include "ui/trend_chart/trend_chart_view.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

namespace lq::ui {

TrendChartView::TrendChartView(const TrendChartData& data, QWidget* parent)
    : QAbstractScrollArea(parent), data_(data) {
  setObjectName(QStringLiteral("走势图表"));
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAutoFillBackground(true);
  viewport()->setBackgroundRole(QPalette::Base);
  // The chart's texts a little smaller than the window's, so two-digit omissions fit a cell.
  QFont chart_font = viewport()->font();
  // Only the viewport's font shrinks; every layout and paint measures with
  // viewport()->fontMetrics(), so all of them see the smaller size.
  chart_font.setPointSizeF(chart_font.pointSizeF() * 0.85);
  viewport()->setFont(chart_font);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Always shown, so the viewport's width, which Layout depends on, does not change as the
  // vertical range appears or disappears.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // One step is one row, because the bar's value is a row index.
  verticalScrollBar()->setSingleStep(1);
  // The scroll area does not move any pixels itself; paintEvent reads both bar values, so a
  // repaint is all a scroll needs.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

TrendLayout TrendChartView::Layout() const {
  return TrendLayout::For(viewport()->width(), data_.settings, viewport()->fontMetrics());
}

int TrendChartView::RowsInSight() const {
  const TrendLayout l = Layout();
  // Example: viewport 400 high, header 40, foot 5 × 20 = 100, rows 20 gives (400 − 40 − 100) / 20
  // = 13 rows. A viewport too short for even one row still reports 1.
  return std::max(1, (viewport()->height() - l.header_height - l.FootHeight()) / l.row_height);
}

int TrendChartView::FootTop(const TrendLayout& l) const {
  // Example: 13 rows at 20 below a 40 header gives 300, and a 410 viewport gives 410 − 100 = 310,
  // so the foot starts at 300, right under the rows. A 100-high viewport gets 1 row (60) but 100 −
  // 100 = 0, so the foot is pinned to the top.
  return std::min(l.header_height + RowsInSight() * l.row_height, viewport()->height() - l.FootHeight());
}

int TrendChartView::TopIndex() const { return verticalScrollBar()->value(); }

int TrendChartView::ChartWidth() const { return Layout().TotalWidth(); }

QSize TrendChartView::sizeHint() const {
  // Width 0 leaves the digit cells no spare width to share, and the height allows for 20 rows of
  // draws plus the header and foot.
  const TrendLayout l = TrendLayout::For(0, data_.settings, viewport()->fontMetrics());
  return {l.TotalWidth() + verticalScrollBar()->sizeHint().width() + 2 * frameWidth(),
          l.header_height + l.FootHeight() + 20 * l.row_height + 2 * frameWidth()};
}

void TrendChartView::UpdateScrollRange() {
  const int sight = RowsInSight();
  QScrollBar* bar = verticalScrollBar();
  // Example: 150 rows shown and 13 in sight gives a range of 0..137, where 137 shows rows
  // 137..149. With fewer rows than fit, the range is 0..0.
  bar->setRange(0, std::max(0, data_.ShownCount() - sight));
  bar->setPageStep(sight);
  const TrendLayout l = Layout();
  // The horizontal bar counts pixels: how far the full column width exceeds the viewport.
  horizontalScrollBar()->setRange(0, std::max(0, l.TotalWidth() - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
}

void TrendChartView::DataChanged(bool to_end) {
  UpdateScrollRange();
  // Read after UpdateScrollRange, so the maximum is the new one.
  if (to_end) verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  viewport()->update();
}

void TrendChartView::resizeEvent(QResizeEvent* event) {
  QScrollBar* bar = verticalScrollBar();
  // Taken before the range changes, because the new range moves the maximum and the comparison
  // would then fail.
  const bool at_end = bar->value() == bar->maximum();
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollRange();
  if (at_end) bar->setValue(bar->maximum());  // the newest row stays in sight
}

void TrendChartView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.setFont(viewport()->font());
  const TrendLayout l = Layout();
  // A negative x shifts every column left by the horizontal scroll amount.
  const int x = -horizontalScrollBar()->value();
  TrendChartPainter chart(painter, l, data_, x);
  const int sight = RowsInSight();
  const int top_index = TopIndex();
  // Example: 20 rows shown, top index 10, 13 in sight gives 10 rows. The clamp keeps the count at
  // 0 if the top index ever passes the last row.
  const int count = std::clamp(data_.ShownCount() - top_index, 0, sight);
  const int body_top = l.header_height;
  for (int i = 0; i < count; ++i)
    chart.Row(data_.first + top_index + i, top_index + i, body_top + i * l.row_height);
  // Lines run from a row to the next one, so the last row in sight starts none.
  for (int i = 0; i + 1 < count; ++i) chart.Lines(data_.first + top_index + i, body_top + i * l.row_height);
  // Balls are painted after every line so they cover the line ends.
  for (int i = 0; i < count; ++i) chart.Balls(data_.first + top_index + i, body_top + i * l.row_height);
  rows_painted_ = count;
  if (data_.ShownCount() <= 0) {
    painter.setPen(Qt::darkGray);
    painter.drawText(QRect(0, body_top, viewport()->width(), sight * l.row_height), Qt::AlignCenter,
                     QStringLiteral("还没有开奖号码：开奖号码到来后在这里逐期显示"));
  }
  // Header and foot are painted last, over any row they overlap when the viewport is too short.
  chart.Header(0);
  chart.Foot(FootTop(l));
}

void TrendChartView::keyPressEvent(QKeyEvent* event) {
  QScrollBar* bar = verticalScrollBar();
  switch (event->key()) {
    case Qt::Key_PageUp:
      bar->triggerAction(QAbstractSlider::SliderPageStepSub);
      break;
    case Qt::Key_PageDown:
      bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
      break;
    case Qt::Key_Home:
      bar->setValue(bar->minimum());
      break;
    case Qt::Key_End:
      bar->setValue(bar->maximum());
      break;
    case Qt::Key_Up:
      bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
      break;
    case Qt::Key_Down:
      bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      break;
    default:
      // Other keys go to the base class unaccepted.
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  event->accept();
}

bool TrendChartView::viewportEvent(QEvent* event) {
  // Every event except a tooltip request keeps its normal handling.
  if (event->type() != QEvent::ToolTip) return QAbstractScrollArea::viewportEvent(event);
  // The foot rows and the rows after missing periods say what they are.
  const auto* help = static_cast<QHelpEvent*>(event);
  const TrendLayout l = Layout();
  const int foot_top = FootTop(l);
  const int y = help->pos().y();
  QString text;
  if (y >= foot_top && y < foot_top + l.FootHeight()) {
    // y lies within FootHeight = 5 rows, so i is 0..4, within kFootRows.
    const int i = (y - foot_top) / l.row_height;
    text = QString::fromUtf8(kFootRows[static_cast<std::size_t>(i)].caption) + QStringLiteral("：") +
           QString::fromUtf8(kFootRows[static_cast<std::size_t>(i)].tooltip);
    // Only the 预测 row also names the chosen plan.
    if (i == 0 && !data_.plan_name.empty())
      text += QStringLiteral("\n所选计划：") + QString::fromStdString(data_.plan_name);
  } else if (y >= l.header_height && y < foot_top) {
    // Rows below the newest draw give an index past ShownCount and get no text.
    const int index = TopIndex() + (y - l.header_height) / l.row_height;
    if (index < data_.ShownCount() && data_.table.Row(data_.first + index).gap_before)
      text = QStringLiteral("此期之前缺少期号（虚线处）");
  }
  if (text.isEmpty()) {
    QToolTip::hideText();
  } else {
    QToolTip::showText(help->globalPos(), text, viewport());
  }
  // The tooltip event is always taken here; an empty text hides any tooltip left from an earlier
  // hover.
  return true;
}

}  // namespace lq::ui
