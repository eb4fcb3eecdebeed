#pragma once
// The roll-up menu 卷帘式菜单1: folders that open one at a time, each a list of items.
#include <QToolBox>

class QListWidget;

namespace lq::ui {

class RollUpMenu : public QToolBox {
  Q_OBJECT
 public:
  explicit RollUpMenu(QWidget* parent = nullptr);

 signals:
  void ItemClicked(int folder, int item);
};

}  // namespace lq::ui
