// The progress window of a search over a real main window, on a private X server with a
// window manager (openbox): clicks on the main window keep the progress window (and its 取消)
// in sight above it, and bring it to the front together with its owner. Without Xvfb, openbox,
// xprop or xdotool the test is skipped.
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

#include "groupsend/x_test_session.h"
#include "ui/search/search_progress_window.h"
#include "ui_main/window_fixture.h"

namespace lq::ui {
namespace {

using test::U;

// The standard output of a short program, "" when it cannot run.
QString Run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(30000)) {
    process.kill();
    process.waitForFinished();
    return {};
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The windows named by a root window property, in its order.
QList<WId> RootWindows(const char* property) {
  const QString text = Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QString::fromLatin1(property)});
  QList<WId> ids;
  const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
  for (auto it = hex.globalMatch(text.section(QLatin1Char('#'), 1)); it.hasNext();)
    ids << static_cast<WId>(it.next().captured(0).toULongLong(nullptr, 16));
  return ids;
}

bool WindowManagerRunning() { return !RootWindows("_NET_SUPPORTING_WM_CHECK").isEmpty(); }

WId ActiveWindow() {
  const QList<WId> ids = RootWindows("_NET_ACTIVE_WINDOW");
  return ids.isEmpty() ? 0 : ids.front();
}

// Where the window stands in the window manager's stacking order, from the bottom; -1 when
// it is not managed.
int StackingPlace(const QWidget* w) {
  return static_cast<int>(RootWindows("_NET_CLIENT_LIST_STACKING").indexOf(w->winId()));
}

// A real click of the left button at a point of `w`, through the X server.
void ClickThroughServer(const QWidget* w, QPoint at) {
  const QPoint global = w->mapToGlobal(at);
  Run(QStringLiteral("xdotool"),
      {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
       QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// A point of `w` that no window in `others` covers.
QPoint UncoveredPoint(const QWidget* w, const QList<const QWidget*>& others) {
  for (int y = 10; y < w->height(); y += 20) {
    for (int x = 10; x < w->width(); x += 20) {
      const QPoint global = w->mapToGlobal(QPoint(x, y));
      bool covered = false;
      for (const QWidget* other : others) covered = covered || other->frameGeometry().contains(global);
      if (!covered) return {x, y};
    }
  }
  return {-1, -1};
}

class SearchStackingTest : public QObject {
  Q_OBJECT

  test::WindowFixture fx_;
  QProcess window_manager_;

 private slots:
  void initTestCase() {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) QSKIP("no private X server (Xvfb)");
    for (const char* tool : {"openbox", "xprop", "xdotool"})
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) QSKIP(tool);
    QVERIFY(!WindowManagerRunning());  // the server is this test's own
    window_manager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QVERIFY(window_manager_.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(WindowManagerRunning(), 30000);
  }

  void cleanupTestCase() {
    if (window_manager_.state() != QProcess::NotRunning) {
      window_manager_.terminate();
      if (!window_manager_.waitForFinished(10000)) window_manager_.kill();
    }
  }

  void init() { fx_.Open(); }
  void cleanup() { fx_.Close(); }

  void progressWindowStaysAboveItsOwner() {
    MainWindow* main = fx_.window;
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QPointer<SearchProgressWindow> progress = OpenSearchProgressWindow("500", nullptr, main);
    progress->ShowFormula(1, "500", "A+B");  // a search under way: the window stays open
    QVERIFY(QTest::qWaitForWindowExposed(progress));
    // A tool window owned by the main window: the window manager keeps it above its owner.
    QCOMPARE(progress->windowType(), Qt::Tool);
    QCOMPARE(progress->parentWidget(), main);
    QVERIFY(progress->windowHandle() != nullptr);
    QCOMPARE(progress->windowHandle()->transientParent(), main->windowHandle());

    // Another window of the desktop over both of them, made active by a click.
    QWidget other;
    other.setWindowTitle(QStringLiteral("other"));
    other.setGeometry(QRect(progress->geometry().center() - QPoint(250, 150), QSize(500, 300)));
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QTRY_VERIFY_WITH_TIMEOUT(
        StackingPlace(&other) >= 0 && StackingPlace(main) >= 0 && StackingPlace(progress) >= 0, 30000);
    ClickThroughServer(&other, other.rect().center());
    QTRY_COMPARE_WITH_TIMEOUT(ActiveWindow(), other.winId(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(StackingPlace(&other) > StackingPlace(progress), 30000);

    // One click on the main window, where neither window covers it: the main window comes to
    // the front, and its progress window with it, above it.
    const QPoint at = UncoveredPoint(main, {progress, &other});
    QVERIFY(at.x() >= 0);
    ClickThroughServer(main, at);
    QTRY_COMPARE_WITH_TIMEOUT(ActiveWindow(), main->winId(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(StackingPlace(main) > StackingPlace(&other), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(StackingPlace(progress) > StackingPlace(main), 30000);
    QVERIFY(!progress.isNull() && progress->isVisible());
    QVERIFY(progress->findChild<QPushButton*>(QStringLiteral("按钮1"))->isVisible());
    progress->CloseWithoutQuestion();
  }
};

}  // namespace
}  // namespace lq::ui

// The windows go to an X server of the test's own, whatever display the test was started on:
// the window manager started there touches no other test's windows.
int main(int argc, char** argv) {
  lq::test::XvfbServer server;
  if (server.Ok()) {
    qputenv("DISPLAY", QByteArray::fromStdString(server.Display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
  } else {
    qputenv("QT_QPA_PLATFORM", "offscreen");  // the test skips itself
  }
  qputenv("LQ_NO_WEB_ENGINE", "1");
  QApplication app(argc, argv);
  lq::ui::SearchStackingTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "search_stacking_test.moc"
