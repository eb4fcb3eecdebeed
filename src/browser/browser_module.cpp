// The browser boxes, in a module of their own: the program loads it only when a box has a
// page to show, so without one the browser engine (and the graphics driver it brings) is
// never loaded.
#include <QGuiApplication>
#include <QQuickWindow>
#include <QWebEnginePage>
#include <QWebEngineProfile>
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

// Brings the engine up ahead of the first box, one step a call, on the window's thread; returns
// whether a step is left. Step 0 sets up the shared graphics contexts, step 1 starts the engine
// (its default profile), step 2 shows a box off the screen with an empty page, which sets up its
// drawing and starts the first page process (the box goes once the page is in).
extern "C" Q_DECL_EXPORT bool LqWarmBrowser(int step) {
  switch (step) {
    case 0:
      SetUpGraphics();
      return true;
    case 1:
      QWebEngineProfile::defaultProfile();
      return true;
    case 2: {
      // A box that is never on the screen, shown so that its drawing is set up too.
      auto* view = new QWebEngineView();
      view->setAttribute(Qt::WA_DontShowOnScreen);
      QObject::connect(view, &QWebEngineView::loadFinished, view, &QObject::deleteLater);
      view->resize(200, 100);
      view->show();
      view->setHtml(QStringLiteral("<html></html>"));
      return false;
    }
    default:
      return false;
  }
}

// A browser box (a QWebEngineView); `alert` (may be null) shows the page's alerts.
extern "C" Q_DECL_EXPORT QWidget* LqCreateBrowser(QWidget* parent, AlertFunction alert) {
  SetUpGraphics();
  auto* view = new QWebEngineView(parent);
  if (alert != nullptr) view->setPage(new AlertingPage(alert, view));
  return view;
}
