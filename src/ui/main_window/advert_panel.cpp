#include "ui/main_window/advert_panel.h"

#include <QHBoxLayout>
#include <QUrl>
#include <QWebEngineView>


namespace lq::ui {

QString AdvertAddress(const std::string& web_server, std::string_view path) {
  QString base = QString::fromStdString(web_server).trimmed();
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  if (base.isEmpty()) return {};
  if (!base.contains(QStringLiteral("://"))) base.prepend(QStringLiteral("http://"));
  return base + QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
}

bool WebEngineDisabled() { return qEnvironmentVariableIntValue("LQ_NO_WEB_ENGINE") != 0; }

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
  QWidget* box = nullptr;
  if (WebEngineDisabled() || address.isEmpty()) {
    // Nothing to show: a plain pane, so the browser engine and its helper processes never start.
    box = new QWidget(this);
  } else {
    auto* view = new QWebEngineView(this);
    view->load(QUrl(address));
    box = view;
  }
  box->setObjectName(QString::fromUtf8(name));
  box->setMinimumSize(200, 100);
  box->setProperty("address", address);
  return box;
}

}  // namespace lq::ui
