#pragma once
// The progress window of a formula search: the formula being tried, a bar, a counter, and a
// button that asks whether to stop.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

namespace lq::ui {

class SearchProgressWindow : public QWidget {
  Q_OBJECT
 public:
  explicit SearchProgressWindow(QWidget* parent = nullptr);
  void SetMaximum(int maximum);
  // What the search writes before formula f.
  void ShowFormula(long long f, const std::string& count_text, const std::string& formula);
  // Called when the user confirms stopping (the caller sets its stop flag).
  void SetOnStop(std::function<void()> on_stop) { on_stop_ = std::move(on_stop); }
  bool ConfirmStopSearch();
  // Closes the window without the question (a search that tries no formula, or that ends
  // because the main window has gone).
  void CloseWithoutQuestion();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void OnSearchProgressTimer();
  QLabel* formula_label_;
  QLabel* counter_label_;
  QProgressBar* bar_;
  QTimer* timer_;
  std::function<void()> on_stop_;
  bool closing_by_program_ = false;
  bool confirmed_ = false;
};

// The window side of a search's start (BeginSearch is the state side): opens the window (or
// brings the open one to the front), sets the bar's maximum from the formula-count text and
// wires the stop confirmation. With an `owner` (the main window) the window opens centred over
// it and stays above it.
SearchProgressWindow* OpenSearchProgressWindow(const std::string& formula_count_text,
                                               std::function<void()> on_stop, QWidget* owner = nullptr);
// The open window, if any.
SearchProgressWindow* CurrentSearchProgressWindow();
// Brings the open window to the front (nothing when none is open).
void RaiseSearchProgressWindow();

}  // namespace lq::ui
