#include "ui/main_window/advert_panel.h"

#include <QFile>
#include <QHBoxLayout>
#include <QSettings>
#include <QUrl>

#include "ui/common/browser.h"
#include "ui/common/program_files.h"

namespace lq::ui {

QString AdvertAddress(const std::string& web_server, std::string_view path) {
  QString base = QString::fromStdString(web_server).trimmed();
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  if (base.isEmpty()) return {};
  if (!base.contains(QStringLiteral("://"))) base.prepend(QStringLiteral("http://"));
  return base + QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
}

bool WebEngineDisabled() { return qEnvironmentVariableIntValue("LQ_NO_WEB_ENGINE") != 0; }

bool AdvertPagesWantedAtStart() {
  if (WebEngineDisabled()) return false;
  const QString ini_path = CurrentProgramFiles().SettingsFile();
  if (!QFile::exists(ini_path)) return false;  // the default settings name no server
  const QSettings ini(ini_path, QSettings::IniFormat);
  return !AdvertAddress(ini.value(QStringLiteral("maker/web_server")).toString().toStdString(), "/")
              .isEmpty();
}

AdvertPanel::AdvertPanel(const std::string& web_server, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("图片框_广告"));
  setMinimumSize(850, 102);
  setFixedHeight(112);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  left_ = MakeBox("浏览框_广告", AdvertAddress(web_server, "/jh/login.htm"));
  right_ = MakeBox("浏览框_广告1", AdvertAddress(web_server, "/jh/index.htm"));
  layout->addWidget(left_);
  layout->addWidget(right_);
}

QWidget* AdvertPanel::MakeBox(const char* name, const QString& address) {
  // Nothing to show: a plain pane, so the browser engine is neither loaded nor started.
  QWidget* box = address.isEmpty() || WebEngineDisabled() ? nullptr : CreateBrowser(this);
  if (box == nullptr)
    box = new QWidget(this);
  else
    box->setProperty("url", QUrl(address));
  box->setObjectName(QString::fromUtf8(name));
  box->setMinimumSize(200, 100);
  box->setProperty("address", address);
  return box;
}

}  // namespace lq::ui
