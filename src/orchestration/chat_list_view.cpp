#include "orchestration/chat_list_view.h"

namespace lq {

void ChatListRows::DeleteRow(int row) {
  if (Has(row)) rows_.erase(rows_.begin() + row);
}

std::string ChatListRows::CellText(int row, int column) const {
  if (!Has(row)) return {};
  if (column == kChatColumn) return rows_[row].chat;
  if (column == kKindColumn) return rows_[row].kind;
  return {};
}

void ChatListRows::SetCellText(int row, int column, const std::string& text) {
  if (!Has(row)) return;
  if (column == kChatColumn) rows_[row].chat = text;
  if (column == kKindColumn) rows_[row].kind = text;
}

void ChatListRows::SetRowPicture(int row, int picture) {
  if (Has(row)) rows_[row].picture = picture;
}

}  // namespace lq
