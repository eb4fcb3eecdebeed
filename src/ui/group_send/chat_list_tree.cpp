#include "ui/group_send/chat_list_tree.h"

#include <QPainter>
#include <QPixmap>

#include "orchestration/chat_discovery.h"

namespace lq::ui {

ChatListTree::ChatListTree(QTreeWidget* tree) : tree_(tree) {}

int ChatListTree::RowCount() const { return tree_->topLevelItemCount(); }

void ChatListTree::AppendRow() {
  tree_->addTopLevelItem(new QTreeWidgetItem(QStringList{QString(), QString()}));
}

void ChatListTree::DeleteRow(int row) {
  if (row >= 0 && row < RowCount()) delete tree_->takeTopLevelItem(row);
}

std::string ChatListTree::CellText(int row, int column) const {
  const QTreeWidgetItem* item = tree_->topLevelItem(row);
  return item ? item->text(column).toStdString() : std::string();
}

void ChatListTree::SetCellText(int row, int column, const std::string& text) {
  if (QTreeWidgetItem* item = tree_->topLevelItem(row)) item->setText(column, QString::fromStdString(text));
}

void ChatListTree::SetRowPicture(int row, int picture) {
  if (QTreeWidgetItem* item = tree_->topLevelItem(row))
    item->setIcon(0, picture < 0 ? QIcon() : KindPicture(picture));
}

QIcon ChatListTree::KindPicture(int kind) {
  // One 16x16 picture per kind: a coloured disc with the kind's first character.
  static const QColor kColours[kChatWindowKindCount] = {
      QColor(0x2E, 0x86, 0xDE), QColor(0x27, 0xAE, 0x60), QColor(0xE6, 0x7E, 0x22), QColor(0x8E, 0x44, 0xAD),
      QColor(0x7F, 0x8C, 0x8D), QColor(0xC0, 0x39, 0x2B), QColor(0x16, 0xA0, 0x85)};
  if (kind < 0 || kind >= kChatWindowKindCount) return QIcon();
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(kColours[kind]);
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(1, 1, 14, 14);
  return QIcon(pixmap);
}

}  // namespace lq::ui
