#pragma once
// Carries what the draw update's fetch learns about the chart sites (on its own thread) to the
// main window's status bar: "asking" when sites are asked for the first time (at start or after
// new ones were saved), then after each update what each answered, with the time.
#include <memory>
#include <mutex>

#include "core/draws/draw_source_report.h"
#include "ui/common/hand_back.h"

namespace lq::ui {

class MainWindow;

class SourcesStatus {
 public:
  // Main thread: the window whose status bar tells the state; reports before this are dropped.
  void Attach(MainWindow& window);
  // Any thread: sites of `generation` are about to be asked.
  void Asking(int generation);
  // Any thread: what became of asking the sites of `generation` (dropped when newer sites
  // have been asked meanwhile).
  void Reported(int generation, const SourceReport& chart_page, const SourceReport& chart_data);

 private:
  std::mutex mutex_;
  HandBack to_window_;
  MainWindow* window_ = nullptr;  // used only on the window's thread, through to_window_
  int asked_generation_ = -1;
};

}  // namespace lq::ui
