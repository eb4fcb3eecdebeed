// A bare Qt WebEngine window (869 x 443) showing the page file named on its command line: the
// reference for how soon a page can be in a freshly started engine on this machine. Writes
// "titled <ns>" (CLOCK_MONOTONIC) on standard output when the page's title came in, then keeps
// showing until it is ended.
#include <time.h>

#include <QApplication>
#include <QUrl>
#include <QWebEngineView>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QWebEngineView view;
  view.resize(869, 443);
  const QUrl page = QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1]));
  QObject::connect(&view, &QWebEngineView::titleChanged, [page](const QString& title) {
    static bool told = false;
    if (told || title.isEmpty() || title == page.toString() || title.contains(QLatin1Char('/'))) return;
    told = true;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("titled %lld\n", static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec);
    std::fflush(stdout);
  });
  view.load(page);
  view.show();
  return app.exec();
}
