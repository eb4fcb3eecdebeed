#include "ui/common/start_notes.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QtGlobal>

namespace lq::ui {

void QuietBrowserDiagnostics() {
  // Rules from QT_LOGGING_RULES (or a QT_LOGGING_CONF file) override these.
  QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
  if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", QByteArrayLiteral("--log-level=3"));
}

std::string ChartSiteHint(const ProgramSettings& settings, const std::string& ini_path) {
  if (!settings.chart_page_host.empty() || !settings.chart_data_host.empty()) return {};
  return "lqplan: no chart site is set, so no draws arrive: set [sources] chart_page_host and "
         "chart_data_host in " +
         ini_path + " (host[:port]), or try the demo with scripts/run.sh --demo";
}

}  // namespace lq::ui
