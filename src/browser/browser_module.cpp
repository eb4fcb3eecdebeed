// The browser boxes, in a module of their own: the program loads it only when a box has a
// page to show, so without one the browser engine (and the graphics driver it brings) is
// never loaded.
#include <QGuiApplication>
#include <QQuickWindow>
#include <QWebEnginePage>
#include <QWebEngineView>

// The engine's own set-up of its shared GL contexts. It runs by itself when the engine is
// loaded before the application object; loaded later, the module runs it before the first
// browser.
namespace QtWebEngineCore {
Q_DECL_IMPORT void initialize();
}

namespace {

using AlertFunction = void (*)(QWidget* view, const QString& title, const QString& message);

// Hands the page's alerts to the program.
class AlertingPage : public QWebEnginePage {
 public:
  AlertingPage(AlertFunction alert, QObject* parent) : QWebEnginePage(parent), alert_(alert) {}

 protected:
  void javaScriptAlert(const QUrl&, const QString& message) override {
    if (alert_ != nullptr) alert_(QWebEngineView::forPage(this), title(), message);
  }

 private:
  AlertFunction alert_;
};

void SetUpGraphics() {
  static const bool ready = [] {
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts)) {
      QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGLRhi);
      QtWebEngineCore::initialize();
    }
    return true;
  }();
  Q_UNUSED(ready);
}

}  // namespace

// A browser box (a QWebEngineView); `alert` (may be null) shows the page's alerts.
extern "C" Q_DECL_EXPORT QWidget* LqCreateBrowser(QWidget* parent, AlertFunction alert) {
  SetUpGraphics();
  auto* view = new QWebEngineView(parent);
  if (alert != nullptr) view->setPage(new AlertingPage(alert, view));
  return view;
}
