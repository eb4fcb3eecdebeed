#include "app/draw_source_setup.h"

#include "ui/main_window/main_window.h"
#include "ui/settings_window/draw_sources_window.h"

namespace lq::app {

DrawUpdater::FetchSources DrawSourceSetup::Fetch() {
  return [this](const CancelToken& cancel) {
    const DrawSourceHosts::Hosts hosts = hosts_.Get();
    if (!hosts.chart_page.empty() || !hosts.chart_data.empty()) status_.Asking(hosts.generation);
    DrawSourceTexts texts = FetchDrawSources(hosts.chart_page, hosts.chart_data, cancel);
    if (!cancel.IsCancelled())
      status_.Reported(hosts.generation, texts.chart_page_report, texts.chart_data_report);
    return texts;
  };
}

void DrawSourceSetup::Install(ui::MainWindow& window, const QString& settings_file,
                              std::function<void()> start_update) {
  status_.Attach(window);
  ui::InstallDrawSourcesWindow(window, settings_file,
                               [this, start_update = std::move(start_update)](const std::string& chart_page,
                                                                              const std::string& chart_data) {
                                 hosts_.Set(chart_page, chart_data);
                                 if (start_update) start_update();
                               });
}

}  // namespace lq::app
