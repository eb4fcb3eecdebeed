/*
 * Wraps a window's content in a frameless, resizable scroll area, so a cramped window scrolls
 * instead of squeezing; the window's own layout then holds only that area.
 */
#include "ui/common/scroll_fit.h"

#include <QLayout>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace lq::ui {

QScrollArea* ContentScrollArea(QWidget* content, QWidget* parent) {
  auto* area = new QScrollArea(parent);
  area->setObjectName(QStringLiteral("content_scroll"));
  area->setFrameShape(QFrame::NoFrame);
  // The content stretches to the area's size, and scrollbars appear only when the area is smaller
  // than the content's minimum size.
  area->setWidgetResizable(true);
  area->setWidget(content);
  return area;
}

QScrollArea* ScrollWhenCramped(QWidget* window, QWidget* content) {
  if (QLayout* layout = content->layout()) {
    // A window's own layout has the wider margins of a top-level window.
    const QStyle* style = window->style();
    layout->setContentsMargins(style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, window),
                               style->pixelMetric(QStyle::PM_LayoutTopMargin, nullptr, window),
                               style->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, window),
                               style->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, window));
  }
  QScrollArea* area = ContentScrollArea(content, window);
  auto* fill = new QVBoxLayout(window);
  // Zero margins let the area fill the window; the window's margins were moved onto the content
  // above.
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(area);
  return area;
}

}  // namespace lq::ui
