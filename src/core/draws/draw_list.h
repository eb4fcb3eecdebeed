#pragma once
// The list of past draws: row 0 is the newest. Held only in memory; the list view of
// MainWindow shows it.
//
// Copies share their rows until one of them changes (the changed one then takes rows of its
// own), so a job can take the list out of the shared state in constant time and read it
// while the state goes on. A copy may be read on any thread; a list is changed only by its
// owner.
//
// Every change gives the list a new revision, and a list remembers the revisions it grew out
// of by rows put on top, so whoever shows an earlier copy can tell that only new rows came in
// on top, and how many, without comparing rows.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lq {

struct Draw {
  std::string period;  // 期号: yymmdd + three-digit number of the draw in the day
  std::string number;  // 号码: five digits 万 千 百 十 个

  bool operator==(const Draw&) const = default;
};

class DrawList {
 public:
  DrawList() = default;
  DrawList(const DrawList&) = default;
  DrawList& operator=(const DrawList&) = default;
  // The list moved from is left empty.
  DrawList(DrawList&& other) noexcept;
  DrawList& operator=(DrawList&& other) noexcept;

  int RowCount() const { return static_cast<int>(Rows().size()); }
  // "" for a row or column outside the list (negative rows included).
  const std::string& CellText(int row, int column = 0) const;
  const std::string& Period(int row) const { return CellText(row, 0); }
  const std::string& Number(int row) const { return CellText(row, 1); }
  // position 0 inserts at the top; negative appends. Returns the new row's index.
  int InsertRow(int position = -1);
  // Inserts a whole draw at `position` (same rule as InsertRow).
  int InsertDraw(int position, Draw draw);
  // Puts `draws` on top in one step, each on top of the one before: the last of them ends
  // in row 0 and the rows there before follow them unchanged.
  void PutOnTop(std::vector<Draw> draws);
  void SetCellText(int row, int column, std::string text);
  // A row outside the list (-1 = no selection) does nothing.
  void DeleteRow(int row);
  void DeleteAll();
  const std::vector<Draw>& Rows() const { return rows_ ? *rows_ : EmptyRows(); }
  // The rows to change in place; the reference is good until the list is next copied.
  std::vector<Draw>& MutableRows() {
    MarkChanged();
    return Own();
  }

  // True when both hold the same rows because one is a copy of the other, neither changed
  // since (a cheap test; equal rows reached in other ways may still read false).
  bool SameRevision(const DrawList& other) const { return revision_ == other.revision_; }
  // How many rows this list has on top of `earlier` when it grew out of `earlier` only by rows
  // put on top (0 when it is the same list); nothing when it changed in any other way, or grew
  // through too many separate insertions to tell.
  std::optional<int> RowsOnTopSince(const DrawList& earlier) const;

 private:
  // Revisions this list grew out of by rows on top, with their row counts; oldest first, at
  // most kTopHistory of them.
  using TopHistory = std::vector<std::pair<std::uint64_t, int>>;
  static constexpr std::size_t kTopHistory = 32;

  static const std::vector<Draw>& EmptyRows();
  // The rows, made this list's own first when a copy shares them.
  std::vector<Draw>& Own();
  // Marks a change that is not rows on top.
  void MarkChanged();
  // Marks rows put on top of a list of `rows_before` rows at revision `before`.
  void GrewOnTop(std::uint64_t before, int rows_before);

  std::shared_ptr<std::vector<Draw>> rows_;        // null: no rows
  std::uint64_t revision_ = 0;                     // 0: the empty list nobody changed
  std::shared_ptr<const TopHistory> top_history_;  // null: none
};

}  // namespace lq
