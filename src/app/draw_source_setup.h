#pragma once
// The chart sites the draw update asks, as the program runs them: set from lqycq.ini at start,
// changed in 数据源设置 without a restart, and their state told in the main window's status bar.
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "orchestration/draw_source_hosts.h"
#include "orchestration/draw_updater.h"
#include "ui/main_window/sources_status.h"

namespace lq::ui {
class MainWindow;
}

namespace lq::app {

class DrawSourceSetup {
 public:
  DrawSourceSetup(const std::string& chart_page_host, const std::string& chart_data_host)
      : hosts_(chart_page_host, chart_data_host) {}

  // The draw update's fetch: the current sites, their state told as they are asked.
  DrawUpdater::FetchSources Fetch();

  // The window's status bar gets the sites' state; 数据源设置 saves into `settings_file`, and a
  // save puts the new sites to use and calls `start_update`.
  void Install(ui::MainWindow& window, const QString& settings_file, std::function<void()> start_update);

 private:
  DrawSourceHosts hosts_;
  ui::SourcesStatus status_;
};

}  // namespace lq::app
