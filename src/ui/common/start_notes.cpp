#include "ui/common/start_notes.h"

#include <QByteArray>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QtGlobal>

namespace lq::ui {

void QuietBrowserDiagnostics() {
  // Rules from QT_LOGGING_RULES (or a QT_LOGGING_CONF file) override these.
  QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
  if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", QByteArrayLiteral("--log-level=3"));
}

std::string ChartSiteHint(const ProgramSettings& settings, const std::string& ini_path, bool chinese,
                          const std::string& demo_script) {
  if (!settings.chart_page_host.empty() || !settings.chart_data_host.empty()) return {};
  if (chinese) {
    std::string line =
        "lqplan: 未设置开奖网站，不会有开奖号码：请在窗口的菜单 号码管理 → 数据源设置 中填写，或在 " +
        ini_path + " 的 [sources] 一节设置 chart_page_host 和 chart_data_host（主机名:端口）";
    if (!demo_script.empty()) line += "；也可用 " + demo_script + " --demo 试用演示";
    return line;
  }
  std::string line =
      "lqplan: no chart site is set, so no draws arrive: set them in the window (号码管理 → 数据源设置) or "
      "set [sources] chart_page_host and chart_data_host in " +
      ini_path + " (host[:port])";
  if (!demo_script.empty()) line += ", or try the demo with " + demo_script + " --demo";
  return line;
}

std::string DemoScriptBeside(const std::string& program_folder) {
  // The build folder is build/bin (or build) under the source tree.
  for (const char* up : {"/../scripts/run.sh", "/../../scripts/run.sh"}) {
    const QFileInfo script(QString::fromStdString(program_folder + up));
    if (script.isFile() && script.isExecutable()) return script.canonicalFilePath().toStdString();
  }
  return {};
}

}  // namespace lq::ui
