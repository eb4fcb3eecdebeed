#pragma once
// A row of controls that wraps onto further rows when the room is too narrow for all of them,
// as the words of a line do; with room enough it lays them out as a plain row, left-aligned
// with the given spacing. Each control keeps its own size hint (its fixed width, if it has one).
#include <QLayout>
#include <QList>

namespace lq::ui {

class WrapRow : public QLayout {
 public:
  explicit WrapRow(int spacing, QWidget* parent = nullptr);
  ~WrapRow() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

 private:
  // Places the items within `rect` (only when `place`); returns the height they take.
  int Arrange(const QRect& rect, bool place) const;

  QList<QLayoutItem*> items_;
  int gap_;
};

}  // namespace lq::ui
