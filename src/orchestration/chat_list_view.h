#pragma once
// The rows of the list view 列表框 as the discovery writes them: column 0 "会话" (the chat's
// title), column 1 "类型" (its kind), and a state picture per row. The window shows them
// through a view of its own; ChatListRows keeps them in memory.
#include <string>
#include <vector>

namespace lq {

class ChatListView {
 public:
  static constexpr int kChatColumn = 0;
  static constexpr int kKindColumn = 1;

  virtual ~ChatListView() = default;
  virtual int RowCount() const = 0;
  virtual void AppendRow() = 0;
  // A row outside the list does nothing.
  virtual void DeleteRow(int row) = 0;
  virtual std::string CellText(int row, int column) const = 0;
  virtual void SetCellText(int row, int column, const std::string& text) = 0;
  // -1: no picture.
  virtual void SetRowPicture(int row, int picture) = 0;
};

struct ChatListRow {
  std::string chat;
  std::string kind;
  int picture = -1;
  bool operator==(const ChatListRow&) const = default;
};

class ChatListRows : public ChatListView {
 public:
  const std::vector<ChatListRow>& Rows() const { return rows_; }

  int RowCount() const override { return static_cast<int>(rows_.size()); }
  void AppendRow() override { rows_.emplace_back(); }
  void DeleteRow(int row) override;
  std::string CellText(int row, int column) const override;
  void SetCellText(int row, int column, const std::string& text) override;
  void SetRowPicture(int row, int picture) override;

 private:
  bool Has(int row) const { return row >= 0 && row < RowCount(); }
  std::vector<ChatListRow> rows_;
};

}  // namespace lq
