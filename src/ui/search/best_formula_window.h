#pragma once
// Lists the formulas the last search found; choosing a row applies its formula to the kind
// whose search filled the list.
#include <QTableWidget>
#include <QWidget>
#include <array>
#include <functional>
#include <string>

namespace lq::ui {

using ApplyFormula = std::function<void(const std::string& kind_name, const std::string& formula)>;

class BestFormulaWindow : public QWidget {
  Q_OBJECT
 public:
  explicit BestFormulaWindow(ApplyFormula apply, QWidget* parent = nullptr);
  // Fills the list from a search's result text and remembers which kind it belongs to.
  void ShowBestFormulas(const std::string& search_result, const std::string& searched_kind);
  QTableWidget* Table() const { return table_; }
  const std::string& Kind() const { return kind_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ApplyBestFormula(int row);
  void FitColumns();
  QTableWidget* table_;
  ApplyFormula apply_;
  std::string kind_;
  bool filling_ = false;
  std::array<int, 4> least_width_{};  // each column at least as wide as its widest value
};

// At the end of every search: opens the window, or brings the open one to the front and
// fills it again from the new result. Given the main window, the window opens below its menu
// bar and toolbar; without it, at the top left of the screen.
BestFormulaWindow* OpenBestFormulaWindow(const std::string& search_result, const std::string& searched_kind,
                                         ApplyFormula apply, const QWidget* main_window = nullptr);
BestFormulaWindow* CurrentBestFormulaWindow();

}  // namespace lq::ui
