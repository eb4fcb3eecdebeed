#include "ui/common/wrap_row.h"

#include <QWidget>
#include <algorithm>

namespace lq::ui {

WrapRow::WrapRow(int spacing, QWidget* parent) : QLayout(parent), gap_(spacing) {
  setContentsMargins(0, 0, 0, 0);
}

WrapRow::~WrapRow() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void WrapRow::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* WrapRow::itemAt(int index) const { return items_.value(index); }

QLayoutItem* WrapRow::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  return items_.takeAt(index);
}

int WrapRow::heightForWidth(int width) const { return Arrange(QRect(0, 0, width, 0), false); }

QSize WrapRow::sizeHint() const {
  // All on one row.
  int width = 0, height = 0;
  for (const QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    width += (width > 0 ? gap_ : 0) + hint.width();
    height = std::max(height, hint.height());
  }
  const QMargins m = contentsMargins();
  return QSize(width, height).grownBy(m);
}

QSize WrapRow::minimumSize() const {
  // As narrow as the widest control, one control a row.
  QSize least;
  for (const QLayoutItem* item : items_)
    if (!item->isEmpty()) least = least.expandedTo(item->sizeHint());
  return least.grownBy(contentsMargins());
}

void WrapRow::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  Arrange(rect, true);
}

int WrapRow::Arrange(const QRect& rect, bool place) const {
  // Every row as high as the highest control, each control as high as its row, as in a plain row.
  int line = 0;
  for (const QLayoutItem* item : items_)
    if (!item->isEmpty()) line = std::max(line, item->sizeHint().height());
  const QRect room = rect.marginsRemoved(contentsMargins());
  int x = room.x(), y = room.y();
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const int width = item->sizeHint().width();
    if (x > room.x() && x + width > room.right() + 1) {
      x = room.x();
      y += line + gap_;
    }
    if (place) item->setGeometry(QRect(x, y, width, line));
    x += width + gap_;
  }
  return y + line - rect.y() + contentsMargins().bottom();
}

}  // namespace lq::ui
