#pragma once
// The advert panel 图片框_广告 with its two browser boxes: 浏览框_广告 (left, the log-in page)
// and 浏览框_广告1 (right, the index page) of the maker's web server. An empty server address
// makes both plain empty panes of the same size: no page is fetched and the browser engine is
// not started.
//
// Setting LQ_NO_WEB_ENGINE=1 makes two plain boxes of the same names instead of browsers,
// for test runs on a display without the browser engine.
#include <QFrame>
#include <QString>
#include <string>
#include <string_view>

namespace lq::ui {

// The address of `path` on `web_server` ("" when the server is empty).
QString AdvertAddress(const std::string& web_server, std::string_view path);
bool WebEngineDisabled();
// Whether the advert panes will show pages: a server is set in lqycq.ini beside the running
// program and the browser engine is not disabled. Readable before the application object
// exists.
bool AdvertPagesWantedAtStart();

class AdvertPanel : public QFrame {
  Q_OBJECT
 public:
  explicit AdvertPanel(const std::string& web_server, QWidget* parent = nullptr);

 private:
  QWidget* MakeBox(const char* name, const QString& address);
  QWidget* left_ = nullptr;
  QWidget* right_ = nullptr;
};

}  // namespace lq::ui
